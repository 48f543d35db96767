#pragma once
// The manual order entry strip " 생산 Order 설정" over a row of the mimic's order grid:
// the design code, the design's name, the volume and the truck number in the grid's
// own columns, then OK and cancel. It draws the published view; clicks become
// commands for the order entry model; keys reach it through the keypad pass.
#include <functional>

#include "screens/order_entry_model.h"
#include "ui/label_widget.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

/// What the strip's fields and buttons do.
struct OrderStripActions {
    std::function<void(int slot)> focus;
    std::function<void()> ok;
    std::function<void()> cancel;
};

class OrderStripWidget : public TwipCanvas {
    Q_OBJECT
public:
    /// Placed on the mimic window once; it shows itself while the strip is open.
    OrderStripWidget(const OrderEntryView& view, const int& focusSlot, OrderStripActions actions,
                     TwipCanvas* mimicWindow);
    /// After each tick: the fields, the focus and the row the strip lies over.
    void refresh();

    LabelWidget* field(int slot) const;

private:
    const OrderEntryView& view_;
    OrderStripActions actions_;
    const int& focusSlot_;
    TwipCanvas* window_;
    int shownTop_ = -1;
    LabelWidget* code_ = nullptr;
    LabelWidget* name_ = nullptr;
    LabelWidget* volume_ = nullptr;
    LabelWidget* truck_ = nullptr;
    LabelWidget* caption_ = nullptr;
    LabelWidget* ok_ = nullptr;
    LabelWidget* cancel_ = nullptr;
};

}  // namespace kelmar::ui
