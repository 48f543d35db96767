#pragma once
// The report date dialog drawn over the report screen, in the face of the work date
// dialog: year, month and day stepped with their buttons, "확인" and "취소".
#include "screens/dialogs/report_date_dialog.h"
#include "ui/label_widget.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

class ReportDateDialogWidget : public TwipCanvas {
    Q_OBJECT
public:
    ReportDateDialogWidget(ReportDateDialog& dialog, QWidget* parent = nullptr);
    void refresh();

private:
    ReportDateDialog& dialog_;
    LabelWidget* year_ = nullptr;
    LabelWidget* month_ = nullptr;
    LabelWidget* day_ = nullptr;
};

}  // namespace kelmar::ui
