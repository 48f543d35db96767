/*
 * Draws the code dialog from a CodeDialogView and a focus slot, both read by reference on every
 * refresh. Clicks on the box, OK and close call the matching actions when they are set. refresh
 * mirrors view.open onto visibility and paints the control in focus yellow. eventFilter turns Esc
 * into close while the dialog is open.
 */
#include "ui/dialogs/code_dialog_panel.h"

#include <QKeyEvent>

#include "ui/dialogs/dialog_frame.h"

namespace kelmar::ui {

CodeDialogPanel::CodeDialogPanel(const CodeDialogView& view, const int& focusSlot, CodeDialogPanelActions actions,
                                 QWidget* parent)
    : TwipCanvas(kWidth, kHeight, parent), view_(view), focusSlot_(focusSlot), actions_(std::move(actions)) {
    dressDialog(this, kWidth, "작업코드 확인");
    caption_ = dialogLabel(this, {150, 600, kWidth - 300, 540}, 11);
    caption_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    box_ = dialogLabel(this, {900, 1260, 4500, 480}, 14);
    box_->setFrame(true);
    box_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ok_ = dialogLabel(this, {900, 1980, 2100, 540}, 12);
    close_ = dialogLabel(this, {3300, 1980, 2100, 540}, 12);
    // Only OK and close are made to look and act as buttons; the box stays clickable but keeps the
    // text cursor.
    for (LabelWidget* b : {ok_, close_}) {
        b->setFrame(true);
        b->setCursor(Qt::PointingHandCursor);
    }
    connect(box_, &LabelWidget::clicked, this, [this] { if (actions_.focusBox) actions_.focusBox(); });
    connect(ok_, &LabelWidget::clicked, this, [this] { if (actions_.confirm) actions_.confirm(); });
    connect(close_, &LabelWidget::clicked, this, [this] { if (actions_.close) actions_.close(); });
    hide();
}

void CodeDialogPanel::refresh() {
    const CodeDialogView& v = view_;
    // Visibility is touched only when it differs from the view.
    if (isVisible() != v.open) setVisible(v.open);
    if (!v.open) return;
    raise();
    caption_->showView(LabelView{v.caption, kBlack, kDialogBack, true});
    // The control in focus is yellow: Enter moves from the box to "확인".
    box_->showView(LabelView{v.shown, kBlack, focusSlot_ == kSlotCodeBox ? kYellow : kWhite, true});
    // The close button never shows focus; only the box or OK can turn yellow.
    ok_->showView(LabelView{"확인", kBlack, focusSlot_ == kSlotCodeOk ? kYellow : kDialogButtonBack, true});
    close_->showView(LabelView{"닫기 (Esc)", kBlack, kDialogButtonBack, true});
}

// Only events of objects that have this panel installed as their event filter arrive here. Esc is
// swallowed by returning true, and every other event, or Esc while closed, goes on to the base
// filter.
bool CodeDialogPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && view_.open && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (actions_.close) actions_.close();
        return true;
    }
    return TwipCanvas::eventFilter(watched, event);
}

}  // namespace kelmar::ui
