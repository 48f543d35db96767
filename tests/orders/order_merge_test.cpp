// The merge of a received list into the order queue: what it asks of planning,
// the panel and the screens, in order, and the same with the real planning,
// order grid and mimic.
#include "orders/order_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "orders/order_merge_actions.h"
#include "orders/planning_fixture.h"
#include "platform/shipping_frame.h"

namespace kelmar {
namespace {

// Puts a list of three 11-digit orders ("design, volume in hundredths, truck") into
// ReceivedOrders the way the link reads it off the line (with the office's filler after
// the first order).
void putReceivedList(Plant& plant, const std::string& orders33) {
    // The 33 characters are cut after the first 11-digit order and 11 zeros are put in between, so
    // the parser sees 44 characters. As the tests below read it, "00256001234" is design 0025, 600
    // hundredths (6.00 m³) and truck 1234.
    const std::string payload = orders33.substr(0, 11) + std::string(11, '0') + orders33.substr(11);
    // parseOrderList returns an optional. An unparsable payload stops the test here, before any
    // row of ReceivedOrders is written.
    const auto parsed = parseOrderList(payload);
    ASSERT_TRUE(parsed.has_value());
    // The parsed list counts from 0 and the plant's table from 1. Each received row is
    // overwritten, so rows from an earlier list never linger.
    for (int k = 1; k <= kReceivedRows; ++k) {
        const ReceivedOrder& order = (*parsed)[static_cast<std::size_t>(k - 1)];
        // The name and the started mark are left empty. The merge itself must take the name from
        // the design table, as the expected trimmed "25-21-150" shows.
        plant.receivedOrders[k] = OrderEntry{order.SN, "", order.M3, order.CarNo, order.Site, ""};
    }
}

// Design 0 in the first four digits marks a row as holding no order. It fills the rows a test
// leaves out.
const std::string kNoOrder = "00000000000";

// Stands in for planning, the panel and the screens by writing each request into calls as text.
// The tests can then compare the exact order of requests. A row range is first and last run
// together, so rows 1 to 3 read "rows13".
struct RecordingActions : OrderMergeActions {
    std::vector<std::string> calls;
    // Set false to make planning refuse the head order, so the merge's handling of a refusal can
    // be checked.
    bool planned = true;  // what planning answers
    bool planHeadOrder() override {
        calls.push_back("plan");
        return planned;
    }
    void writeLampRow(int row) override { calls.push_back("lamp" + std::to_string(row)); }
    void showOrderRows(int first, int last) override {
        calls.push_back("rows" + std::to_string(first) + std::to_string(last));
    }
    void clearBatchSummary() override { calls.push_back("summary"); }
    void showNoTargets() override { calls.push_back("noTargets"); }
    // Counts only the planning requests. Tests use it where the other calls do not matter.
    long plans() const { return std::count(calls.begin(), calls.end(), "plan"); }
};

// Design 25's name is padded with a space on each side, and the merge is expected to store it
// trimmed. The shipping link is switched on for every test of this fixture.
class OrderMergeCalls : public ::testing::Test {
protected:
    OrderMergeCalls() {
        plant.designTable.push_back({"25", "1", " 25-21-150 ", "30", "0", "3", ""});
        plant.designTable.push_back({"31", "1", "31-24-120", "30", "0", "3", ""});
        plant.ShippingLinkOn = true;
    }
    // The second and third orders default to kNoOrder, so a one-order list leaves rows 2 and 3
    // empty.
    void receiveList(const std::string& o1, const std::string& o2 = kNoOrder, const std::string& o3 = kNoOrder) {
        putReceivedList(plant, o1 + o2 + o3);
        merge.mergeReceivedOrders();
    }

