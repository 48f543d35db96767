/*
 * Draws the report date dialog and acts on the ReportDateDialog directly, with no action table.
 * Each arrow click calls the dialog's setter with the current value plus or minus one and then
 * redraws. OK and Cancel call confirm or cancel and redraw. refresh reads the dialog's view for
 * visibility and for the three value texts.
 */
#include "ui/dialogs/report_date_dialog_widget.h"

#include <functional>

#include "ui/dialogs/dialog_frame.h"

namespace kelmar::ui {
namespace {

constexpr int kWidth = 7200;
constexpr int kHeight = 3600;

// With a caption it becomes a framed, clickable button; without one it is a plain value label that
// refresh fills.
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

ReportDateDialogWidget::ReportDateDialogWidget(ReportDateDialog& dialog, QWidget* parent)
    : TwipCanvas(kWidth, kHeight, parent), dialog_(dialog) {
    dressDialog(this, kWidth, kReportDateCaption);
    year_ = label(this, {300, 1200, 2100, 600}, 14);
    month_ = label(this, {2550, 1200, 2100, 600}, 14);
    day_ = label(this, {4800, 1200, 2100, 600}, 14);
    // Each Step pairs a column's left edge with its setter and getter, so one loop can build the
    // arrows for year, month and day.
    struct Step {
        int left;
        std::function<void(int)> set;
        std::function<int()> value;
    };
    const Step steps[] = {
        {300, [this](int v) { dialog_.setYear(v); }, [this] { return dialog_.view().year; }},
        {2550, [this](int v) { dialog_.setMonth(v); }, [this] { return dialog_.view().month; }},
        {4800, [this](int v) { dialog_.setDay(v); }, [this] { return dialog_.view().day; }},
    };
    for (const Step& s : steps) {
        LabelWidget* down = label(this, {s.left, 600, 1000, 540}, 12, "◀");
        // The up arrow sits 1100 twips right of the down arrow: the year column gives 300 and
        // 1400, each 1000 wide.
        LabelWidget* up = label(this, {s.left + 1100, 600, 1000, 540}, 12, "▶");
        // s is captured by value, so the lambdas outlive the loop. The value is read at click
        // time, so repeated clicks keep stepping from the latest value, and range checks are left
        // to the setters.
        connect(down, &LabelWidget::clicked, this, [this, s] { s.set(s.value() - 1); refresh(); });
        connect(up, &LabelWidget::clicked, this, [this, s] { s.set(s.value() + 1); refresh(); });
    }
    LabelWidget* ok = label(this, {1200, 2700, 2100, 600}, 12, "확인");
    LabelWidget* cancel = label(this, {3900, 2700, 2100, 600}, 12, "취소");
    // Redrawing at once lets the dialog vanish as soon as confirm or cancel closes it, without
    // waiting for a tick.
    connect(ok, &LabelWidget::clicked, this, [this] { dialog_.confirm(); refresh(); });
    connect(cancel, &LabelWidget::clicked, this, [this] { dialog_.cancel(); refresh(); });
    hide();
}

void ReportDateDialogWidget::refresh() {
    const WorkDateDialogView& v = dialog_.view();
    if (isVisible() != v.open) setVisible(v.open);
    if (!v.open) return;
    raise();
    year_->showView(LabelView{v.yearText, kBlack, kWhite, true});
    month_->showView(LabelView{v.monthText, kBlack, kWhite, true});
    day_->showView(LabelView{v.dayText, kBlack, kWhite, true});
}

}  // namespace kelmar::ui
