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
#include <optional>
#include <vector>

class QTimer;

#include "app/view_snapshot.h"
#include "ui/ammeter_window.h"
#include "ui/calibration_widget.h"
#include "ui/dialogs/code_dialog_panel.h"
#include "ui/dialogs/confirm_dialog_widget.h"
#include "ui/dialogs/small_dialog_widgets.h"
#include "ui/design_editor_widget.h"
#include "ui/dosing_window.h"
#include "ui/environment_window.h"
#include "ui/dialogs/work_date_dialog_widget.h"
#include "ui/main_window.h"
#include "ui/mimic_window.h"
#include "ui/keypad_placement.h"
#include "ui/order_strip_widget.h"
#include "ui/report_window.h"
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

    /// Places the windows on the desktop (or, offscreen, at its origin) and shows them;
    /// `desktop`, when given, stands for the screen's (pictures and tests of a given size).
    void show(const QRect& desktop = QRect());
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
    ReportWindow* reports() { return reports_; }
    CodeDialogPanel* codeDialog() { return code_; }
    CalibrationWidget* calibration() { return calibration_; }
    DosingWindow* dosingWindow() { return dosing_; }
    EnvironmentWindow* environmentWindow() { return environment_; }
    AmmeterWindow* ammeterWindow() { return ammeters_; }
    RangeDialogWidget* rangeDialog() { return range_; }
    YesNoDialogWidget* yesNoDialog() { return yesNo_; }
    SpareLabelDialogWidget* spareLabelDialog() { return spareLabel_; }
    /// The dialogs that open over the main window, centred on it.
    std::vector<QWidget*> dialogs() const;
    /// Where the keypad was put by show(); meaningful only with a keypad.
    const KeypadLayout& keypadLayout() const { return keypadLayout_; }
    /// F9 or the keypad's "숨김": hides or shows it and stores that per user.
    void toggleKeypad();
    /// The operator's move of the floating keypad has come to rest (half a second
    /// after the last move): its place is stored per user.
    void keypadCameToRest() { storeKeypadPlace(true); }
    /// The simulator's test-weight window: shown beside the keypad and, like it, kept
    /// on top of the plant windows and clear of an open dialog. Not owned.
    void showTestWeights(QWidget* panel);
    /// The small windows that float over the plant windows (keypad, test weights).
    std::vector<QWidget*> floatingWindows() const;

private:
    void draw();
    void storeKeypadPlace(bool moved);
    /// Raises the floating windows over the plant windows and moves any that covers
    /// the open dialog to the nearest side of it.
    void keepFloatingOnTop();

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
    ReportWindow* reports_ = nullptr;
    CodeDialogPanel* code_ = nullptr;
    CalibrationWidget* calibration_ = nullptr;
    DosingWindow* dosing_ = nullptr;
    EnvironmentWindow* environment_ = nullptr;
    AmmeterWindow* ammeters_ = nullptr;
    RangeDialogWidget* range_ = nullptr;
    YesNoDialogWidget* yesNo_ = nullptr;
    SpareLabelDialogWidget* spareLabel_ = nullptr;
    KeypadLayout keypadLayout_;
    QRect desktop_;
    std::optional<QPoint> operatorPlace_;  // where the operator last moved the keypad
    QWidget* testWeights_ = nullptr;
    QTimer* placeSettle_ = nullptr;
    bool dialogWasOpen_ = false;
};

}  // namespace kelmar::ui
