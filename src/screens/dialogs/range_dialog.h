#pragma once
// The number range dialog of the reports: two boxes, from and to, separated by
// "-". OK hands back both numbers as one text of ten characters ("00000" each);
// Cancel, or a number of 10000 or more, hands back ten blanks. While a button
// has the focus the dialog counts as screen 11 and the keypad leaves it alone.
#include <functional>
#include <string>

#include "core/plant.h"
#include "screens/key_map.h"
#include "screens/numeric_entry.h"

namespace kelmar {

inline constexpr int kRangeDialogScreen = 12;
inline constexpr int kRangeDialogButtonScreen = 11;
inline constexpr int kReportsScreen = 8;
inline constexpr int kSlotRangeFrom = 1;
inline constexpr int kSlotRangeTo = 2;

inline constexpr const char* kRangeCaption = "전송 할 Point 번호를 입력하세요";
/// The reports screen's partial print asks with its own caption.
inline constexpr const char* kPrintRangeCaption = "출력할 Point 번호를 입력하세요";

/// The dialog's answer for two typed texts: "00000" each when both are below
/// 10000, else ten blanks. Used by OK and by tests.
std::string rangeAnswer(const std::string& from, const std::string& to);

struct RangeDialogView {
    bool open = false;
    std::string caption = kRangeCaption;
    std::string fromText;
    std::string toText;
};

class RangeDialog : public KeypadScreen {
public:
    using Answered = std::function<void(const std::string& answer)>;

    explicit RangeDialog(Plant& plant) : plant_(plant) {}
    RangeDialog(const RangeDialog&) = delete;
    RangeDialog& operator=(const RangeDialog&) = delete;

    /// Opened by the reports screen; the first box has the focus. `answered`
    /// receives the ten-character answer when the dialog closes; `caption` is the opener's.
    void open(Answered answered, std::string caption = kRangeCaption);

    /// The keypad while a box has the focus (screen 12): F1 OK, F2 Cancel, numeric
    /// entry in the boxes (the second takes digits only); Enter moves from the
    /// first box to the second and from the second to OK.
    bool handleKeypad(const PanelBits& panel) override;
    FunctionKeyCaptions functionKeys() const override {
        return view_.open ? captionsOf({{1, "확인"}, {2, "취소"}}) : FunctionKeyCaptions{};
    }

    /// Keyboard and clicks.
    bool typeDigit(int digit);
    bool typePoint();
    bool erase();
    void enterKey();
    void focusFrom();
    void focusTo();
    void focusButton();
    void ok();
    void cancel();

    bool isOpen() const { return view_.open; }
    const RangeDialogView& view() const { return view_; }
    /// The box with the focus (kSlotRangeFrom or kSlotRangeTo), 0 while a button has it.
    int focusedBoxSlot() const;

private:
    NumericEntry* focusedBox();
    void show();
    void finish(const std::string& answer);

    Plant& plant_;
    NumericEntry from_{EntryRules{true, 0, false}};
    NumericEntry to_{EntryRules{false, 0, false}};
    Answered answered_;
    RangeDialogView view_;
};

}  // namespace kelmar
