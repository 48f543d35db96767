#pragma once
// The yes/no dialog: a caption set by the opener and two buttons. The first
// button answers yes, the second (and closing the window) answers no. The mix
// design screen asks with it before it overwrites or deletes, the order strip
// before it deletes a waiting order. On the keypad F1 or Enter answers yes, F2 no.
#include <functional>
#include <string>

#include "core/plant.h"
#include "screens/key_map.h"

namespace kelmar {

inline constexpr int kYesNoDialogScreen = 15;

struct YesNoDialogView {
    bool open = false;
    std::string caption;
};

class YesNoDialog : public KeypadScreen {
public:
    using Answered = std::function<void(bool yes)>;

    explicit YesNoDialog(Plant& plant) : plant_(plant) {}
    YesNoDialog(const YesNoDialog&) = delete;
    YesNoDialog& operator=(const YesNoDialog&) = delete;

    /// Opens the dialog in front of the screen `returnScreen`, which is in front
    /// again (with `FocusSlot` 0) when it closes; `answered` receives the answer.
    void open(std::string caption, int returnScreen, Answered answered);

    /// The first button (Enter, "Y"); the second button (Esc, "N", the window closed).
    void yes();
    void no();

    /// The keypad while the dialog is in front: F1 or Enter yes, F2 no.
    bool handleKeypad(const PanelBits& panel) override;
    FunctionKeyCaptions functionKeys() const override {
        return view_.open ? captionsOf({{1, "예"}, {2, "아니오"}}) : FunctionKeyCaptions{};
    }

    bool isOpen() const { return view_.open; }
    const YesNoDialogView& view() const { return view_; }

private:
    void finish(bool answer);

    Plant& plant_;
    int returnScreen_ = 1;
    Answered answered_;
    YesNoDialogView view_;
};

}  // namespace kelmar
