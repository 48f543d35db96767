#pragma once
// The two operator windows of the plant controller put together: the main
// screen and the plant mimic side by side, each 1280 × 1024 (scaled down as a
// whole on a smaller desktop), the main screen on the half option 90 names,
// the dialogs over the main screen, and on a simulated plant the virtual
// keypad. Every click goes to the screen model that owns the control.
#include <QString>
#include <memory>

#include "control/plant_commands.h"
#include "screens/dialogs/confirm_dialog.h"
#include "screens/dialogs/work_date_dialog.h"
#include "screens/io_monitor_model.h"
#include "screens/main_screen_model.h"
#include "screens/mimic_model.h"
#include "ui/dialogs/confirm_dialog_widget.h"
#include "ui/design_editor_widget.h"
#include "ui/dialogs/work_date_dialog_widget.h"
#include "ui/main_window.h"
#include "ui/mimic_window.h"
#include "ui/order_strip_widget.h"
#include "ui/virtual_keypad.h"

namespace kelmar::ui {
class KeyboardModels;
}

namespace kelmar::ui {

/// The screen models the windows draw and call; all outlive the windows.
struct ScreenModels {
    const Plant* plant = nullptr;
    MimicModel* mimic = nullptr;
    MimicView* mimicView = nullptr;
    MainScreenView* mainView = nullptr;
    MainScreenModel* main = nullptr;
    PlantCommands* commands = nullptr;
    ConfirmDialog* confirm = nullptr;
    WorkDateDialog* workDate = nullptr;
    IoMonitorModel* ioMonitor = nullptr;
    const LinkStatusView* linkStatus = nullptr;
    DesignEditorModel* designs = nullptr;
    OrderEntryModel* orderEntry = nullptr;
};

/// What a click on each control of the main window does, by the control's name.
std::map<std::string, MainWindow::Action> mainWindowActions(const ScreenModels& models);

class OperatorWindows {
public:
    /// `keypad`: the simulated panel's keys, or null on a plant with its real panel.
    OperatorWindows(const ScreenModels& models, KeyHolder* keypad);
    ~OperatorWindows();

    /// Places the windows on the desktop (or, offscreen, at its origin) and shows them.
    void show();
    /// After the ticks: every window takes its views.
    void refresh();
    /// Both windows as PNG files `<prefix>main.png` and `<prefix>mimic.png` in `dir`;
    /// the keypad as `<prefix>keypad.png` when there is one. Returns whether all were written.
    bool saveSnapshots(const QString& dir, const QString& prefix = {});

    MainWindow& mainWindow() { return *main_; }
    MimicWindow& mimicWindow() { return *mimic_; }
    VirtualKeypad* keypad() { return keypad_.get(); }
    ConfirmDialogWidget* confirmDialog() { return confirm_; }
    DesignEditorWidget* designEditor() { return designs_; }
    OrderStripWidget* orderStrip() { return orderStrip_; }

private:
    ScreenModels models_;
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
