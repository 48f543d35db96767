/*
 * Turns keypad keys, picture buttons and label clicks into main-screen actions: opening other
 * screens through openers the application registers, opening the confirm, code and work-date
 * dialogs, and toggling mimic panels and the I/O monitor. Most entry points first call guardMain,
 * which lets them act only while ScreenNo is 1 and otherwise sends the focus back through
 * giveFocusBack. Calibration spans calls: calibrationButton starts a code check in the access
 * gate, and accessCodeTick, run each scan, collects the answer and opens the screen. Keys no panel
 * or dialog check takes go to the print entry or the mimic's entry, chosen by FocusSlot.
 */
#include "screens/main_screen_model.h"

#include <algorithm>
#include <utility>

#include "core/format.h"

namespace kelmar {
namespace {

constexpr const char* kCalibrationCaption = "[분동 설정작업]";

}  // namespace

// printEntry_ is given state_.focus; state_ is declared before printEntry_, so it is built first
// and the reference is live.
MainScreenModel::MainScreenModel(Plant& plant, MainScreenView& main, MimicModel& mimic, IoMonitorModel& monitor,
                                 ConfirmDialog& confirm, CodeDialog& code, WorkDateDialog& workDate,
                                 const SettingsStore& store)
    : plant_(plant),
      main_(main),
      mimic_(mimic),
      monitor_(monitor),
      confirm_(confirm),
      code_(code),
      workDate_(workDate),
      store_(store),
      printEntry_(plant, main, state_.focus),
      gate_(store) {}

// Indexed by the enum value itself, so Ammeters (14) uses the last of the 15 slots; an empty
// function means the screen is not built.
std::function<void()>& MainScreenModel::opener(Screen screen) {
    return openers_[static_cast<std::size_t>(screen)];
}

void MainScreenModel::setScreenOpener(Screen screen, std::function<void()> open) {
    opener(screen) = std::move(open);
}

void MainScreenModel::setCalibrationOpener(std::function<void(const std::string& code)> open) {
    calibrationOpener_ = std::move(open);
}

FunctionKeyCaptions MainScreenModel::functionKeys() const {
    if (plant_.ScreenNo != 1) return {};
    // A screen that is not built has no opener: its key does nothing, so it shows nothing.
    const auto ifBuilt = [this](Screen screen, const char* caption) {
        // An unset opener turns its caption into an empty string, so F3..F6 show blank for screens
        // never registered; F2 and F7 always have captions.
        return openers_[static_cast<std::size_t>(screen)] ? caption : "";
    };
    return captionsOf({{2, "물비율"},
                       {3, ifBuilt(Screen::MixDesigns, "배합등록")},
                       {4, ifBuilt(Screen::Dosing, "동하중설정")},
                       {5, ifBuilt(Screen::Reports, "출력")},
                       {6, ifBuilt(Screen::Environment, "환경설정")},
                       {7, "작업종료"}});
}

// Order matters: the Shift combinations are checked before plain kPanels and F6, since those keys
// alone mean something else. Returning false for Shift + F6 leaves the key untaken and keeps F6
// from opening the environment screen.
bool MainScreenModel::handleKeypad(const PanelBits& panel) {
    if (plant_.ScreenNo != 1) return false;
    const bool shift = held(panel, keys::kShift);
    if (shift && pressed(panel, keys::kPanels)) {
        mimic_.toggleGradingPanel();
        return true;
    }
    // Shift + F6 is kept free: F6 alone opens the environment settings.
    if (shift && pressed(panel, keys::function(6))) return false;
    // The dispatcher skips its zero reset while Shift is held, so with Shift 5.8 reaches only this
    // confirm dialog.
    if (shift && pressed(panel, keys::kZeroReset)) {
        confirm_.openMixerTimeReset();
        return true;
    }
    if (pressed(panel, keys::kPanels)) {
        mimic_.showMoisturePanel();
        return true;
    }
    if (pressed(panel, keys::function(2))) {
        confirm_.openWaterShare();
        return true;
    }
    if (pressed(panel, keys::function(3))) return openScreen(Screen::MixDesigns, "[배합등록작업]");
    if (pressed(panel, keys::function(4))) return openScreen(Screen::Dosing, "[동하중 Data 설정작업]");
    if (pressed(panel, keys::function(5))) return openScreen(Screen::Reports, "[출력작업]");
    if (pressed(panel, keys::function(6))) return openScreen(Screen::Environment, "[환경설정작업]");
    if (pressed(panel, keys::function(7))) {
        confirm_.openEndOfWork();
        return true;
    }
    if (pressed(panel, keys::kShippingOrder)) return openScreen(Screen::OrderEntry, nullptr);

    // Reached only when no key above matched; FocusSlot 0 and any slot not listed take no key
    // here.
    switch (plant_.FocusSlot) {
        case kSlotPrintGrid:
        case kSlotPrintBox: return printEntry_.handleKeypad(panel);
        case kSlotMoistureBox:
        case kSlotTimeBox:
        case kSlotGravelBox:
        case kSlotSandBox:
        case kSlotMoistureGrid:
        case kSlotTimeGrid:
        case kSlotGravelGrid:
        case kSlotSandGrid: return mimic_.entry().handleKeypad(panel);
        default: return false;
    }
}

// Returns false with nothing changed when another screen is in front or no opener is set. A null
// caption leaves the status label as it is, as for order entry and ammeters.
bool MainScreenModel::openScreen(Screen screen, const char* caption) {
    if (!guardMain()) return false;
    std::function<void()>& open = opener(screen);
    if (!open) return false;
    // The screen takes the focus from whatever grid had it on the mimic.
    mimic_.entry().leave();
    state_.focus.request(FocusTarget::OrderPanel);
    if (caption != nullptr) main_.labels[kStatusLabel].text = caption;
    open();
    return true;
}

void MainScreenModel::endOfWorkButton() {
    if (guardMain()) confirm_.openEndOfWork();
}

void MainScreenModel::mixDesignsButton() { openScreen(Screen::MixDesigns, "[배합등록작업]"); }

void MainScreenModel::dosingButton() { openScreen(Screen::Dosing, "[동하중 Data 설정작업]"); }

void MainScreenModel::reportsButton() { openScreen(Screen::Reports, "[출력작업]"); }

void MainScreenModel::environmentButton() { openScreen(Screen::Environment, "[환경설정작업]"); }

void MainScreenModel::shippingOrderButton() { openScreen(Screen::OrderEntry, nullptr); }

void MainScreenModel::ammeterButton() { openScreen(Screen::Ammeters, nullptr); }

void MainScreenModel::waterRatioButton() {
    if (guardMain()) confirm_.openWaterShare();
}

// A visible work panel is only hidden here. Otherwise the work date dialog opens, and not at all
// while any order row is non-empty.
void MainScreenModel::workPanelButton() {
    if (!guardMain()) return;
    if (state_.workPanelVisible) {
        state_.workPanelVisible = false;
        return;
    }
    // The working date decides where the batches of a queued order are stored;
    // it stays as it is until the queue is empty.
    if (!orderQueued()) workDate_.open();
}

void MainScreenModel::calibrationButton() {
    if (!guardMain()) return;
    // While locked out the dialog still opens, but its callback ignores what is typed, so no check
    // starts.
    if (gate_.lockedOut(now_)) {
        // The dialog says why; what is typed into it is not tried.
        code_.open(kAccessLockedCaption, true, 1, [](const std::string&) {});
        return;
    }
    code_.open(kAccessCodeCaption, true, 1, [this](const std::string& typed) {
        // The check runs against now_, the time of the last tick, and begin's result is dropped;
        // the answer arrives later through accessCodeTick.
        if (calibrationOpener_) (void)gate_.begin(typed, now_);
    });
}

void MainScreenModel::accessCodeTick(double monotonicSeconds) {
    now_ = monotonicSeconds;
    const std::optional<AccessCodeGate::Answer> answer = gate_.poll(now_);
    if (!answer) return;
    // An accepted code opens calibration only if the main screen is still in front and an opener
    // exists. A refused one reopens the dialog with the locked caption only when the gate is
    // locked out after it.
    if (answer->accepted) {
        // Only while nothing else took the front meanwhile.
        if (plant_.ScreenNo != 1 || !calibrationOpener_) return;
        main_.labels[kStatusLabel].text = kCalibrationCaption;
        calibrationOpener_(answer->typed);
    } else if (gate_.lockedOut(now_) && plant_.ScreenNo == 1) {
        code_.open(kAccessLockedCaption, true, 1, [](const std::string&) {});
    }
}

// guardMain short-circuits, so while another screen is in front no delivery is attempted and false
// is returned.
bool MainScreenModel::savePrintButton() { return guardMain() && printEntry_.deliver(DeliveryMode::SaveAndPrint); }

bool MainScreenModel::printButton() { return guardMain() && printEntry_.deliver(DeliveryMode::PrintOnly); }

void MainScreenModel::beltTimeLabel() {
    if (guardMain()) confirm_.openBeltTime();
}

void MainScreenModel::workDateLabel() {
    if (guardMain() && !orderQueued()) workDate_.open();
}

void MainScreenModel::previousValueDoubleClick() {
    // The monitor opens only when ScreenNo is 1; on any other screen the focus is given back
    // instead.
    if (!monitor_.openFromMainScreen(plant_.ScreenNo)) giveFocusBack();
}

void MainScreenModel::ioMonitorKey() {
    if (monitor_.shown()) {
        closeIoMonitor();
    } else {
        previousValueDoubleClick();
    }
}

void MainScreenModel::closeIoMonitor() {
    monitor_.close();
    // The previous-value caption is restored only while neither the mimic's entry box nor the
    // print entry box is open, so an open box's text is left alone.
    if (!entryFocused()) main_.previousValue.text = kPreviousValueCaption;
}

void MainScreenModel::ownerPanelOk() {
    state_.ownerPanelVisible = false;
    // FocusSlot 0 matches no case in handleKeypad's switch, so no entry handler takes keys after
    // the panel closes.
    plant_.FocusSlot = 0;
}

void MainScreenModel::batchNumberDown() {
    // Clamped at 0: BatchNo 0 stays 0, and 5 becomes 4.
    plant_.BatchNo = std::max(plant_.BatchNo - 1, 0);
    showBatchNumber();
    plant_.FocusSlot = 0;
    state_.focus.request(FocusTarget::PrintPanel);
}

void MainScreenModel::batchNumberUp() {
    plant_.BatchNo += 1;
    showBatchNumber();
    plant_.FocusSlot = 0;
    state_.focus.request(FocusTarget::PrintPanel);
}

void MainScreenModel::showBatchNumber() { main_.labels[kBatchNumberLabel].text = formatNumber(plant_.BatchNo, "0"); }

void MainScreenModel::focusArrived() {
    if (plant_.ScreenNo != 1) giveFocusBack();
}

bool MainScreenModel::guardMain() {
    if (plant_.ScreenNo == 1) return true;
    giveFocusBack();
    return false;
}

// Only the design, dosing, confirm dialog and order entry screens are steered. For order entry,
// FocusSlot 1..5 pick a field or button, and any other value, 0 included, picks the third button.
void MainScreenModel::giveFocusBack() {
    switch (plant_.ScreenNo) {
        case static_cast<int>(Screen::MixDesigns): state_.focus.request(FocusTarget::DesignGrid); break;
        case static_cast<int>(Screen::Dosing): state_.focus.request(FocusTarget::DosingGrid); break;
        case kConfirmDialogScreen:
            if (confirm_.boxVisible()) {
                confirm_.focusBox();
                state_.focus.request(FocusTarget::DialogBox);
            } else {
                confirm_.focusOk();
                state_.focus.request(FocusTarget::DialogOk);
            }
            break;
        case static_cast<int>(Screen::OrderEntry):
            switch (plant_.FocusSlot) {
                case 1: state_.focus.request(FocusTarget::OrderDesignCode); break;
                case 2: state_.focus.request(FocusTarget::OrderVolume); break;
                case 3: state_.focus.request(FocusTarget::OrderTruck); break;
                case 4: state_.focus.request(FocusTarget::OrderFirstButton); break;
                case 5: state_.focus.request(FocusTarget::OrderSecondButton); break;
                default: state_.focus.request(FocusTarget::OrderThirdButton); break;
            }
            break;
        default: break;  // the other screens keep their focus where it is
    }
}

bool MainScreenModel::orderQueued() const {
    // Rows run from 1 to kOrderRows; one non-empty row is enough.
    for (int row = 1; row <= kOrderRows; ++row) {
        if (!plant_.orders[row].empty()) return true;
    }
    return false;
}

bool MainScreenModel::entryFocused() const { return mimic_.entry().boxOpen() || printEntry_.boxOpen(); }

}  // namespace kelmar