    Plant plant;
    MainScreenView main;
    MimicView mimic;
    RecordingActions actions;
    // Declared after plant, main, mimic and actions because it holds references to them, and
    // members are built in declaration order.
    OrderMerge merge{plant, main, mimic, actions};
};

// A single known order with a volume: the head takes the design's trimmed name, and the empty rows
// get eleven spaces as name.
TEST_F(OrderMergeCalls, AKnownHeadIsPlannedAndMarkedReady) {
    receiveList("00256001234");
    const OrderEntry& head = plant.orders[1];
    EXPECT_EQ(head.SN, 25);
    EXPECT_FLOAT_EQ(head.M3, 6.0f);
    EXPECT_EQ(head.CarNo, 1234);
    EXPECT_EQ(head.Na, "25-21-150");
    EXPECT_EQ(head.Site, " ");
    EXPECT_TRUE(plant.orders[2].empty());
    EXPECT_EQ(plant.orders[2].Na, std::string(11, ' '));
    // The grid and lamp row 1 are written before planning is asked. Lamp row 2, which holds the
    // ready lamp, is written only after planning answered true.
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"rows13", "lamp1", "summary", "plan", "lamp2"}));
    EXPECT_EQ(plant.panel.Lamp[1][3], 1);
    EXPECT_EQ(plant.panel.Lamp[2][1], 1);
    EXPECT_EQ(main.commands[Command::WeighingStart].foreColour, kRed);
    EXPECT_EQ(mimic.gsLine.text, "G.S 계량가능");
    EXPECT_EQ(mimic.cwaLine.text, "C.W.A 계량가능");
}

// A head marked started is left whole. The merge asks for no planning and redraws only rows 2 and
// 3. Design 99 in row 3 is unknown and gets a blank name, but raises no alarm, since only the head
// is checked.
TEST_F(OrderMergeCalls, WithAStartedHeadOnlyRowsTwoAndThreeChange) {
    plant.orders[1] = {25, "25-21-150", 6.0f, 1234, " ", "1"};
    const OrderEntry before = plant.orders[1];
    receiveList("00312501111", "00253002222", "00991003333");
    EXPECT_EQ(plant.orders[1].SN, before.SN);
    EXPECT_EQ(plant.orders[1].CarNo, before.CarNo);
    EXPECT_EQ(plant.orders[1].Started, "1");
    EXPECT_EQ(plant.orders[2].SN, 25);
    EXPECT_EQ(plant.orders[2].CarNo, 2222);
    EXPECT_EQ(plant.orders[3].SN, 99);
    EXPECT_EQ(plant.orders[3].Na, std::string(11, ' '));
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"rows23"}));
    EXPECT_TRUE(plant.AlarmQueue.empty());
}

// The queue already holds another entry. Receiving the same unknown head twice puts the entry
// 2100001 in front once, not twice, and clears the ready lamp that an earlier head had lit.
TEST_F(OrderMergeCalls, AnUnknownDesignRaisesAlarm21OnceAndInFront) {
    plant.AlarmQueue = "0100010";
    plant.panel.Lamp[2][1] = 1;  // an earlier head order was ready
    for (int i = 0; i < 2; ++i) receiveList("00776001234");
    EXPECT_EQ(plant.AlarmQueue, "2100001" "0100010");
    EXPECT_EQ(plant.orders[1].SN, 77);
    EXPECT_EQ(plant.panel.Lamp[2][1], 0);
    EXPECT_EQ(main.commands[Command::WeighingStart].foreColour, kGrey);
    EXPECT_EQ(actions.plans(), 0);
}

// "00250001234" carries 000 hundredths, so planning is not even asked. "00259991234" is asked once
// and refused through the fake.
TEST_F(OrderMergeCalls, AHeadThatCannotBePlannedIsNeverMarkedReady) {
    // A volume of 0 and an order planning refuses both leave the start command blocked.
    plant.panel.Lamp[2][1] = 1;
    receiveList("00250001234");
    EXPECT_EQ(plant.orders[1].SN, 25);
    EXPECT_EQ(actions.plans(), 0);
    EXPECT_EQ(plant.panel.Lamp[2][1], 0);

    actions.planned = false;
    plant.panel.Lamp[2][1] = 1;
    receiveList("00259991234");
    EXPECT_EQ(actions.plans(), 1);
    EXPECT_EQ(plant.panel.Lamp[2][1], 0);
    EXPECT_EQ(main.commands[Command::WeighingStart].foreColour, kGrey);
    EXPECT_NE(mimic.gsLine.text, "G.S 계량가능");
}

