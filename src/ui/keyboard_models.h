#pragma once
// The PC keyboard on a plant with its real panel keypad: the keys reach the
// screen models directly where the screens give the keyboard a role — the
// confirmation dialog's box and buttons, the mimic's entry grids, and the main
// screen's F-keys. (On the simulated plant the keyboard presses the virtual
// keypad's keys instead, so both paths end in the same model calls.)
#include <QObject>

#include "ui/operator_windows.h"

namespace kelmar::ui {

class KeyboardModels : public QObject {
    Q_OBJECT
public:
    explicit KeyboardModels(const ScreenModels& models, QObject* parent = nullptr)
        : QObject(parent), models_(models) {}

    /// One key pressed (Qt::Key values); returns whether a model took it. Called by
    /// the event filter and by tests.
    bool press(int qtKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool dialogKey(int qtKey);
    bool mainKey(int qtKey);
    bool entryKey(int qtKey);
    bool designKey(int qtKey);
    bool orderKey(int qtKey);

    ScreenModels models_;
};

}  // namespace kelmar::ui
