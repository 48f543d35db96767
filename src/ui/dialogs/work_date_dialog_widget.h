#pragma once
// The work date dialog drawn over the main screen: year, month and day, each
// stepped with its own buttons as the dialog's scroll bars are, and "확인" /
// "취소".
#include "screens/dialogs/work_date_dialog.h"
#include "ui/label_widget.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

class WorkDateDialogWidget : public TwipCanvas {
    Q_OBJECT
public:
    WorkDateDialogWidget(WorkDateDialog& dialog, QWidget* parent = nullptr);
    /// After each tick.
    void refresh();

private:
    WorkDateDialog& dialog_;
    LabelWidget* year_ = nullptr;
    LabelWidget* month_ = nullptr;
    LabelWidget* day_ = nullptr;
};

}  // namespace kelmar::ui
