#pragma once
// The grip of a small window that floats over the plant windows (the on-screen
// keypad, the test weights). On a panel PC without a window manager such a window
// has no title bar; dragging its grip moves the whole window, with or without one.
#include <QLabel>
#include <QPoint>

namespace kelmar::ui {

class DragHandle : public QLabel {
    Q_OBJECT
public:
    explicit DragHandle(const QString& text, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool dragging_ = false;
    QPoint grabbedAt_;  // the pointer's offset from the window's top left when grabbed
};

}  // namespace kelmar::ui
