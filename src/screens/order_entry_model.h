#pragma once
// Manual order entry (`ScreenNo` 6): while the shipping link is off, the operator
// keeps the order queue by hand in a one-line strip " 생산 Order 설정" laid over a
// row of the mimic's order grid: a design code, a volume and a truck number, then
// OK to store the row (or to clear it when the code or volume is empty; a waiting
// order is deleted only once the operator has said yes to it), cancel,
// and row up / row down to move the strip. A new head order is planned and made
// ready to start at once. In continuous-run mode the strip only shows the head
// order and OK plans it again.
#include <array>
#include <functional>
#include <string>

#include "core/plant.h"
#include "core/views.h"
#include "orders/order_merge.h"
#include "screens/focus_request.h"
#include "screens/key_map.h"

namespace kelmar {

inline constexpr int kOrderEntryScreenNo = 6;
inline constexpr const char* kOrderEntryCaption = " 생산 Order 설정";

/// `FocusSlot` on the strip.
inline constexpr int kSlotOrderCode = 1;
inline constexpr int kSlotOrderVolume = 2;
inline constexpr int kSlotOrderTruck = 3;
inline constexpr int kSlotOrderOk = 4;
inline constexpr int kSlotOrderCancel = 5;

/// The strip's top over queue row `row` (1..4), twips in the mimic window.
int orderStripTop(const Plant& plant, int row);

struct OrderEntryView {
    bool open = false;
    int entryRow = 1;         // the queue row edited; 4 is below the last row
    int topTwips = 0;
    bool editable = true;     // false in continuous-run mode
    std::string code;         // "0000" once found
    std::string name;         // the design's Na
    std::string volume;       // "0.00"
    std::string truck;        // "0000"
};

class OrderEntryModel : public KeypadScreen {
public:
    /// Built once by the application; `actions` plans and redraws as the link's
    /// merge does. The references outlive the model.
    OrderEntryModel(Plant& plant, MainScreenView& main, MimicView& mimic, OrderMergeActions& actions,
                    FocusRequest& focus);
    OrderEntryModel(const OrderEntryModel&) = delete;
    OrderEntryModel& operator=(const OrderEntryModel&) = delete;

    /// The shipping order command ("출하지령" or key 5.5) with the main screen in
    /// front. Opens the strip unless the link is on, the strip is open, or in
    /// continuous-run mode no unstarted head order waits. Returns whether it opened.
    bool open();
    bool isOpen() const { return view_.open; }

    /// The keypad while the strip is in front.
    bool handleKeypad(const PanelBits& panel) override;
    FunctionKeyCaptions functionKeys() const override {
        return view_.open ? captionsOf({{1, "확인"}, {2, "취소"}}) : FunctionKeyCaptions{};
    }

    /// Typing into the field in focus (keyboard and keypad alike).
    bool digit(int d);
    bool point();
    bool erase();
    /// Enter: the field is done and the next one takes the focus; on a button it presses it.
    void enter();
    /// Esc: back one field (volume → code, truck → volume).
    void escape();
    /// Focus moves: a click on a field or button, keys 3.1 / 3.2.
    void focus(int slot);
    void nextField();
    void previousField();

    /// OK (F1), cancel (F2), row up (cursor up, key 3.4), row down (cursor down, key 3.3).
    void ok();
    void cancel();
    void rowUp();
    void rowDown();

    /// Where the strip asks before it deletes a waiting order: a yes/no dialog that
    /// calls back with the answer. Without one nothing is deleted by OK.
    using Asker = std::function<void(const std::string& caption, std::function<void(bool yes)> answered)>;
    void setAsker(Asker asker) { asker_ = std::move(asker); }

    const OrderEntryView& view() const { return view_; }

private:
    void leaveField();
    void showRow(int row);
    void placeStrip();
    void storeEntry();
    void clearRow(int row);
    int clearStart(int row) const;
    void askToClear(int row, int start);
    void planAndMarkReady();
    void showQueueEmpty();
    void replan();
    void close();
    void shiftUpFrom(int row);
    std::string* fieldText(int slot);

    Plant& plant_;
    MainScreenView& main_;
    MimicView& mimic_;
    OrderMergeActions& actions_;
    FocusRequest& focus_;
    Asker asker_;
    std::string previous_;  // the text of the field being typed into, taken back when left empty
    OrderEntryView view_;
};

}  // namespace kelmar