// An all-empty list still redraws the rows and clears the summary. It shows no targets and writes
// lamp row 2, which now holds no ready lamp, and never asks for planning.
TEST_F(OrderMergeCalls, AnEmptyListLeavesThePlantWaiting) {
    plant.panel.Lamp[2][1] = 1;
    receiveList(kNoOrder);
    EXPECT_EQ(plant.panel.Lamp[2][1], 0);
    EXPECT_EQ(main.commands[Command::WeighingStart].foreColour, kGrey);
    EXPECT_EQ(mimic.gsLine.text, "G.S 계량대기");
    EXPECT_EQ(mimic.cwaLine.text, "C.W.A 계량대기");
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"rows13", "summary", "noTargets", "lamp2"}));
}

// The same merge over the real planning, order grid and mimic.
class OrderMergeTest : public ::testing::Test {
protected:
    // Capacity "3" for design 25 and "2" for design 31 decide the batch counts checked below.
    OrderMergeTest() {
        planning.addDesign(25, "3", {{1, 1000}, {6, 800}, {11, 300}, {16, 160}}, "0", "25-21-150");
        planning.addDesign(31, "2", {{2, 900}, {7, 700}, {12, 350}, {17, 170}}, "0", "31-24-120");
        plant.ShippingLinkOn = true;
    }
    void receiveList(const std::string& orders33) {
        putReceivedList(plant, orders33);
        merge.mergeReceivedOrders();
    }

    testing::PlanningFixture planning;
    Plant& plant = planning.plant;
    MimicView& mimic = planning.mimic;
    MainScreenView mainScreen;
    std::vector<int> lampRows;
    // The lamp writer only records the row numbers. lampRows is declared before actions, so the
    // lambda's target exists when actions is built.
    PlanningMergeActions actions{plant, mimic, planning.clock, [this](int row) { lampRows.push_back(row); }};
    OrderMerge merge{plant, mainScreen, mimic, actions};
};

// 6.00 m³ of design 25 at capacity 3 plans 2 batches. The plan and the grid's head row are copied
// to compare after the second list.
TEST_F(OrderMergeTest, AStartedHeadKeepsItsPlanAndOnlyRowsTwoAndThreeChange) {
    receiveList("00256001234" "00313000077" "00000000000");
    ASSERT_EQ(plant.scales[1].BatchTotal, 2);
    const BatchRecord planned = plant.planned[1];
    const std::vector<std::string> headRow = mimic.orderGrid.cells[1];
    plant.orders[1].Started = "1";  // the operator started weighing it

    // This list's head (31, 9.00 m³) is ignored because the head is started. Row 2 reads design
    // 25, 450 hundredths and truck 1111; row 3 reads design 31, 1.00 m³ and truck 2222.
    receiveList("00319000555" "00254501111" "00311002222");
    EXPECT_EQ(plant.orders[1].SN, 25);
    EXPECT_EQ(plant.orders[1].CarNo, 1234);
    EXPECT_EQ(plant.scales[1].BatchTotal, 2);
    EXPECT_EQ(plant.planned[1].SetKg, planned.SetKg);
    EXPECT_EQ(mimic.orderGrid.cells[1], headRow);
    EXPECT_EQ(mimic.orderGrid.at(2, 0), "0025");
    EXPECT_EQ(mimic.orderGrid.at(2, 2), "4.50");
    EXPECT_EQ(mimic.orderGrid.at(3, 3), "2222");
}

