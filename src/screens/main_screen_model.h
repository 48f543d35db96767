#pragma once
// The main screen: the bottom bar of plant commands and picture buttons, the
// status caption, the previous-value, work date and batch number labels, the
// hand-entry grid and the I/O monitor. Keypad, keyboard and mouse reach it
// through the same calls. While another screen is in front its buttons and
// labels do nothing but hand the focus back to that screen (the focus guard);
// the mode and start labels go straight to the plant commands and act whatever
// screen is in front.
#include <array>
#include <functional>
#include <string>

#include "config/access_code.h"
#include "control/plant_commands.h"
#include "core/plant.h"
#include "core/views.h"
#include "screens/dialogs/code_dialog.h"
#include "screens/dialogs/confirm_dialog.h"
#include "screens/dialogs/work_date_dialog.h"
#include "screens/focus_request.h"
#include "screens/io_monitor_model.h"
#include "screens/key_map.h"
#include "screens/mimic_model.h"
#include "screens/print_entry.h"

namespace kelmar {

class SettingsStore;

/// The screens the main screen opens, by their `ScreenNo`.
enum class Screen { MixDesigns = 2, Dosing = 3, Environment = 5, OrderEntry = 6, Calibration = 7, Reports = 8, Ammeters = 14 };

/// Labels of the main screen in `MainScreenView::labels`.
inline constexpr const char* kStatusLabel = "lblStatus";
inline constexpr const char* kBatchNumberLabel = "lblBNo";

struct MainScreenState {
    FocusRequest focus;
    bool ownerPanelVisible = true;  // the plant owner's information panel
    bool workPanelVisible = false;  // the mimic's work panel
};

class MainScreenModel : public KeypadScreen {
public:
    /// Built once by the application with the dialogs it owns; every reference
    /// outlives the model. `store` holds the calibration access codes.
    MainScreenModel(Plant& plant, MainScreenView& main, MimicModel& mimic, IoMonitorModel& monitor,
                    ConfirmDialog& confirm, CodeDialog& code, WorkDateDialog& workDate, const SettingsStore& store);
    MainScreenModel(const MainScreenModel&) = delete;
    MainScreenModel& operator=(const MainScreenModel&) = delete;

    /// Hands the main screen the way to show a screen it opens. Called by the
    /// application for each screen as it is built; a screen without an opener is
    /// not there yet and its button and key do nothing.
    void setScreenOpener(Screen screen, std::function<void()> open);
    /// The calibration screen opens with the code the operator typed.
    void setCalibrationOpener(std::function<void(const std::string& code)> open);

    /// The keypad while the main screen is in front (`ScreenNo` 1): the panel
    /// and dialog keys first, then the entry handling of the control in focus.
    bool handleKeypad(const PanelBits& panel) override;
    /// F2..F7 name the screens they open; F1 and F8 do nothing here.
    FunctionKeyCaptions functionKeys() const override;

    /// Picture buttons of the bottom bar (clicks; F-keys call the same).
    void endOfWorkButton();
    void mixDesignsButton();
    void dosingButton();
    void reportsButton();
    void environmentButton();
    void shippingOrderButton();
    void waterRatioButton();
    void workPanelButton();
    void ammeterButton();
    /// The calibration button: asks for the access code; the code is checked away
    /// from the plant thread and the screen opens on the scan that has the answer.
    /// After five wrong codes the dialog says for a minute that no code is taken.
    void calibrationButton();
    /// Every scan, with the steady clock's seconds: collects the code check's answer.
    void accessCodeTick(double monotonicSeconds);
    /// Waits for a running code check to finish (its answer comes with the next tick).
    void waitForAccessCheck() { gate_.wait(); }
    /// The hand-entry panel's "저장/출력" and "출력": a delivery stored and printed,
    /// or only printed. Returns whether a delivery was processed.
    bool savePrintButton();
    bool printButton();

    /// Labels: the belt time, the work date, a double click on the previous value
    /// (the I/O monitor) and the monitor's "IO 상태보기종료" button.
    void beltTimeLabel();
    void workDateLabel();
    void previousValueDoubleClick();
    void closeIoMonitor();
    /// F11 on the PC keyboard: opens the I/O monitor as the double click does, or closes it.
    void ioMonitorKey();
    /// "확인" of the plant owner's panel.
    void ownerPanelOk();
    /// The batch number buttons "-" and "+" under "Data1[B.NO]".
    void batchNumberDown();
    void batchNumberUp();
    /// The label shows `BatchNo`; called after a change and at start-up.
    void showBatchNumber();

    /// The focus arrives on the main screen, its order panel or its I/O monitor.
    void focusArrived();
    /// True while the main screen is in front; otherwise gives the focus back to
    /// the screen in front and returns false. Called by every guarded button.
    bool guardMain();
    /// The focus guard: the focus goes back to the entry point of the screen in front.
    void giveFocusBack();

    PrintEntry& printEntry() { return printEntry_; }
    const PrintEntry& printEntry() const { return printEntry_; }
    const MainScreenState& state() const { return state_; }

private:
    static constexpr int kScreenSlots = 15;
    bool openScreen(Screen screen, const char* caption);
    std::function<void()>& opener(Screen screen);
    bool orderQueued() const;
    bool entryFocused() const;

    Plant& plant_;
    MainScreenView& main_;
    MimicModel& mimic_;
    IoMonitorModel& monitor_;
    ConfirmDialog& confirm_;
    CodeDialog& code_;
    WorkDateDialog& workDate_;
    const SettingsStore& store_;
    MainScreenState state_;
    PrintEntry printEntry_;
    std::array<std::function<void()>, kScreenSlots> openers_{};
    std::function<void(const std::string&)> calibrationOpener_;
    AccessCodeGate gate_;
    double now_ = 0;  // the steady clock at the last scan
};

/// The code dialog's caption while tries are refused after five wrong codes.
inline constexpr const char* kAccessLockedCaption = " 코드 5회 오류: 1분 후 다시 입력하세요";

}  // namespace kelmar
