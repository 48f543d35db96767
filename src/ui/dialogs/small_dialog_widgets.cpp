/*
 * Provides a shared base for small keyboard dialogs and three dialogs built on it: a number range,
 * a yes/no question and a spare label list. The base shows, focuses and raises a dialog from its
 * view's open flag, and sends key presses to that dialog's pressKey. Every click and accepted key
 * becomes a call on the dialog model, passed through act_, so these widgets never change a model
 * directly. refresh only reads the bound view and focus values.
 */
#include "ui/dialogs/small_dialog_widgets.h"

#include <QKeyEvent>

#include "ui/dialogs/dialog_frame.h"

namespace kelmar::ui {
namespace {

// Qt's digit keys are consecutive: Key_7 gives 7, and any key outside 0-9 gives -1.
int digitOf(int qtKey) { return qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9 ? qtKey - Qt::Key_0 : -1; }

// Number boxes are right-aligned; the spare label box overrides this to left.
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

// StrongFocus lets the dialog take keyboard focus so keyPressEvent receives keys; it starts hidden
// until follow opens it.
SmallDialogWidget::SmallDialogWidget(int widthTwips, int heightTwips, QWidget* parent)
    : TwipCanvas(widthTwips, heightTwips, parent) {
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

// Focus is taken only on the change to open, so later refreshes do not pull focus back; raise runs
// on each refresh while open. Returning open lets callers stop early when closed.
bool SmallDialogWidget::follow(bool open) {
    if (isVisible() != open) {
        setVisible(open);
        if (open) setFocus(Qt::OtherFocusReason);
    }
    if (open) raise();
    return open;
}

// A key the dialog does not take goes to the base handler, so it can reach the parent.
void SmallDialogWidget::keyPressEvent(QKeyEvent* event) {
    if (pressKey(event->key(), event->text())) {
        event->accept();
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

// --- number range dialog ---------------------------------------------------------

RangeDialogWidget::RangeDialogWidget(const RangeDialogView& view, const int& focusedBox, ActOn<RangeDialog> act,
                                     QWidget* parent)
    : SmallDialogWidget(kWidth, kHeight, parent), view_(view), focusedBox_(focusedBox), act_(std::move(act)) {
    // The title bar is kept because refresh replaces its caption with the view's caption.
    title_ = dressDialog(this, kWidth, kRangeCaption);
    from_ = entryBox(this, {600, 900, 2400, 540});
    LabelWidget* dash = dialogLabel(this, {3000, 900, 600, 540}, 14);
    dash->showView(LabelView{"-", kBlack, kDialogBack, true});
    to_ = entryBox(this, {3600, 900, 2400, 540});
    LabelWidget* ok = button({900, 2100, 2100, 540}, "확인 (F1)");
    LabelWidget* cancel = button({3600, 2100, 2100, 540}, "취소 (F2)");
    // Each click is wrapped as a call on the model and handed to act_, never run on the model from
    // here.
    connect(from_, &LabelWidget::clicked, this, [this] { act_([](RangeDialog& d) { d.focusFrom(); }); });
    connect(to_, &LabelWidget::clicked, this, [this] { act_([](RangeDialog& d) { d.focusTo(); }); });
    connect(ok, &LabelWidget::clicked, this, [this] { act_([](RangeDialog& d) { d.ok(); }); });
    connect(cancel, &LabelWidget::clicked, this, [this] { act_([](RangeDialog& d) { d.cancel(); }); });
}

void RangeDialogWidget::refresh() {
    const RangeDialogView& v = view_;
    if (!follow(v.open)) return;
    title_->showView(LabelView{v.caption, kWhite, kDialogTitleBack, true});
    from_->showView(boxView(v.fromText, focusedBox_ == kSlotRangeFrom));
    to_->showView(boxView(v.toText, focusedBox_ == kSlotRangeTo));
}

// While closed, or for an unknown key, it returns false so the key goes on to the parent.
bool RangeDialogWidget::pressKey(int qtKey, const QString&) {
    if (!view_.open) return false;
    ModelCall<RangeDialog> call;
    // Digits are checked before the switch, so keys 0 to 9 never reach it.
    if (const int d = digitOf(qtKey); d >= 0) {
        call = [d](RangeDialog& r) { (void)r.typeDigit(d); };
    } else {
        switch (qtKey) {
            case Qt::Key_Period: call = [](RangeDialog& r) { (void)r.typePoint(); }; break;
            case Qt::Key_Backspace: call = [](RangeDialog& r) { (void)r.erase(); }; break;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                call = [](RangeDialog& r) {
                    // Focus slot 0 is treated as OK having the focus, so Enter confirms; in a
                    // number box, Enter goes to enterKey.
                    if (r.focusedBoxSlot() == 0) {
                        r.ok();  // Enter on the focused OK button
                    } else {
                        r.enterKey();
                    }
                };
                break;
            case Qt::Key_F1: call = [](RangeDialog& r) { r.ok(); }; break;
            // Esc and F2 both cancel, and F1 confirms whatever the focus is.
            case Qt::Key_Escape:
            case Qt::Key_F2: call = [](RangeDialog& r) { r.cancel(); }; break;
            default: return false;
        }
    }
    // Only keys that built a call get here, and each of them is reported as taken.
    act_(std::move(call));
    return true;
}

// --- yes/no dialog --------------------------------------------------------------

YesNoDialogWidget::YesNoDialogWidget(const YesNoDialogView& view, ActOn<YesNoDialog> act, QWidget* parent)
    : SmallDialogWidget(kWidth, kHeight, parent), view_(view), act_(std::move(act)) {
    dressDialog(this, kWidth, "확인");
    caption_ = dialogLabel(this, {300, 600, kWidth - 600, 900}, 12);
    caption_->setAlignment(Qt::AlignCenter);
    LabelWidget* yes = button({1800, 1800, 2400, 600}, "예 (Y)");
    LabelWidget* no = button({4800, 1800, 2400, 600}, "아니오 (N)");
    connect(yes, &LabelWidget::clicked, this, [this] { act_([](YesNoDialog& d) { d.yes(); }); });
    connect(no, &LabelWidget::clicked, this, [this] { act_([](YesNoDialog& d) { d.no(); }); });
}

void YesNoDialogWidget::refresh() {
    const YesNoDialogView& v = view_;
    if (!follow(v.open)) return;
    caption_->showView(LabelView{v.caption, kBlack, kDialogBack, true});
}

bool YesNoDialogWidget::pressKey(int qtKey, const QString&) {
    if (!view_.open) return false;
    switch (qtKey) {
        // Enter answers yes and Esc answers no, next to the Y and N letters.
        case Qt::Key_Y:
        case Qt::Key_Return:
        case Qt::Key_Enter: act_([](YesNoDialog& d) { d.yes(); }); return true;
        case Qt::Key_N:
        case Qt::Key_Escape: act_([](YesNoDialog& d) { d.no(); }); return true;
        default: return false;
    }
}

// --- spare label dialog -----------------------------------------------------------

SpareLabelDialogWidget::SpareLabelDialogWidget(const SpareLabelDialogView& view, ActOn<SpareLabelDialog> act,
                                               QWidget* parent)
    : SmallDialogWidget(kWidth, kHeight, parent), view_(view), act_(std::move(act)) {
    dressDialog(this, kWidth, kSpareLabelCaption);
    grid_ = new GridWidget(this);
    GridLayout layout;
    // One 360-twip row per spare label. The grid is placed 30 twips larger each way (5430 = 600 +
    // 4800 + 30) to fit its border.
    layout.rowHeights.assign(kSpareLabels, 360);
    layout.colWidths = {600, 4800};
    layout.font = FontSpec{"굴림", 11, true};
    grid_->setLayout(layout);
    grid_->setFixed(0, 1);
    place(grid_, {300, 600, 5430, kSpareLabels * 360 + 30});
    box_ = entryBox(this, {300, 2940, 5430, 540});
    box_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LabelWidget* ok = button({2250, 3750, 2100, 540}, "확 인");
    connect(grid_, &GridWidget::cellClicked, this,
            [this](int row, int) { act_([row](SpareLabelDialog& d) { d.selectRow(row + 1); }); });
    connect(ok, &LabelWidget::clicked, this, [this] { act_([](SpareLabelDialog& d) { d.close(); }); });
}

void SpareLabelDialogWidget::refresh() {
    const SpareLabelDialogView& v = view_;
    if (!follow(v.open)) return;
    GridView g;
    g.resize(kSpareLabels, 2);
    for (int n = 1; n <= kSpareLabels; ++n) {
        g.at(n - 1, 0) = std::to_string(n);
        g.at(n - 1, 1) = v.captions[static_cast<std::size_t>(n - 1)];
    }
    // The model's 1-based row goes back to a grid row by subtracting one, with the cursor kept in
    // the caption column.
    grid_->showGrid(g, v.row - 1, 1);
    box_->showView(boxView(v.boxText, v.boxFocused));
}

bool SpareLabelDialogWidget::pressKey(int qtKey, const QString& text) {
    if (!view_.open) return false;
    ModelCall<SpareLabelDialog> call;
    switch (qtKey) {
        case Qt::Key_Backspace: call = [](SpareLabelDialog& d) { (void)d.erase(); }; break;
        case Qt::Key_Return:
        case Qt::Key_Enter: call = [](SpareLabelDialog& d) { d.enterKey(); }; break;
        case Qt::Key_Escape: call = [](SpareLabelDialog& d) { d.escapeKey(); }; break;
        // The new row is worked out from the model's view when the call runs, not when the key is
        // pressed; bounds are left to selectRow.
        case Qt::Key_Up: call = [](SpareLabelDialog& d) { d.selectRow(d.view().row - 1); }; break;
        case Qt::Key_Down: call = [](SpareLabelDialog& d) { d.selectRow(d.view().row + 1); }; break;
        default:
            // Any other key types its text only when that text starts with a printable character;
            // others go on to the parent.
            if (text.isEmpty() || !text.at(0).isPrint()) return false;
            call = [t = text.toStdString()](SpareLabelDialog& d) { (void)d.typeText(t); };
    }
    act_(std::move(call));
    return true;
}

}  // namespace kelmar::ui
