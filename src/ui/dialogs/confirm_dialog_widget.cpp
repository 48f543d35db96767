/*
 * Draws the confirmation and number dialog from a ConfirmDialogView that is read by reference on
 * each refresh. Clicks on OK, Cancel and the number box call the ConfirmDialogActions entries that
 * are set. The number box and the red detail line share one band of the face, and refresh shows at
 * most one of them.
 */
#include "ui/dialogs/confirm_dialog_widget.h"

#include "ui/dialogs/dialog_frame.h"

namespace kelmar::ui {
namespace {

constexpr int kWidth = 9000;
constexpr int kHeight = 3300;

}  // namespace

ConfirmDialogWidget::ConfirmDialogWidget(const ConfirmDialogView& view, ConfirmDialogActions actions, QWidget* parent)
    : TwipCanvas(kWidth, kHeight, parent), view_(view), actions_(std::move(actions)) {
    dressDialog(this, kWidth, "확인");
    caption_ = dialogLabel(this, {300, 600, kWidth - 600, 900}, 13);
    box_ = dialogLabel(this, {3000, 1550, 3000, 540}, 14);
    // The end of work has no number box: what it would leave unfinished shows there.
    detail_ = dialogLabel(this, {300, 1500, kWidth - 600, 640}, 11);
    box_->setFrame(true);
    box_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ok_ = dialogLabel(this, {1800, 2400, 2400, 600}, 12);
    cancel_ = dialogLabel(this, {4800, 2400, 2400, 600}, 12);
    for (LabelWidget* b : {ok_, cancel_}) {
        b->setFrame(true);
        b->setCursor(Qt::PointingHandCursor);
    }
    connect(ok_, &LabelWidget::clicked, this, [this] { if (actions_.ok) actions_.ok(); });
    connect(cancel_, &LabelWidget::clicked, this, [this] { if (actions_.cancel) actions_.cancel(); });
    connect(box_, &LabelWidget::clicked, this, [this] { if (actions_.focusBox) actions_.focusBox(); });
    hide();
}

void ConfirmDialogWidget::refresh() {
    const ConfirmDialogView& v = view_;
    if (isVisible() != v.open) setVisible(v.open);
    if (!v.open) return;
    raise();
    caption_->showView(LabelView{v.caption, kBlack, kDialogBack, true});
    box_->showView(LabelView{v.boxText, kBlack, kWhite, v.boxVisible});
    // The detail shows only when the box is hidden and the detail has text, so a number purpose
    // never shows it.
    detail_->showView(LabelView{v.detail, kRed, kDialogBack, !v.boxVisible && !v.detail.empty()});
    // The F1 and F2 captions are only labels here; the keys reach the model through the keypad
    // pass.
    ok_->showView(LabelView{"확인 (F1)", kBlack, kDialogButtonBack, true});
    cancel_->showView(LabelView{"취소 (F2)", kBlack, kDialogButtonBack, true});
}

}  // namespace kelmar::ui