// 7.00 m³ of design 31 at capacity 2 needs 3.5 batches, rounded up to 4.
TEST_F(OrderMergeTest, ANewHeadIsPlannedAndAnEmptyListResetsTheTargets) {
    receiveList("00317000077" "00000000000" "00000000000");
    EXPECT_EQ(plant.scales[1].BatchTotal, 4);  // 7.00 m³ on a 2 m³ mixer
    EXPECT_EQ(plant.panel.Lamp[2][1], 1);
    EXPECT_EQ(plant.panel.Lamp[1][3], 0);
    EXPECT_EQ(mimic.scales[1].materialName.text, "G2");
    EXPECT_NE(mimic.materialGrid.at(1, 1), "");

    // The empty list sets every gauge to 0 and every scale name back to a bare group name such as
    // "G" or "AD". It clears the material grid and the head row, and its last lamp write is row 2.
    receiveList("00000000000" "00000000000" "00000000000");
    EXPECT_EQ(plant.panel.Lamp[2][1], 0);
    for (int s = 1; s <= plant.ScaleCount; ++s) {
        EXPECT_EQ(mimic.scales[s].gaugeValue, 0) << s;
    }
    EXPECT_EQ(mimic.scales[1].materialName.text, "G");
    EXPECT_EQ(mimic.scales[5].materialName.text, "AD");
    EXPECT_EQ(mimic.scales[5].setValue.text, "0.00");
    EXPECT_EQ(mimic.materialGrid.at(1, 1), "");
    EXPECT_EQ(mimic.materialGrid.at(4, 1), "");
    EXPECT_TRUE(mimic.orderGrid.at(1, 0).empty());
    EXPECT_EQ(lampRows.back(), 2);
}

// After a plannable order lit the ready lamp, a head that planning refuses must put the lamp out
// again.
TEST_F(OrderMergeTest, AnOrderPlanningRefusesIsNotMarkedReady) {
    // 9.99 m³ on a mixer of 0.30 m³ needs 34 batches, more than the plan holds.
    planning.addDesign(40, "0.3", {{1, 1000}}, "0", "40-small");
    receiveList("00256001234" "00000000000" "00000000000");
    ASSERT_EQ(plant.panel.Lamp[2][1], 1);
    receiveList("00409990001" "00000000000" "00000000000");
    EXPECT_EQ(plant.orders[1].SN, 40);
    EXPECT_EQ(plant.panel.Lamp[2][1], 0);
    EXPECT_EQ(mainScreen.commands[Command::WeighingStart].foreColour, kGrey);
}

// clearHeadOrder leaves the head empty, which is what lets the next list's first order take the
// head unstarted and be planned.
TEST_F(OrderMergeTest, AfterTheEndOfOrderTheOfficesNextListPlansTheNewHead) {
    receiveList("00256001234" "00313000077" "00000000000");
    plant.orders[1].Started = "1";
    // The end of batch told the office "N" and emptied the head row.
    clearHeadOrder(plant, mimic);
    EXPECT_TRUE(mimic.orderGrid.at(1, 0).empty());
    plant.panel.Lamp[2][1] = 0;

    receiveList("00313000077" "00000000000" "00000000000");
    EXPECT_EQ(plant.orders[1].SN, 31);
    EXPECT_TRUE(plant.orders[1].Started.empty());
    EXPECT_EQ(mimic.orderGrid.at(1, 0), "0031");
    EXPECT_EQ(mimic.orderGrid.at(1, 1), "31-24-120");
    EXPECT_TRUE(mimic.orderGrid.at(2, 0).empty());
    EXPECT_EQ(plant.scales[1].BatchTotal, 2);  // 3.00 m³ on a 2 m³ mixer
    EXPECT_EQ(plant.panel.Lamp[2][1], 1);
    EXPECT_EQ(mainScreen.commands[Command::WeighingStart].foreColour, kRed);
}

}  // namespace
}  // namespace kelmar
