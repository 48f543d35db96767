/*
 * Builds and redraws the order entry strip, a row of framed labels on its own twip canvas. The
 * constructor places and wires the labels once, and refresh() redraws them from a view and a focus
 * slot that the strip holds by reference. Clicks on the code, volume and truck labels pass their
 * slot to the focus action, and OK and cancel run their own actions; the strip never changes the
 * view itself. Each refresh() moves the strip to the view's row, shows or hides it, and marks the
 * focused slot with the caret and the focus colour.
 */
#include "ui/order_strip_widget.h"

#include <QPalette>

namespace kelmar::ui {
namespace {

// The order grid's columns on the mimic: code, name, volume, truck, then the site.
constexpr int kStripLeft = 1140;
// The cells below fill this width exactly: 1110 + 2400 + 990 + 990 + 1995 + 900 + 900 = 9285, so
// the cancel label ends at the strip's right edge.
constexpr int kStripWidth = 9285;
constexpr int kStripHeight = 480;
const Colour kStripBack = rgb(0x20, 0x40, 0x80);
const Colour kFieldBack = kWhite;
const Colour kFocusBack = rgb(0xFF, 0xF0, 0x80);
const Colour kButtonBack = rgb(0xC8, 0xCC, 0xD4);

// Every strip cell is a framed label in the same bold font, placed by twip rectangle on the strip,
// which parents it.
LabelWidget* stripLabel(TwipCanvas* canvas, RectTwips rect) {
    auto* l = new LabelWidget(canvas);
    l->setFontSpec("굴림체", 11, true);
    l->setFrame(true);
    canvas->place(l, rect);
    return l;
}

}  // namespace

// The view and focusSlot are held by reference, so they must outlive the strip; each refresh()
// reads whatever they hold at that moment.
OrderStripWidget::OrderStripWidget(const OrderEntryView& view, const int& focusSlot, OrderStripActions actions,
                                   TwipCanvas* mimicWindow)
    : TwipCanvas(kStripWidth, kStripHeight, mimicWindow),
      view_(view),
      actions_(std::move(actions)),
      focusSlot_(focusSlot),
      window_(mimicWindow) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(kStripBack));
    setPalette(palette);
    setAutoFillBackground(true);
    code_ = stripLabel(this, {0, 0, 1110, kStripHeight});
    name_ = stripLabel(this, {1110, 0, 2400, kStripHeight});
    volume_ = stripLabel(this, {3510, 0, 990, kStripHeight});
    truck_ = stripLabel(this, {4500, 0, 990, kStripHeight});
    caption_ = stripLabel(this, {5490, 0, 1995, kStripHeight});
    caption_->setFontSpec("굴림", 9, true);
    ok_ = stripLabel(this, {7485, 0, 900, kStripHeight});
    cancel_ = stripLabel(this, {8385, 0, 900, kStripHeight});
    // Only these three slots take focus on a click; OK and cancel run their actions instead of the
    // focus action.
    const std::pair<LabelWidget*, int> editable[] = {{code_, kSlotOrderCode},
                                                  {volume_, kSlotOrderVolume},
                                                  {truck_, kSlotOrderTruck}};
    for (const auto& [label, slot] : editable) {
        label->setCursor(Qt::IBeamCursor);
        // The slot is captured by value for each label; with no focus action set, a click does
        // nothing.
        connect(label, &LabelWidget::clicked, this, [this, s = slot] {
            if (actions_.focus) actions_.focus(s);
        });
    }
    for (LabelWidget* b : {ok_, cancel_}) b->setCursor(Qt::PointingHandCursor);
    connect(ok_, &LabelWidget::clicked, this, [this] {
        if (actions_.ok) actions_.ok();
    });
    connect(cancel_, &LabelWidget::clicked, this, [this] {
        if (actions_.cancel) actions_.cancel();
    });
    // Stays hidden until a refresh() finds the view open.
    hide();
}

// Gives the label of a slot, OK and cancel included; any other slot, the name and caption among
// them, gives null.
LabelWidget* OrderStripWidget::field(int slot) const {
    switch (slot) {
        case kSlotOrderCode: return code_;
        case kSlotOrderVolume: return volume_;
        case kSlotOrderTruck: return truck_;
        case kSlotOrderOk: return ok_;
        case kSlotOrderCancel: return cancel_;
        default: return nullptr;
    }
}

void OrderStripWidget::refresh() {
    const OrderEntryView& v = view_;
    // Placing re-parents, which hides: the strip moves first, then shows.
    if (v.open && shownTop_ != v.topTwips) {
        shownTop_ = v.topTwips;
        window_->place(this, {kStripLeft, v.topTwips, kStripWidth, kStripHeight});
    }
    if (isVisible() != v.open) setVisible(v.open);
    if (!v.open) return;
    // Raised on every refresh so it stays over its sibling widgets on the mimic.
    raise();
    // Only the focused slot gets kFocusBack; every other slot keeps its normal colour.
    const auto back = [this](int slot, Colour normal) { return focusSlot_ == slot ? kFocusBack : normal; };
    // A field being typed shows its caret; the others their values.
    const auto text = [this](int slot, const std::string& value) {
        // For example, code "A12" reads "A12|" while it has focus.
        return focusSlot_ == slot ? value + "|" : value;
    };
    code_->showView(LabelView{text(kSlotOrderCode, v.code), kBlack, back(kSlotOrderCode, kFieldBack), true});
    // The name takes no focus: it never gets the focus colour or a caret.
    name_->showView(LabelView{v.name, kBlack, rgb(0xE8, 0xE8, 0xE8), true});
    volume_->showView(LabelView{text(kSlotOrderVolume, v.volume), kBlack, back(kSlotOrderVolume, kFieldBack), true});
    truck_->showView(LabelView{text(kSlotOrderTruck, v.truck), kBlack, back(kSlotOrderTruck, kFieldBack), true});
    caption_->showView(LabelView{kOrderEntryCaption, kWhite, kStripBack, true});
    ok_->showView(LabelView{"OK", kBlack, back(kSlotOrderOk, kButtonBack), true});
    cancel_->showView(LabelView{"취소", kBlack, back(kSlotOrderCancel, kButtonBack), true});
}

}  // namespace kelmar::ui
