#pragma once
// The confirmation / number dialog drawn over the main screen: its caption,
// the number box when the purpose takes a number, and the OK and Cancel
// buttons. It draws the dialog's published view; clicks become commands for the
// dialog model on the plant thread; the keypad and keyboard reach the model
// through the keypad pass.
#include <functional>

#include "screens/dialogs/confirm_dialog.h"
#include "ui/label_widget.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

/// What the dialog's buttons and box do.
struct ConfirmDialogActions {
    std::function<void()> ok;
    std::function<void()> cancel;
    std::function<void()> focusBox;
};

class ConfirmDialogWidget : public TwipCanvas {
    Q_OBJECT
public:
    /// Placed on the main window once; it shows itself while the dialog is open.
    ConfirmDialogWidget(const ConfirmDialogView& view, ConfirmDialogActions actions, QWidget* parent = nullptr);
    /// After each tick.
    void refresh();
    LabelWidget* okButton() const { return ok_; }
    LabelWidget* cancelButton() const { return cancel_; }

private:
    const ConfirmDialogView& view_;
    ConfirmDialogActions actions_;
    LabelWidget* caption_ = nullptr;
    LabelWidget* box_ = nullptr;
    LabelWidget* detail_ = nullptr;
    LabelWidget* ok_ = nullptr;
    LabelWidget* cancel_ = nullptr;
};

}  // namespace kelmar::ui
