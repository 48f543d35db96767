#pragma once
// The code dialog: one digits-only box and "확인". The calibration button of the
// main screen asks with it for the calibration access code (the box masked),
// and the calibration screen asks with it for a new code (the box plain). The
// dialog only collects the digits; its opener decides what they unlock.
#include <functional>
#include <string>

#include "core/plant.h"
#include "screens/key_map.h"

namespace kelmar {

inline constexpr int kCodeDialogScreen = 9;
inline constexpr int kSlotCodeBox = 1;
inline constexpr int kSlotCodeOk = 2;

inline constexpr const char* kAccessCodeCaption = " 분동작업 권한 확인코드를 입력하세요";
inline constexpr const char* kNewCodeCaption = " 변경 할 분동작업코드를 입력하세요";

struct CodeDialogView {
    bool open = false;
    std::string caption;
    bool masked = true;
    std::string shown;  // what the box shows: the digits, or one '*' per digit when masked
};

class CodeDialog : public KeypadScreen {
public:
    using Confirmed = std::function<void(const std::string& code)>;

    explicit CodeDialog(Plant& plant) : plant_(plant) {}
    CodeDialog(const CodeDialog&) = delete;
    CodeDialog& operator=(const CodeDialog&) = delete;

    /// Opens the dialog with an empty box that has the focus. `returnScreen` is the
    /// `ScreenNo` of the opener, in front again when the dialog closes; `confirmed`
    /// receives the typed digits on "확인". Called by the main screen's calibration
    /// button and by the calibration screen.
    void open(std::string caption, bool masked, int returnScreen, Confirmed confirmed);

    /// The keypad: F8 closes the dialog; while the box has the focus digits, key 3.7,
    /// Enter (which confirms a typed code, or moves an empty box's focus to "확인");
    /// the point does nothing.
    bool handleKeypad(const PanelBits& panel) override;
    FunctionKeyCaptions functionKeys() const override {
        return view_.open ? captionsOf({{8, "닫기"}}) : FunctionKeyCaptions{};
    }

    /// Keyboard: a typed character (digits only are taken), Backspace, Enter.
    bool typeChar(char c);
    bool erase();
    void enterKey();
    /// Click on the box, and on "확인".
    void focusBox();
    void confirm();
    /// The window closed without "확인": nothing is returned.
    void close();

    bool isOpen() const { return view_.open; }
    const CodeDialogView& view() const { return view_; }

private:
    void show();
    void finish();

    Plant& plant_;
    std::string text_;
    int returnScreen_ = 1;
    Confirmed confirmed_;
    CodeDialogView view_;
};

}  // namespace kelmar
