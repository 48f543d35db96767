#pragma once
// The confirmation / number dialog of the main screen. One small window serves
// four purposes, chosen by its opener with a hidden purpose code: the end of
// work ("00"), the mixer running time reset ("60"), the belt (intermediate
// bin) time ("70") and the water 1 share ("80"). The first two only ask; the
// other two take a number. OK carries the purpose out, Cancel leaves everything
// as it was; either way the main screen is in front again afterwards.
#include <functional>
#include <string>

#include "core/plant.h"
#include "core/views.h"
#include "core/scan_time.h"
#include "screens/key_map.h"
#include "screens/mimic_model.h"
#include "screens/numeric_entry.h"

namespace kelmar {

inline constexpr int kConfirmDialogScreen = 4;

/// `FocusSlot` of the dialog's controls.
inline constexpr int kSlotDialogBox = 1;
inline constexpr int kSlotDialogOk = 2;
inline constexpr int kSlotDialogCancel = 3;

/// The label `MainScreenView::previousValue` shows when no entry replaces a value.
inline constexpr const char* kPreviousValueCaption = "기존값";

enum class ConfirmPurpose { EndOfWork, MixerTimeReset, BeltTime, WaterShare };

/// The hidden purpose code: "00", "60", "70", "80".
const char* purposeCode(ConfirmPurpose purpose);

struct ConfirmDialogView {
    bool open = false;
    std::string caption;
    std::string purpose;  // the hidden purpose code
    bool boxVisible = false;
    std::string boxText;
    // A line under the question naming what would be left unfinished (the end of work
    // only); empty when nothing is.
    std::string detail;
};

class ConfirmDialog : public KeypadScreen {
public:
    /// Built once by the application. `writeLampRow` is the I/O image's
    /// TenKeyLedOutPut (may be empty); `endOfWork` runs the program end and stops
    /// the program, called when the end of work is confirmed.
    ConfirmDialog(Plant& plant, const ScanTime& time, MimicModel& mimicModel, MimicView& mimic,
                  MainScreenView& main, std::function<void(int)> writeLampRow, std::function<void()> endOfWork);
    ConfirmDialog(const ConfirmDialog&) = delete;
    ConfirmDialog& operator=(const ConfirmDialog&) = delete;

    /// The openers, called by the main screen model once it knows the main screen
    /// is in front: F7 or the end-of-work button; keys 3.8 + 5.8; the belt time
    /// label; F2 or the water button.
    void openEndOfWork();
    /// The number of finished batches not yet stored and logged, which the end-of-work
    /// question names when there are any. Set by the application over its batch writer.
    void setUnwrittenRecords(std::function<std::size_t()> count) { unwrittenRecords_ = std::move(count); }
    void openMixerTimeReset();
    void openBeltTime();
    void openWaterShare();
    /// Opens the dialog with a caption and purpose; the number box, when shown,
    /// starts empty and has the focus, else the OK button has it.
    void open(ConfirmPurpose purpose, std::string caption, bool boxVisible);

    /// The keypad while the dialog is in front: F1 OK, F2 Cancel, numeric entry in
    /// the box (Enter moves to OK), Enter on a focused button presses it.
    bool handleKeypad(const PanelBits& panel) override;
    FunctionKeyCaptions functionKeys() const override {
        return view_.open ? captionsOf({{1, "확인"}, {2, "취소"}}) : FunctionKeyCaptions{};
    }

    /// Keyboard into the box: digits, the point (only for a purpose whose code
    /// does not end in 0), Backspace. Return whether the text changed.
    bool typeDigit(int digit);
    bool typePoint();
    bool erase();
    /// Enter in the box moves to OK; Enter on a button presses it.
    void enterKey();
    /// Esc moves the focus to Cancel.
    void escapeKey();

    /// Focus changes by click or key; leaving the box formats its text.
    void focusBox();
    void focusOk();
    void focusCancel();

    /// OK (button, Alt+1, F1): carries the purpose out with the box's value;
    /// returns whether it was accepted. The dialog closes either way.
    bool ok();
    /// Cancel (button, Alt+2, F2): closes with no effect.
    void cancel();

    bool isOpen() const { return view_.open; }
    bool boxVisible() const { return view_.open && view_.boxVisible; }
    const ConfirmDialogView& view() const { return view_; }

private:
    bool decimals() const;
    std::string unfinishedWork() const;
    void leaveBox();
    void showBox();
    void close();
    bool accept(ConfirmPurpose purpose, const std::string& text);
    void resetMixerRunTime();
    void replanIfReady();

    Plant& plant_;
    const ScanTime& time_;
    MimicModel& mimicModel_;
    MimicView& mimic_;
    MainScreenView& main_;
    std::function<void(int)> writeLampRow_;
    std::function<void()> endOfWork_;
    ConfirmPurpose purpose_ = ConfirmPurpose::EndOfWork;
    std::function<std::size_t()> unwrittenRecords_;
    NumericEntry box_;
    ConfirmDialogView view_;
};

}  // namespace kelmar
