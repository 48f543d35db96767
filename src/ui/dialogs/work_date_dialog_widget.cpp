/*
 * Draws the work date dialog's published view as a panel with three value boxes for year, month
 * and day, a pair of step buttons above each box, and two buttons to confirm or cancel. Each click
 * runs one of the callbacks in WorkDateDialogActions. refresh() only reads the view, so the panel
 * changes only after the opener calls refresh() again.
 */
#include "ui/dialogs/work_date_dialog_widget.h"

#include "ui/dialogs/dialog_frame.h"

namespace kelmar::ui {
namespace {

// With text, the label becomes a framed button with a hand cursor. Without text, it stays a plain
// box that refresh() fills in.
LabelWidget* label(TwipCanvas* canvas, RectTwips rect, double points, const std::string& text = {}) {
    LabelWidget* l = dialogLabel(canvas, rect, points);
    if (!text.empty()) {
        l->showView(LabelView{text, kBlack, kDialogButtonBack, true});
        l->setFrame(true);
        l->setCursor(Qt::PointingHandCursor);
    }
    return l;
}

}  // namespace

WorkDateDialogWidget::WorkDateDialogWidget(const WorkDateDialogView& view, WorkDateDialogActions actions, QWidget* parent)
    : TwipCanvas(kWidth, kHeight, parent), view_(view), actions_(std::move(actions)) {
    title_ = dressDialog(this, kWidth, view_.caption);
    year_ = label(this, {300, 1200, 2100, 600}, 14);
    month_ = label(this, {2550, 1200, 2100, 600}, 14);
    day_ = label(this, {4800, 1200, 2100, 600}, 14);
    const int lefts[] = {300, 2550, 4800};
    // Fields 0, 1 and 2 are year, month and day. Each pair of buttons starts at the left edge of
    // its value box.
    for (int field = 0; field < 3; ++field) {
        const int left = lefts[field];
        LabelWidget* down = label(this, {left, 600, 1000, 540}, 12, "◀");
        LabelWidget* up = label(this, {left + 1100, 600, 1000, 540}, 12, "▶");
        // If the actions leave a callback empty, its button does nothing.
        connect(down, &LabelWidget::clicked, this, [this, field] { if (actions_.step) actions_.step(field, -1); });
        connect(up, &LabelWidget::clicked, this, [this, field] { if (actions_.step) actions_.step(field, 1); });
    }
    LabelWidget* ok = label(this, {1200, 2700, 2100, 600}, 12, "확인");
    LabelWidget* cancel = label(this, {3900, 2700, 2100, 600}, 12, "취소");
    connect(ok, &LabelWidget::clicked, this, [this] { if (actions_.confirm) actions_.confirm(); });
    connect(cancel, &LabelWidget::clicked, this, [this] { if (actions_.cancel) actions_.cancel(); });
    // Stays hidden until refresh() finds the view open.
    hide();
}

void WorkDateDialogWidget::refresh() {
    const WorkDateDialogView& v = view_;
    if (isVisible() != v.open) setVisible(v.open);
    if (!v.open) return;
    raise();
    // The title is the opener's: the work date's or the report date's.
    title_->showView(LabelView{v.caption, kWhite, kDialogTitleBack, true});
    year_->showView(LabelView{v.yearText, kBlack, kWhite, true});
    month_->showView(LabelView{v.monthText, kBlack, kWhite, true});
    day_->showView(LabelView{v.dayText, kBlack, kWhite, true});
}

}  // namespace kelmar::ui
