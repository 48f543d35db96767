// The manual order entry strip over the planning plant: opening rules and
// placement, the three fields, storing and clearing rows, and the head order
// planned and made ready when it changes.
#include "screens/order_entry_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orders/order_merge_actions.h"
#include "orders/planning_fixture.h"
#include "screens/dialogs/yes_no_dialog.h"

namespace kelmar {
namespace {

class OrderEntry_ : public ::testing::Test {
protected:
    OrderEntry_() {
        fx.addDesign(25, "2.5", {{1, 1000}, {6, 800}, {11, 320}, {16, 170}}, "0", "25-18.0-120");
        fx.addDesign(30, "3", {{1, 900}, {11, 300}}, "0", "19-24.0-150");
        fx.plant.ScreenNo = 1;
        strip.setAsker([this](const std::string& caption, std::function<void(bool)> answered) {
            yesNo.open(caption, kOrderEntryScreenNo, std::move(answered));
        });
    }

    /// Keys into the strip: digits, '.', 'E' Enter, '<' erase, 'X' Esc.
    void type(const std::string& keys) {
        for (char c : keys) {
            if (c >= '0' && c <= '9') strip.digit(c - '0');
            else if (c == '.') strip.point();
            else if (c == 'E') strip.enter();
            else if (c == '<') strip.erase();
            else if (c == 'X') strip.escape();
        }
    }
    void order(int row, double sn, float m3, const std::string& started = "") {
        fx.plant.orders[row] = OrderEntry{sn, "n" + std::to_string(static_cast<int>(sn)), m3, 7, "", started};
    }

