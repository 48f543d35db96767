/*
 * Moves the top-level window holding this label while the left button drags it. A press records
 * the pointer's offset from the window's top left. Each move puts the window back at that offset
 * from the pointer, and releasing the left button ends the drag.
 */
#include "ui/drag_handle.h"

#include <QMouseEvent>

namespace kelmar::ui {

DragHandle::DragHandle(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setCursor(Qt::SizeAllCursor);
    setToolTip(QStringLiteral("끌어서 옮기기"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x40, 0x50, 0x70));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    setContentsMargins(6, 0, 6, 0);
}

void DragHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QLabel::mousePressEvent(event);
    dragging_ = true;
    // Keeping the offset, rather than the pointer position, stops the window from jumping under
    // the pointer on the first move.
    grabbedAt_ = event->globalPosition().toPoint() - window()->pos();
    window()->raise();
}

void DragHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QLabel::mouseMoveEvent(event);
    window()->move(event->globalPosition().toPoint() - grabbedAt_);
}

void DragHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
    QLabel::mouseReleaseEvent(event);
}

}  // namespace kelmar::ui
