#pragma once
// The code dialog drawn over the main screen: its caption, the digits box (one
// '*' per digit when the code is asked for, the digits when a new one is typed),
// "확인" and a close button. It draws the dialog's published view; clicks become
// commands for the dialog model on the plant thread; digits and Enter reach the
// model through the keypad pass, Esc closes the dialog.
#include <functional>

#include "screens/dialogs/code_dialog.h"
#include "ui/label_widget.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

/// What the dialog's controls do.
struct CodeDialogPanelActions {
    std::function<void()> focusBox;
    std::function<void()> confirm;
    std::function<void()> close;  // the close button and Esc: nothing is returned
};

class CodeDialogPanel : public TwipCanvas {
    Q_OBJECT
public:
    static constexpr int kWidth = 6300;
    static constexpr int kHeight = 2700;

    /// Placed on the main window once; it shows itself while the dialog is open.
    /// `focusSlot`: the published `FocusSlot`, which marks the box or "확인" in focus.
    CodeDialogPanel(const CodeDialogView& view, const int& focusSlot, CodeDialogPanelActions actions,
                    QWidget* parent = nullptr);
    /// After each tick.
    void refresh();
    LabelWidget* box() const { return box_; }
    LabelWidget* okButton() const { return ok_; }
    LabelWidget* closeButton() const { return close_; }

protected:
    /// Esc pressed anywhere on the window that holds the dialog closes it while it is open.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const CodeDialogView& view_;
    const int& focusSlot_;
    CodeDialogPanelActions actions_;
    LabelWidget* caption_ = nullptr;
    LabelWidget* box_ = nullptr;
    LabelWidget* ok_ = nullptr;
    LabelWidget* close_ = nullptr;
};

}  // namespace kelmar::ui
