#include "ui/dialogs/small_dialog_widgets.h"

#include <QKeyEvent>

#include "ui/dialogs/dialog_frame.h"

namespace kelmar::ui {
namespace {

int digitOf(int qtKey) { return qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9 ? qtKey - Qt::Key_0 : -1; }

LabelWidget* entryBox(TwipCanvas* canvas, RectTwips rect) {
    LabelWidget* box = dialogLabel(canvas, rect, 14);
    box->setFrame(true);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

/// A box shows white while it has the focus and grey otherwise.
LabelView boxView(const std::string& text, bool focused) {
    return LabelView{text, kBlack, focused ? kWhite : kDialogButtonBack, true};
}

}  // namespace

SmallDialogWidget::SmallDialogWidget(int widthTwips, int heightTwips, QWidget* parent)
    : TwipCanvas(widthTwips, heightTwips, parent) {
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

bool SmallDialogWidget::follow(bool open) {
    if (isVisible() != open) {
        setVisible(open);
        if (open) setFocus(Qt::OtherFocusReason);
    }
    if (open) raise();
    return open;
}

void SmallDialogWidget::keyPressEvent(QKeyEvent* event) {
    if (pressKey(event->key(), event->text())) {
        event->accept();
        refresh();
        return;
    }
    TwipCanvas::keyPressEvent(event);
}

LabelWidget* SmallDialogWidget::button(RectTwips rect, const std::string& caption) {
    LabelWidget* b = dialogLabel(this, rect, 12);
    b->setFrame(true);
    b->setCursor(Qt::PointingHandCursor);
    b->showView(LabelView{caption, kBlack, kDialogButtonBack, true});
    return b;
}

// --- code dialog ---------------------------------------------------------------

CodeDialogWidget::CodeDialogWidget(CodeDialog& dialog, QWidget* parent)
    : SmallDialogWidget(kWidth, kHeight, parent), dialog_(dialog) {
    dressDialog(this, kWidth, "권한 확인");
    caption_ = dialogLabel(this, {300, 600, kWidth - 600, 600}, 12);
    box_ = entryBox(this, {1200, 1350, 4200, 540});
    LabelWidget* ok = button({2400, 2100, 1800, 540}, "확인");
    connect(box_, &LabelWidget::clicked, this, [this] { dialog_.focusBox(); refresh(); });
    connect(ok, &LabelWidget::clicked, this, [this] { dialog_.confirm(); refresh(); });
}

void CodeDialogWidget::refresh() {
    const CodeDialogView& v = dialog_.view();
    if (!follow(v.open)) return;
    caption_->showView(LabelView{v.caption, kBlack, kDialogBack, true});
    box_->showView(boxView(v.shown, true));
}

bool CodeDialogWidget::pressKey(int qtKey, const QString&) {
    if (!dialog_.isOpen()) return false;
    if (const int d = digitOf(qtKey); d >= 0) return dialog_.typeChar(static_cast<char>('0' + d));
    switch (qtKey) {
        case Qt::Key_Backspace: return dialog_.erase();
        case Qt::Key_Return:
        case Qt::Key_Enter: dialog_.enterKey(); return true;
        case Qt::Key_Escape: dialog_.close(); return true;
        default: return false;
    }
}

// --- number range dialog ---------------------------------------------------------

RangeDialogWidget::RangeDialogWidget(RangeDialog& dialog, QWidget* parent)
    : SmallDialogWidget(kWidth, kHeight, parent), dialog_(dialog) {
    dressDialog(this, kWidth, kRangeCaption);
    from_ = entryBox(this, {600, 900, 2400, 540});
    LabelWidget* dash = dialogLabel(this, {3000, 900, 600, 540}, 14);
    dash->showView(LabelView{"-", kBlack, kDialogBack, true});
    to_ = entryBox(this, {3600, 900, 2400, 540});
    LabelWidget* ok = button({900, 2100, 2100, 540}, "확인 (F1)");
    LabelWidget* cancel = button({3600, 2100, 2100, 540}, "취소 (F2)");
    connect(from_, &LabelWidget::clicked, this, [this] { dialog_.focusFrom(); refresh(); });
    connect(to_, &LabelWidget::clicked, this, [this] { dialog_.focusTo(); refresh(); });
    connect(ok, &LabelWidget::clicked, this, [this] { dialog_.ok(); refresh(); });
    connect(cancel, &LabelWidget::clicked, this, [this] { dialog_.cancel(); refresh(); });
}

void RangeDialogWidget::refresh() {
    const RangeDialogView& v = dialog_.view();
    if (!follow(v.open)) return;
    // The model names the focused box through `FocusSlot` while screen 12 is in front.
    const bool boxes = dialog_.focusedBoxSlot() != 0;
    from_->showView(boxView(v.fromText, boxes && dialog_.focusedBoxSlot() == kSlotRangeFrom));
    to_->showView(boxView(v.toText, boxes && dialog_.focusedBoxSlot() == kSlotRangeTo));
}

bool RangeDialogWidget::pressKey(int qtKey, const QString&) {
    if (!dialog_.isOpen()) return false;
    if (const int d = digitOf(qtKey); d >= 0) return dialog_.typeDigit(d);
    switch (qtKey) {
        case Qt::Key_Period: return dialog_.typePoint();
        case Qt::Key_Backspace: return dialog_.erase();
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (dialog_.focusedBoxSlot() == 0) {
                dialog_.ok();  // Enter on the focused OK button
            } else {
                dialog_.enterKey();
            }
            return true;
        case Qt::Key_F1: dialog_.ok(); return true;
        case Qt::Key_Escape:
        case Qt::Key_F2: dialog_.cancel(); return true;
        default: return false;
    }
}

// --- yes/no dialog --------------------------------------------------------------

YesNoDialogWidget::YesNoDialogWidget(YesNoDialog& dialog, QWidget* parent)
    : SmallDialogWidget(kWidth, kHeight, parent), dialog_(dialog) {
    dressDialog(this, kWidth, "확인");
    caption_ = dialogLabel(this, {300, 600, kWidth - 600, 900}, 12);
    caption_->setAlignment(Qt::AlignCenter);
    LabelWidget* yes = button({1800, 1800, 2400, 600}, "예 (Y)");
    LabelWidget* no = button({4800, 1800, 2400, 600}, "아니오 (N)");
    connect(yes, &LabelWidget::clicked, this, [this] { dialog_.yes(); refresh(); });
    connect(no, &LabelWidget::clicked, this, [this] { dialog_.no(); refresh(); });
}

void YesNoDialogWidget::refresh() {
    const YesNoDialogView& v = dialog_.view();
    if (!follow(v.open)) return;
    caption_->showView(LabelView{v.caption, kBlack, kDialogBack, true});
}

bool YesNoDialogWidget::pressKey(int qtKey, const QString&) {
    if (!dialog_.isOpen()) return false;
    switch (qtKey) {
        case Qt::Key_Y:
        case Qt::Key_Return:
        case Qt::Key_Enter: dialog_.yes(); return true;
        case Qt::Key_N:
        case Qt::Key_Escape: dialog_.no(); return true;
        default: return false;
    }
}

// --- spare label dialog -----------------------------------------------------------

SpareLabelDialogWidget::SpareLabelDialogWidget(SpareLabelDialog& dialog, QWidget* parent)
    : SmallDialogWidget(kWidth, kHeight, parent), dialog_(dialog) {
    dressDialog(this, kWidth, kSpareLabelCaption);
    grid_ = new GridWidget(this);
    GridLayout layout;
    layout.rowHeights.assign(kSpareLabels, 360);
    layout.colWidths = {600, 4800};
    layout.font = FontSpec{"굴림", 11, true};
    grid_->setLayout(layout);
    grid_->setFixed(0, 1);
    place(grid_, {300, 600, 5430, kSpareLabels * 360 + 30});
    box_ = entryBox(this, {300, 2940, 5430, 540});
    box_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LabelWidget* ok = button({2250, 3750, 2100, 540}, "확 인");
    connect(grid_, &GridWidget::cellClicked, this, [this](int row, int) { dialog_.selectRow(row + 1); refresh(); });
    connect(ok, &LabelWidget::clicked, this, [this] { dialog_.close(); refresh(); });
}

void SpareLabelDialogWidget::refresh() {
    const SpareLabelDialogView& v = dialog_.view();
    if (!follow(v.open)) return;
    GridView g;
    g.resize(kSpareLabels, 2);
    for (int n = 1; n <= kSpareLabels; ++n) {
        g.at(n - 1, 0) = std::to_string(n);
        g.at(n - 1, 1) = v.captions[n - 1];
    }
    grid_->showGrid(g, v.row - 1, 1);
    box_->showView(boxView(v.boxText, v.boxFocused));
}

bool SpareLabelDialogWidget::pressKey(int qtKey, const QString& text) {
    if (!dialog_.isOpen()) return false;
    switch (qtKey) {
        case Qt::Key_Backspace: return dialog_.erase();
        case Qt::Key_Return:
        case Qt::Key_Enter: dialog_.enterKey(); return true;
        case Qt::Key_Escape: dialog_.escapeKey(); return true;
        case Qt::Key_Up: dialog_.selectRow(dialog_.view().row - 1); return true;
        case Qt::Key_Down: dialog_.selectRow(dialog_.view().row + 1); return true;
        default: break;
    }
    if (text.isEmpty() || !text.at(0).isPrint()) return false;
    return dialog_.typeText(text.toStdString());
}

}  // namespace kelmar::ui