    testing::PlanningFixture fx;
    MainScreenView main;
    FocusRequest focus;
    PlanningMergeActions actions{fx.plant, fx.mimic, fx.clock, [this](int row) { fx.lampRowsWritten.push_back(row); }};
    OrderEntryModel strip{fx.plant, main, fx.mimic, actions, focus};
    YesNoDialog yesNo{fx.plant};
};

TEST_F(OrderEntry_, TheStripOpensOnTheFirstEmptyRowOnlyWhileTheLinkIsOff) {
    struct Case {
        std::vector<int> filled;
        bool linkOn;
        bool continuous;
        bool bottom;  // option 91: the order grid at the bottom of the mimic
        bool opens;
        int row;
        int top;
    };
    const std::vector<Case> cases{
        // The strip lies on the grid row it edits (row 0 is the heading), at the top or,
        // with option 91, at the bottom of the mimic.
        {{}, false, false, false, true, 1, 60 + 480},
        {{1}, false, false, false, true, 2, 60 + 960},
        {{1, 2}, false, false, true, true, 3, 12330 + 1440},
        {{1, 2, 3}, false, false, false, true, 4, 60 + 1920},
        {{}, true, false, false, false, 0, 0},
        {{}, false, true, false, false, 0, 0},   // continuous run without a head order
        {{1}, false, true, false, true, 1, 60 + 480},
    };
    for (const Case& c : cases) {
        for (int row = 1; row <= 3; ++row) fx.plant.orders[row] = {};
        for (int row : c.filled) order(row, 25, 3);
        fx.plant.ShippingLinkOn = c.linkOn;
        fx.plant.panel.Lamp[2][4] = c.continuous;
        fx.plant.settings.Options[91] = c.bottom;
        ASSERT_EQ(strip.open(), c.opens) << c.filled.size();
        if (!c.opens) {
            EXPECT_EQ(fx.plant.ScreenNo, 1);
            EXPECT_EQ(fx.plant.panel.Lamp[2][3], 0);
            continue;
        }
        EXPECT_EQ(strip.view().entryRow, c.row);
        EXPECT_EQ(strip.view().topTwips, c.top);
        EXPECT_EQ(strip.view().editable, !c.continuous);
        EXPECT_EQ(fx.plant.ScreenNo, kOrderEntryScreenNo);
        EXPECT_EQ(fx.plant.panel.Lamp[2][3], 1);
        EXPECT_EQ(main.commands[Command::ShippingOrder].foreColour, kRed);
        EXPECT_FALSE(strip.open()) << "already open";
        strip.cancel();
        EXPECT_EQ(fx.plant.panel.Lamp[2][3], 0);
        EXPECT_EQ(fx.plant.ScreenNo, 1);
    }
}

TEST_F(OrderEntry_, TheFieldsTakeTheirValuesAndAnUnknownCodeEmptiesTheEntry) {
    struct Case {
        std::string keys;
        std::string code, name, volume, truck;
        int focusAfter;
    };
    const std::vector<Case> cases{
        {"0025" "600" "12E", "0025", "25-18.0-120", "6.00", "0012", kSlotOrderOk},
        {"25E" "2.5E" "1234", "0025", "25-18.0-120", "2.50", "1234", kSlotOrderOk},
        {"0099" "600" "12E", "", "", "6.00", "0012", kSlotOrderOk},   // unknown: code, volume, truck emptied, then typed
        {"0025" "600" "12E" "X", "0025", "25-18.0-120", "6.00", "0012", kSlotOrderOk},
        {"0025" "0E" "0E", "0025", "25-18.0-120", "", "", kSlotOrderOk},  // 0 empties
        {"0025" "6<<7.5E", "0025", "25-18.0-120", "7.50", "", kSlotOrderTruck},
    };
    for (const Case& c : cases) {
        strip.open();
        type(c.keys);
        EXPECT_EQ(strip.view().code, c.code) << c.keys;
        EXPECT_EQ(strip.view().name, c.name) << c.keys;
        EXPECT_EQ(strip.view().volume, c.volume) << c.keys;
        EXPECT_EQ(fx.plant.FocusSlot, c.focusAfter) << c.keys;
        if (fx.plant.FocusSlot != kSlotOrderTruck) {
            EXPECT_EQ(strip.view().truck, c.truck) << c.keys;
        }
        strip.cancel();
    }
    // An emptied field takes its old text back when left.
    strip.open();
    type("0025" "600" "12E");
    strip.focus(kSlotOrderVolume);
    EXPECT_EQ(strip.view().volume, "");
    EXPECT_EQ(main.previousValue.text, "6.00");
    strip.focus(kSlotOrderTruck);
    EXPECT_EQ(strip.view().volume, "6.00");
}

TEST_F(OrderEntry_, OkStoresTheEntryAndAHeadOrderIsPlannedAndReady) {
    strip.open();
    type("0025" "600" "12E");
    strip.ok();
    const OrderEntry& head = fx.plant.orders[1];
    EXPECT_EQ(head.SN, 25);
    EXPECT_EQ(head.Na, "25-18.0-120");
    EXPECT_FLOAT_EQ(head.M3, 6);
    EXPECT_FLOAT_EQ(head.CarNo, 12);
    EXPECT_EQ(fx.mimic.orderGrid.at(1, 0), "0025");
    // 6.00 m³ at 2.5: three batches of 2.00 m³.
    EXPECT_FLOAT_EQ(fx.plant.planned[3].M3, 2);
    EXPECT_EQ(fx.plant.scales[1].BatchTotal, 3);
    EXPECT_EQ(fx.plant.panel.Lamp[2][1], 1);
    EXPECT_EQ(fx.plant.panel.Lamp[1][3], 0);
    EXPECT_EQ(main.commands[Command::WeighingStart].foreColour, kRed);
    EXPECT_EQ(fx.mimic.gsLine.text, "G.S 계량가능");
    EXPECT_FALSE(strip.isOpen());
    EXPECT_EQ(fx.plant.ScreenNo, 1);

    // The next entry goes below it and plans nothing.
    fx.plant.scales[1].BatchTotal = 0;
    strip.open();
    EXPECT_EQ(strip.view().entryRow, 2);
    type("0030" "300" "7E");
    strip.ok();
    EXPECT_EQ(fx.plant.orders[2].SN, 30);
    EXPECT_EQ(fx.plant.scales[1].BatchTotal, 0);
}

TEST_F(OrderEntry_, WhatOkDoesByRowAndEntry) {
    struct Case {
        const char* what;
        std::vector<int> filled;  // rows holding an order of design 30 before the strip opens
        std::string headStarted;
        std::vector<int> emptiedWhileOpen;  // rows the queue lost while the strip was open
        int rowsUp;                         // row up presses after opening
        std::string keys;
        std::vector<double> queue;  // SN of rows 1..3 afterwards
        const char* asked = nullptr;  // the order named by the delete question; none: not asked
        bool yes = true;              // the answer to it
    };
    const std::vector<Case> cases{
        {"row 3 with row 2 empty goes to row 2", {1, 2, 3}, "", {2, 3}, 1, "0025" "100" "1E", {30, 25, 0}},
        {"a volume of 10 closes without change", {}, "", {}, 0, "0025" "1<0." "E" "1E", {0, 0, 0}},
        {"code 0 clears the row, once confirmed", {1, 2, 3}, "", {}, 2, "0E", {30, 30, 0}, "생산 Order 2번"},
        {"code 0 and no: the row stays", {1, 2, 3}, "", {}, 2, "0E", {30, 30, 30}, "생산 Order 2번", false},
        {"all rows full: nothing stored", {1, 2, 3}, "", {}, 0, "0025" "200" "1E", {30, 30, 30}},
        {"a started head is not cleared", {1}, "1", {}, 0, "", {30, 0, 0}},
        {"volume 0 clears row 2, once confirmed", {1, 2}, "", {}, 1, "0025" "0E" "1E", {30, 0, 0}, "생산 Order 2번"},
        // On the empty row 2 a typo in the code (or volume 0) would clear the waiting head order.
        {"a typo on row 2 asks before the head goes", {1}, "", {}, 0, "0099" "300" "1E", {0, 0, 0}, "생산 Order 1번"},
        {"a typo on row 2 and no: the head stays", {1}, "", {}, 0, "0099" "300" "1E", {30, 0, 0}, "생산 Order 1번", false},
        {"nothing to delete: no question", {}, "", {}, 0, "0E", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        for (int row = 1; row <= 4; ++row) fx.plant.orders[row] = {};
        for (int row : c.filled) order(row, 30, 3);
        fx.plant.orders[1].Started = c.headStarted;
        ASSERT_TRUE(strip.open()) << c.what;
        for (int row : c.emptiedWhileOpen) fx.plant.orders[row] = {};
        for (int i = 0; i < c.rowsUp; ++i) strip.rowUp();
        type(c.keys);
        strip.ok();
        ASSERT_EQ(yesNo.isOpen(), c.asked != nullptr) << c.what;
        if (c.asked) {
            EXPECT_EQ(fx.plant.ScreenNo, kYesNoDialogScreen) << c.what;
            EXPECT_NE(yesNo.view().caption.find(c.asked), std::string::npos) << yesNo.view().caption;
            EXPECT_NE(yesNo.view().caption.find("삭제하시겠습니까?"), std::string::npos) << c.what;
            EXPECT_TRUE(strip.isOpen()) << c.what << ": the strip waits for the answer";
            c.yes ? yesNo.yes() : yesNo.no();
            if (!c.yes) {
                // The strip is back in front with the cursor on the code, for the right entry.
                EXPECT_EQ(fx.plant.ScreenNo, kOrderEntryScreenNo) << c.what;
                EXPECT_EQ(fx.plant.FocusSlot, kSlotOrderCode) << c.what;
                strip.cancel();
            }
        }
        for (int row = 1; row <= 3; ++row) {
            EXPECT_EQ(fx.plant.orders[row].SN, c.queue[static_cast<std::size_t>(row - 1)]) << c.what << " row " << row;
        }
        EXPECT_FALSE(strip.isOpen()) << c.what;
    }
}

TEST_F(OrderEntry_, AStartedHeadOrderIsNeverReplaced) {
    ASSERT_TRUE(strip.open());
    EXPECT_EQ(strip.view().entryRow, 1);
    // The operator started an order while the strip was open.
    order(1, 30, 3, "1");
    type("0025" "600" "12E");
    strip.ok();
    EXPECT_EQ(fx.plant.orders[1].SN, 30);
    EXPECT_EQ(fx.plant.orders[1].Started, "1");
    EXPECT_EQ(fx.plant.orders[2].SN, 0);

    // Row up from row 2 stops under a started head, and the half-typed entry stays as
    // typed: the code is not looked up (a failed look-up would wipe the volume and truck).
    ASSERT_TRUE(strip.open());
    EXPECT_EQ(strip.view().entryRow, 2);
    type("0025" "300" "1");
    ASSERT_EQ(fx.plant.FocusSlot, kSlotOrderTruck);
    strip.focus(kSlotOrderCode);
    type("00");
    strip.rowUp();
    EXPECT_EQ(strip.view().entryRow, 2);
    EXPECT_EQ(fx.plant.FocusSlot, kSlotOrderCode);
    EXPECT_EQ(strip.view().code, "00") << "still being typed";
    EXPECT_EQ(strip.view().volume, "3.00");
    EXPECT_EQ(strip.view().truck, "0001");
    type("25");
    strip.ok();
    EXPECT_EQ(fx.plant.orders[2].SN, 25) << "the second order is kept";
    EXPECT_FLOAT_EQ(fx.plant.orders[2].M3, 3);
}

TEST_F(OrderEntry_, ClearingTheLastOrderLeavesTheStartCommandGreyAndTheTargetsEmpty) {
    strip.open();
    type("0025" "600" "12E");
    strip.ok();
    ASSERT_EQ(fx.plant.panel.Lamp[2][1], 1);
    strip.open();
    strip.rowUp();
    ASSERT_EQ(strip.view().entryRow, 1);
    EXPECT_EQ(main.previousValue.text, "0025") << "the head order's code, being typed anew";
    type("0E");
    strip.ok();
    ASSERT_TRUE(yesNo.isOpen());
    yesNo.yes();
    EXPECT_TRUE(fx.plant.orders[1].empty());
    EXPECT_EQ(fx.plant.panel.Lamp[2][1], 0);
    EXPECT_EQ(main.commands[Command::WeighingStart].foreColour, kGrey);
    EXPECT_EQ(fx.mimic.gsLine.text, "G.S 계량대기");
    EXPECT_EQ(fx.mimic.orderGrid.at(1, 0), "");
}

TEST_F(OrderEntry_, InContinuousRunOkPlansTheHeadOrderAgain) {
    order(1, 25, 6);
    fx.plant.panel.Lamp[2][4] = 1;
    ASSERT_TRUE(strip.open());
    EXPECT_EQ(strip.view().code, "0025");
    EXPECT_EQ(strip.view().volume, "6.00");
    EXPECT_EQ(fx.plant.FocusSlot, kSlotOrderOk);
    EXPECT_FALSE(strip.digit(3)) << "the fields cannot be edited";
    strip.ok();
    EXPECT_EQ(fx.plant.scales[1].BatchTotal, 3);
    EXPECT_EQ(fx.plant.panel.Lamp[2][1], 1);
}

}  // namespace
}  // namespace kelmar
