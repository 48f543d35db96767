#include "ui/dialogs/confirm_dialog_widget.h"

#include <QPalette>

namespace kelmar::ui {
namespace {

constexpr int kWidth = 9000;
constexpr int kHeight = 3300;
const Colour kDialogBack = rgb(0xEC, 0xEC, 0xEC);
const Colour kButtonBack = rgb(0xC8, 0xCC, 0xD4);

LabelWidget* label(TwipCanvas* canvas, RectTwips rect, double points) {
    auto* l = new LabelWidget(canvas);
    l->setFontSpec("굴림", points, true);
    canvas->place(l, rect);
    return l;
}

}  // namespace

ConfirmDialogWidget::ConfirmDialogWidget(ConfirmDialog& dialog, QWidget* parent)
    : TwipCanvas(kWidth, kHeight, parent), dialog_(dialog) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(kDialogBack));
    setPalette(palette);
    setAutoFillBackground(true);
    auto* title = label(this, {0, 0, kWidth, 450}, 10);
    title->showView(LabelView{"확인", kWhite, rgb(0x20, 0x40, 0x80), true});
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    caption_ = label(this, {300, 600, kWidth - 600, 900}, 13);
    box_ = label(this, {3000, 1550, 3000, 540}, 14);
    box_->setFrame(true);
    box_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ok_ = label(this, {1800, 2400, 2400, 600}, 12);
    cancel_ = label(this, {4800, 2400, 2400, 600}, 12);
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
    ok_->showView(LabelView{"확인 (F1)", kBlack, kButtonBack, true});
    cancel_->showView(LabelView{"취소 (F2)", kBlack, kButtonBack, true});
}

}  // namespace kelmar::ui
