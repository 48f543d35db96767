/*
 * Checks the order queue helpers over a PlanningFixture: drawOrderGrid writes plant.orders into
 * the mimic's order grid, ShiftQueue moves each order up a row when the head ends, and
 * clearHeadOrder empties only the head. Each test sets orders directly, calls one helper and
 * checks both the plant's rows and the grid. The shift test then plans the new head to show it is
 * ready for planning.
 */
#include "orders/order_queue.h"

#include <gtest/gtest.h>

#include "orders/planning_fixture.h"

namespace kelmar {
namespace {

using testing::PlanningFixture;

// at() makes a missing grid row throw instead of reading past the table.
std::vector<std::string> gridRow(const MimicView& mimic, int row) { return mimic.orderGrid.cells.at(row); }

// Design and truck are drawn zero-padded to four digits and the volume with two decimals. A row
// whose number is 0 or less is drawn all blank even when its other fields hold values.
TEST(OrderQueue, TheGridShowsEachRowInItsPatternsAndEmptyRowsBlank) {
    PlanningFixture f;
    f.plant.orders[1] = OrderEntry{25, "25-18.0-120", 6.5f, 7, "A현장", "1"};
    f.plant.orders[3] = OrderEntry{-1, "old", 3, 3, "x", ""};  // number 0 or less: an empty entry
    drawOrderGrid(f.plant, f.mimic);
    EXPECT_EQ(gridRow(f.mimic, 1), (std::vector<std::string>{"0025", "25-18.0-120", "6.50", "0007", "", "A현장", ""}));
    EXPECT_EQ(gridRow(f.mimic, 2), std::vector<std::string>(kOrderGridCols));
    EXPECT_EQ(gridRow(f.mimic, 3), std::vector<std::string>(kOrderGridCols));
}

// The end of the head order with the link off: the next order moves to the
// head, not started, and is planned in its turn.
TEST(OrderQueue, ShiftMovesTheNextOrderUpAndItIsPlannedNext) {
    PlanningFixture f;
    f.addDesign(25, "3", {{11, 330}});
    f.addDesign(30, "2.5", {{11, 300}});
    f.plant.orders[1] = OrderEntry{25, "25-18.0-120", 6, 1, "A", "1"};
    f.plant.orders[2] = OrderEntry{30, "30-24.0-150", 5, 2, "B", "1"};
    f.plant.orders[3] = OrderEntry{25, "25-18.0-120", 1.5f, 3, "C", ""};

    // Order 30 was marked started but loses the mark on reaching the head. Order 3 moves to row 2,
    // and rows 3 and 4 are left empty.
    ShiftQueue(f.plant, f.mimic);

    EXPECT_EQ(f.plant.orders[1].SN, 30);
    EXPECT_EQ(f.plant.orders[1].Site, "B");
    EXPECT_EQ(f.plant.orders[1].Started, "");
    EXPECT_EQ(f.plant.orders[2].CarNo, 3);
    EXPECT_TRUE(f.plant.orders[3].empty());
    EXPECT_TRUE(f.plant.orders[4].empty());
    EXPECT_EQ(gridRow(f.mimic, 1)[0], "0030");
    EXPECT_EQ(gridRow(f.mimic, 2)[2], "1.50");
    EXPECT_EQ(gridRow(f.mimic, 3), std::vector<std::string>(kOrderGridCols));

    // Design 30 has capacity 2.5, so 5 m³ gives 2 batches of 2.5 m³; 300 kg/m³ × 2.5 is 750 kg.
    const PlanReport r = f.plan();
    EXPECT_EQ(r.batchCount, 2);
    EXPECT_FLOAT_EQ(f.plant.planned[1].SetKg[11], 750);

    // The first shift moves the 1.5 m³ order to the head; the second leaves the queue empty.
    ShiftQueue(f.plant, f.mimic);
    ShiftQueue(f.plant, f.mimic);
    EXPECT_TRUE(f.plant.orders[1].empty()) << "a queue shifted past its last order is empty";
}

// Unlike ShiftQueue, clearing does not move row 2 up. The head's volume and truck become 0 and its
// name eleven spaces.
TEST(OrderQueue, ClearingTheHeadLeavesTheRestForTheNextList) {
    PlanningFixture f;
    f.plant.orders[1] = OrderEntry{25, "25-18.0-120", 6, 1, "A", "1"};
    f.plant.orders[2] = OrderEntry{30, "30-24.0-150", 5, 2, "B", ""};
    drawOrderGrid(f.plant, f.mimic);

    clearHeadOrder(f.plant, f.mimic);

    EXPECT_TRUE(f.plant.orders[1].empty());
    EXPECT_EQ(f.plant.orders[1].M3, 0);
    EXPECT_EQ(f.plant.orders[1].CarNo, 0);
    EXPECT_EQ(f.plant.orders[1].Started, "");
    EXPECT_EQ(f.plant.orders[1].Na, std::string(11, ' '));
    EXPECT_EQ(gridRow(f.mimic, 1), std::vector<std::string>(kOrderGridCols));
    EXPECT_EQ(f.plant.orders[2].SN, 30);
    EXPECT_EQ(gridRow(f.mimic, 2)[0], "0030");
}

}  // namespace
}  // namespace kelmar
