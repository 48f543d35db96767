#pragma once
// The two operator windows of the plant controller put together: the main
// screen and the plant mimic side by side, each 1280 × 1024 (scaled down as a
// whole on a smaller desktop), the main screen on the half option 90 names,
// the dialogs over the main screen, and on a simulated plant the virtual
// keypad. The windows draw the views the plant thread publishes; every click
// and key becomes a command for the screen model that owns the control, run on
// the plant thread.
#include <QString>
#include <cstdint>
#include <map>
#include <memory>

#include "app/view_snapshot.h"
#include "ui/dialogs/confirm_dialog_widget.h"
#include "ui/design_editor_widget.h"
#include "ui/dialogs/work_date_dialog_widget.h"
#include "ui/main_window.h"
#include "ui/mimic_window.h"
#include "ui/order_strip_widget.h"
#include "ui/virtual_keypad.h"

namespace kelmar {
class PlantRunner;
}

namespace kelmar::ui {
class KeyboardModels;
}

namespace kelmar::ui {

/// What a click on each control of the main window does, by the control's name:
/// a command posted to the plant thread.
std::map<std::string, MainWindow::Action> mainWindowActions(PlantRunner& runner);

class OperatorWindows {
public:
    /// `runner` publishes the views the windows draw (it must have published once)
    /// and takes their commands. `keys`: the simulated panel's held keys, which
    /// live on the plant thread; null on a plant with its real panel.
    OperatorWindows(PlantRunner& runner, KeyHolder* keys);
    ~OperatorWindows();

    /// Places the windows on the desktop (or, offscreen, at its origin) and shows them.
    void show();
    /// Takes the views the plant thread last published, when they are newer than
    /// those shown, and every window draws them.
    void refresh();
    /// Both windows as PNG files `<prefix>main.png` and `<prefix>mimic.png` in `dir`;
    /// the keypad as `<prefix>keypad.png` when there is one. Returns whether all were written.
    bool saveSnapshots(const QString& dir, const QString& prefix = {});
    /// The views the windows show now.
    const ViewSnapshot& shown() const { return shown_; }

    MainWindow& mainWindow() { return *main_; }
    MimicWindow& mimicWindow() { return *mimic_; }
    VirtualKeypad* keypad() { return keypad_.get(); }
    ConfirmDialogWidget* confirmDialog() { return confirm_; }
    DesignEditorWidget* designEditor() { return designs_; }
    OrderStripWidget* orderStrip() { return orderStrip_; }

private:
    void draw();

    PlantRunner& runner_;
    ViewSnapshot shown_;
    std::uint64_t shownNo_ = 0;
    bool drawn_ = false;
    std::unique_ptr<MainWindow> main_;
    std::unique_ptr<MimicWindow> mimic_;
    std::unique_ptr<VirtualKeypad> keypad_;
    std::unique_ptr<KeyboardKeys> keyboard_;
    std::unique_ptr<KeyboardModels> keyboardModels_;
    ConfirmDialogWidget* confirm_ = nullptr;
    WorkDateDialogWidget* workDate_ = nullptr;
    DesignEditorWidget* designs_ = nullptr;
    OrderStripWidget* orderStrip_ = nullptr;
};

}  // namespace kelmar::ui
