/*
 * Runs the main screen's single confirmation window for four purposes. open records the purpose,
 * resets the view and the number box and puts the dialog in front; the keypad, the keyboard and
 * clicks move the focus between the box, OK and Cancel. ok formats the box, closes the dialog and
 * then lets accept carry the purpose out. Every close puts ScreenNo 1 in front and restores the
 * previous-value label. Accepted numbers go into the settings limits, are packed and shown on the
 * mimic, and a new water share re-plans an order that is ready.
 */
#include "screens/dialogs/confirm_dialog.h"

#include <algorithm>
#include <utility>

#include "config/settings_block.h"
#include "control/mixer_phases.h"
#include "core/format.h"
#include "orders/order_set.h"
#include "platform/diag_log.h"

namespace kelmar {
namespace {


// Grows the grid just enough to hold (row, col) and keeps the cells it already has: a 1 × 1 grid
// asked for cell (1, 1) becomes 2 × 2. Nothing changes when the cell already exists.
void ensureCell(GridView& grid, int row, int col) {
    if (grid.rows > row && grid.cols > col) return;
    const int rows = std::max(grid.rows, row + 1);
    const int cols = std::max(grid.cols, col + 1);
    grid.cells.resize(static_cast<std::size_t>(rows));
    for (auto& r : grid.cells) {
        if (static_cast<int>(r.size()) < cols) r.resize(static_cast<std::size_t>(cols));
    }
    grid.rows = rows;
    grid.cols = cols;
}

}  // namespace

const char* purposeCode(ConfirmPurpose purpose) {
    switch (purpose) {
        case ConfirmPurpose::EndOfWork: return "00";
        case ConfirmPurpose::MixerTimeReset: return "60";
        case ConfirmPurpose::BeltTime: return "70";
        case ConfirmPurpose::WaterShare: return "80";
    }
    // Reached only for a value outside the four enumerators, which falls back to the end-of-work
    // code.
    return "00";
}

ConfirmDialog::ConfirmDialog(Plant& plant, const ScanTime& time, MimicModel& mimicModel, MimicView& mimic,
                             MainScreenView& main, std::function<void(int)> writeLampRow,
                             std::function<void()> endOfWork)
    : plant_(plant),
      time_(time),
      mimicModel_(mimicModel),
      mimic_(mimic),
      main_(main),
      writeLampRow_(std::move(writeLampRow)),
      endOfWork_(std::move(endOfWork)) {}

void ConfirmDialog::openEndOfWork() {
    open(ConfirmPurpose::EndOfWork, " 작업을 종료 하시겠습니까?", false);
    // Set after open, because open replaces the whole view and would clear it.
    view_.detail = unfinishedWork();
}

std::string ConfirmDialog::unfinishedWork() const {
    // What ending now would leave behind: batches the disk has not taken yet (lost with
    // the program), material on the scales or in the mixer, and orders still waiting.
    std::vector<std::string> parts;
    const std::size_t unwritten = unwrittenRecords_ ? unwrittenRecords_() : 0;
    if (unwritten > 0) parts.push_back("저장 안 된 생산 Data " + formatNumber(static_cast<double>(unwritten), "0") + "건");
    // Idle, StartBatch, HeldStart and Done leave no material on a scale; any other step counts as
    // weighing.
    const auto weighing = [](Step step) {
        return step != Step::Idle && step != Step::StartBatch && step != Step::HeldStart && step != Step::Done;
    };
    if (std::any_of(plant_.scales.begin(), plant_.scales.end(), [&](const ScaleRecord& s) { return weighing(s.step); }))
        parts.push_back("계량 중인 재료가 있습니다");
    const auto phase = static_cast<MixerPhase>(plant_.mixer.MixerPhase);
    if (plant_.mixer.LoadCycle != 0 || (phase != MixerPhase::Idle && phase != MixerPhase::Closing))
        parts.push_back("믹서에 재료가 있습니다");
    const auto waiting = std::count_if(plant_.orders.begin(), plant_.orders.end(), [](const OrderEntry& o) { return !o.empty(); });
    if (waiting > 0) parts.push_back("대기 Order " + formatNumber(static_cast<double>(waiting), "0") + "건");
    std::string detail;
    // The parts are joined with ", ": two unwritten batches and one waiting order give "저장 안 된 생산
    // Data 2건, 대기 Order 1건", and nothing pending gives an empty detail.
    for (const std::string& part : parts) detail += (detail.empty() ? "" : ", ") + part;
    return detail;
}

void ConfirmDialog::openMixerTimeReset() {
    open(ConfirmPurpose::MixerTimeReset, " 믹서가동시간을 초기화 하시겠습니까?", false);
}

void ConfirmDialog::openBeltTime() {
    const double belt = plant_.limit(Limit::BeltS);
    open(ConfirmPurpose::BeltTime, "벨트콘(IB)Time을 입력=>기존값(" + formatNumber(belt, "0") + "초)", true);
    // The caption rounds to whole seconds while the previous-value label shows one decimal; close
    // puts the label's caption back.
    main_.previousValue.text = formatNumber(belt, "0.0");
}

void ConfirmDialog::openWaterShare() {
    const double share = plant_.limit(Limit::WaterShare);
    // W2 is the rest of 100, so a share of 60 reads "[60:40]".
    open(ConfirmPurpose::WaterShare,
         " 물비율(%)W1 입력=>기존값 W1:W2[" + formatNumber(share, "0") + ":" + formatNumber(100 - share, "0") + "]",
         true);
}

void ConfirmDialog::open(ConfirmPurpose purpose, std::string caption, bool boxVisible) {
    purpose_ = purpose;
    view_ = ConfirmDialogView{true, std::move(caption), purposeCode(purpose), boxVisible, {}, {}};
    // purpose_ is set first because decimals() reads it; a fresh entry is built each time, so no
    // earlier text carries over.
    box_ = NumericEntry(EntryRules{decimals(), 0, false});
    box_.open("");
    plant_.ScreenNo = kConfirmDialogScreen;
    plant_.FocusSlot = boxVisible ? kSlotDialogBox : kSlotDialogOk;
}

bool ConfirmDialog::decimals() const {
    // A purpose whose code ends in 0 takes whole numbers only.
    const std::string code = purposeCode(purpose_);
    return code.back() != '0';
}

bool ConfirmDialog::handleKeypad(const PanelBits& panel) {
    if (!view_.open) return false;
    // F1 and F2 are checked before the focus, so they work from the box and from either button.
    if (pressed(panel, keys::function(1))) {
        ok();
        return true;
    }
    if (pressed(panel, keys::function(2))) {
        cancel();
        return true;
    }
    if (plant_.FocusSlot == kSlotDialogBox && view_.boxVisible) {
        const EntryAction action = typeIntoBox(box_, panel);
        if (action == EntryAction::Commit) {
            focusOk();
            return true;
        }
        showBox();
        // After any action other than a commit the shown text is refreshed, and the key counts as
        // handled only when it changed the text.
        return action == EntryAction::Typed;
    }
    if ((plant_.FocusSlot == kSlotDialogOk || plant_.FocusSlot == kSlotDialogCancel) &&
        readNumericKey(panel) == kKeyEnter) {
        enterKey();
        return true;
    }
    return false;
}

bool ConfirmDialog::typeDigit(int digit) {
    // Keyboard entry is refused unless the box is shown and focused; boxText is refreshed after
    // each accepted key.
    if (!boxVisible() || plant_.FocusSlot != kSlotDialogBox) return false;
    const bool typed = box_.digit(digit) != EntryAction::Ignored;
    showBox();
    return typed;
}

bool ConfirmDialog::typePoint() {
    if (!boxVisible() || plant_.FocusSlot != kSlotDialogBox) return false;
    const bool typed = box_.point() != EntryAction::Ignored;
    showBox();
    return typed;
}

bool ConfirmDialog::erase() {
    if (!boxVisible() || plant_.FocusSlot != kSlotDialogBox) return false;
    const bool typed = box_.erase() != EntryAction::Ignored;
    showBox();
    return typed;
}

void ConfirmDialog::enterKey() {
    if (!view_.open) return;
    switch (plant_.FocusSlot) {
        case kSlotDialogBox: focusOk(); break;
        case kSlotDialogOk: ok(); break;
        case kSlotDialogCancel: cancel(); break;
        default: break;
    }
}

void ConfirmDialog::escapeKey() { focusCancel(); }

void ConfirmDialog::focusBox() {
    if (!boxVisible()) return;
    plant_.FocusSlot = kSlotDialogBox;
}

void ConfirmDialog::focusOk() {
    if (!view_.open) return;
    leaveBox();
    plant_.FocusSlot = kSlotDialogOk;
}

void ConfirmDialog::focusCancel() {
    if (!view_.open) return;
    leaveBox();
    plant_.FocusSlot = kSlotDialogCancel;
}

void ConfirmDialog::leaveBox() {
    // Only leaving the box reformats; when the focus is already on a button the text is kept as it
    // is.
    if (plant_.FocusSlot != kSlotDialogBox || !view_.boxVisible) return;
    // The number is shown as it will be taken. An empty box stays empty: the
    // operator typed nothing, and OK then changes nothing.
    if (!box_.text().empty()) {
        // Under whole-number rules a typed "7." is shown again as "7".
        const std::string formatted = formatNumber(val(box_.text()), decimals() ? "0.0" : "0");
        box_.open(formatted);
    }
    showBox();
}

void ConfirmDialog::showBox() { view_.boxText = box_.text(); }

bool ConfirmDialog::ok() {
    if (!view_.open) return false;
    // The box is formatted first so the value taken is the one shown; purpose and text are copied
    // before close() closes the box.
    leaveBox();
    const ConfirmPurpose purpose = purpose_;
    const std::string text = box_.text();
    close();
    return accept(purpose, text);
}

void ConfirmDialog::cancel() {
    if (view_.open) close();
}

void ConfirmDialog::close() {
    view_.open = false;
    box_.close();
    view_.boxText.clear();
    main_.previousValue.text = kPreviousValueCaption;
    // Every way out, OK or Cancel, returns to the main screen with no control focused.
    plant_.ScreenNo = 1;
    plant_.FocusSlot = 0;
}

bool ConfirmDialog::accept(ConfirmPurpose purpose, const std::string& text) {
    switch (purpose) {
        case ConfirmPurpose::EndOfWork:
            if (endOfWork_) endOfWork_();
            return true;
        case ConfirmPurpose::MixerTimeReset: resetMixerRunTime(); return true;
        case ConfirmPurpose::BeltTime: {
            const double value = val(text);
            // The belt time must lie strictly between 0 and 100 seconds: 45 is taken, while 0, 100
            // or an empty box are refused and the old value stays; the dialog is already closed
            // either way.
            if (text.empty() || value <= 0 || value >= 100) return false;
            plant_.settings.limit(Limit::BeltS) = static_cast<float>(value);
            // The time grid may not reach cell (1, 1) yet, so it is grown first.
            ensureCell(mimic_.timeGrid, 1, 1);
            mimic_.timeGrid.at(1, 1) = alignRight(formatNumber(value, "0"), "@@@");
            packLimits(plant_);
            return true;
        }
        case ConfirmPurpose::WaterShare: {
            const double value = val(text);
            // Unlike the belt time, the share may be exactly 0 or 100.
            if (text.empty() || value < 0 || value > 100) return false;
            plant_.settings.limit(Limit::WaterShare) = static_cast<float>(value);
            mimicModel_.showWaterShare();
            packLimits(plant_);
            replanIfReady();
            return true;
        }
    }
    return false;
}

void ConfirmDialog::resetMixerRunTime() {
    plant_.MixerRunSeconds = 0;
    // A mixer that is running now starts its next count from this moment.
    plant_.mixer.MixStart =
        plant_.panel.input(In::MixerRunning) == 1 ? time_.seconds : 0;
    // Every running-time label reads "00" at once, without waiting for the next count.
    for (LabelView& label : main_.mixerRunTime) label.text = "00";
}

void ConfirmDialog::replanIfReady() {
    // The new water split changes the set points of an order that is ready but not
    // yet started; one already weighing keeps the split it was planned with.
    const OrderEntry& head = plant_.orders[1];
    // Re-planning needs all three: the first order has a code, the weighing-start lamp is lit, and
    // no start is recorded for the order.
    if (head.SN <= 0 || plant_.panel.lamp(Lamp::WeighingStart) == 0 || !head.Started.empty()) return;
    plant_.panel.lamp(Lamp::Planning) = 1;
    if (writeLampRow_) writeLampRow_(1);
    clearBatchSummary(mimic_);
    // The planning lamp is lit and its lamp row written before OrderSet runs; each skipped entry's
    // message goes to the diagnostic log and is not shown on the screen.
    PlanningContext planning{plant_, mimic_, time_, writeLampRow_};
    const PlanReport report = OrderSet(planning);
    for (const Error& e : report.skipped) diag().write("planning", "re-plan after the water share: " + e.message);
}

}  // namespace kelmar
