// The shipping link's merge with the real planning, order grid and mimic.
#include <gtest/gtest.h>

#include "platform/frame_buffer.h"
#include "links/order_merge_actions.h"
#include "links/shipping_link.h"
#include "orders/planning_fixture.h"
#include "support/fake_serial_port.h"

namespace kelmar {
namespace {

class OrderMergeTest : public ::testing::Test {
protected:
    OrderMergeTest() {
        // Design 25 uses a 3 m³ mixer and design 31 a 2 m³ one. The batch counts below are the
        // quantity divided by this size, rounded up.
        planning.addDesign(25, "3", {{1, 1000}, {6, 800}, {11, 300}, {16, 160}}, "0", "25-21-150");
        planning.addDesign(31, "2", {{2, 900}, {7, 700}, {12, 350}, {17, 170}}, "0", "31-24-120");
        plant.ShippingLinkOn = true;
        PortAssignments roles;
        roles[kShippingRole] = {2, "9600,n,8,1"};
        ports.openPorts(roles);
    }
    // Each order is 11 digits: four for the order number, three for the quantity in hundredths of
    // a cubic metre and four for the car. So "00256001234" is order 25, 6.00 m³, car 1234.
    void receiveList(const std::string& orders33) {
        // orders33: three orders of 11 digits; bytes 12..22 of the list are filler.
        const std::string payload = orders33.substr(0, 11) + std::string(11, '0') + orders33.substr(11);
        shipping.feed(std::string(1, kStx) + payload + kEtx);
        for (int i = 0; i < 6; ++i) link.receiveTick();
    }

    testing::PlanningFixture planning;
    Plant& plant = planning.plant;
    MimicView& mimic = planning.mimic;
    testing::FakeSerialPort print, shipping, ammeter;
    LinkStatusView status;
    MainScreenView mainScreen;
    std::vector<int> lampRows;
    // Records each row the merge action passes to the lamp callback, so a test can check which row
    // was signalled last.
    PlanningMergeActions actions{plant, mimic, planning.clock, [this](int row) { lampRows.push_back(row); }};
    Ports ports{print, shipping, ammeter, status, [](int n) { return defaultDevicePath(n); }};
    ShippingLink link{plant, ports, status, mainScreen, mimic, actions};
};

TEST_F(OrderMergeTest, AStartedHeadKeepsItsPlanAndOnlyRowsTwoAndThreeChange) {
    receiveList("00256001234" "00313000077" "00000000000");
    // 6.00 m³ on design 25's 3 m³ mixer plans two batches.
    ASSERT_EQ(plant.scales[1].BatchTotal, 2);
    const BatchRecord planned = plant.planned[1];
    const std::vector<std::string> headRow = mimic.orderGrid.cells[1];
    plant.orders[1].Started = "1";  // the operator started weighing it

    // The new head would be order 31, but the started order 25 keeps row 1, its plan and its grid
    // row. Only rows 2 and 3 take the new list's second and third orders.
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

TEST_F(OrderMergeTest, ANewHeadIsPlannedAndAnEmptyListResetsTheTargets) {
    receiveList("00317000077" "00000000000" "00000000000");
    EXPECT_EQ(plant.scales[1].BatchTotal, 4);  // 7.00 m³ on a 2 m³ mixer
    // Lamp[2][1] lit marks the head order ready. The empty list below puts it out and resets every
    // scale's gauge, material name and set value.
    EXPECT_EQ(plant.panel.Lamp[2][1], 1);
    EXPECT_EQ(plant.panel.Lamp[1][3], 0);
    EXPECT_EQ(mimic.scales[1].materialName.text, "G2");
    EXPECT_NE(mimic.materialGrid.at(1, 1), "");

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

TEST_F(OrderMergeTest, AnOrderPlanningRefusesIsNotMarkedReady) {
    // 9.99 m³ on a mixer of 0.30 m³ needs 34 batches, more than the plan holds.
    planning.addDesign(40, "0.3", {{1, 1000}}, "0", "40-small");
    receiveList("00256001234" "00000000000" "00000000000");
    ASSERT_EQ(plant.panel.Lamp[2][1], 1);
    receiveList("00409990001" "00000000000" "00000000000");
    // The head row still takes order 40, but planning refuses it, so the ready lamp goes out and
    // the weighing start command is greyed.
    EXPECT_EQ(plant.orders[1].SN, 40);
    EXPECT_EQ(plant.panel.Lamp[2][1], 0);
    EXPECT_EQ(mainScreen.commands[Command::WeighingStart].foreColour, kGrey);
}

TEST_F(OrderMergeTest, EndOfOrderClearsTheHeadRowOnTheGrid) {
    receiveList("00256001234" "00000000000" "00000000000");
    // Clearing the queue first leaves only what orderFinished sends, the single "N".
    plant.OutQueue.clear();
    link.orderFinished();
    EXPECT_TRUE(plant.orders[1].empty());
    EXPECT_TRUE(mimic.orderGrid.at(1, 0).empty());
    ASSERT_EQ(plant.OutQueue.size(), 1u);
    EXPECT_EQ(plant.OutQueue[0].text, "N");
}

}  // namespace
}  // namespace kelmar
