#include "ui/dialogs/confirm_dialog_widget.h"

#include "ui/dialogs/dialog_frame.h"

namespace kelmar::ui {
namespace {

constexpr int kWidth = 9000;
constexpr int kHeight = 3300;

}  // namespace

ConfirmDialogWidget::ConfirmDialogWidget(ConfirmDialog& dialog, QWidget* parent)
    : TwipCanvas(kWidth, kHeight, parent), dialog_(dialog) {
    dressDialog(this, kWidth, "확인");
    caption_ = dialogLabel(this, {300, 600, kWidth - 600, 900}, 13);
    box_ = dialogLabel(this, {3000, 1550, 3000, 540}, 14);
    box_->setFrame(true);
    box_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ok_ = dialogLabel(this, {1800, 2400, 2400, 600}, 12);
    cancel_ = dialogLabel(this, {4800, 2400, 2400, 600}, 12);
    for (LabelWidget* b : {ok_, cancel_}) {
        b->setFrame(true);
        b->setCursor(Qt::PointingHandCursor);
    }
    connect(ok_, &LabelWidget::clicked, this, [this] { dialog_.ok(); refresh(); });
    connect(cancel_, &LabelWidget::clicked, this, [this] { dialog_.cancel(); refresh(); });
    connect(box_, &LabelWidget::clicked, this, [this] { dialog_.focusBox(); refresh(); });
    hide();
}

void ConfirmDialogWidget::refresh() {
    const ConfirmDialogView& v = dialog_.view();
    if (isVisible() != v.open) setVisible(v.open);
    if (!v.open) return;
    raise();
    caption_->showView(LabelView{v.caption, kBlack, kDialogBack, true});
    box_->showView(LabelView{v.boxText, kBlack, kWhite, v.boxVisible});
    ok_->showView(LabelView{"확인 (F1)", kBlack, kDialogButtonBack, true});
    cancel_->showView(LabelView{"취소 (F2)", kBlack, kDialogButtonBack, true});
}

}  // namespace kelmar::ui
