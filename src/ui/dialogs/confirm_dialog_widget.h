#pragma once
// The confirmation / number dialog drawn over the main screen: its caption,
// the number box when the purpose takes a number, and the OK and Cancel
// buttons. Clicks go to the dialog model; the keypad and keyboard reach the
// model through the keypad pass.
#include "screens/dialogs/confirm_dialog.h"
#include "ui/label_widget.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

class ConfirmDialogWidget : public TwipCanvas {
    Q_OBJECT
public:
    /// Placed on the main window once; it shows itself while the dialog is open.
    ConfirmDialogWidget(ConfirmDialog& dialog, QWidget* parent = nullptr);
    /// After each tick.
    void refresh();
    LabelWidget* okButton() const { return ok_; }
    LabelWidget* cancelButton() const { return cancel_; }

private:
    ConfirmDialog& dialog_;
    LabelWidget* caption_ = nullptr;
    LabelWidget* box_ = nullptr;
    LabelWidget* ok_ = nullptr;
    LabelWidget* cancel_ = nullptr;
};

}  // namespace kelmar::ui
