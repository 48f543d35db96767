/*
 * Tests keypad entry on the mimic screen's four grids: moisture, times, gravel grading and sand
 * grading. The keys go through MimicFixture, which holds each key down for one scan pass and then
 * releases it. A digit opens a box over the focused cell, and the box commits on Enter or when it
 * is full. A commit writes the plant table, a fixed-width field of a setting text and the grid
 * cell, then moves the cursor. Parameterised suites cover accepted and refused values and the
 * focus moves; further tests cover the second grading copies, the ratio method, another screen in
 * front, clicks and replanning of the head order.
 */
#include "screens/mimic_entry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/format.h"
#include "designs/design_store.h"
#include "orders/order_queue.h"
#include "screens/mimic_fixture.h"

namespace kelmar {
namespace {

using testing::MimicFixture;

// Reads field index of the given width from a packed setting text. For example, after 12.3 is
// entered into gravel moisture 1, field 1 of text 19 is 012.3.
std::string field(const std::string& text, int index, int width) { return packedField(text, index, width); }

// Typing 1, 2, 3 into the moisture box: the point comes with the second digit
// and the third commits. The value reaches the table, both moisture texts and the
// grid, and the cursor moves down.
TEST(MimicEntryKeypad, MoistureBoxTypesTwelvePointThreeAndCommits) {
    MimicFixture f;
    f.model.load();
    f.model.entry().focusGrid(EntryGrid::Moisture, 1, 1);
    // After 1 then 2 the box shows 12. because the point is added with the second digit. The
    // previous value label shows the old cell,  0.0.
    f.keys("12");
    EXPECT_EQ(f.plant.FocusSlot, kSlotMoistureBox);
    EXPECT_TRUE(f.layout().moistureBox.visible);
    EXPECT_EQ(f.layout().moistureBox.text, "12.");
    EXPECT_EQ(f.main.previousValue.text, " 0.0");  // the cell being replaced

    // The third digit commits 12.3 without an Enter. It is written to GravelMoisture and
    // GravelMoistureUsed and into field 1 of text 19, and text 28 is kept equal to text 19.
    f.keys("3");
    EXPECT_FLOAT_EQ(f.plant.aggregates.GravelMoisture[1], 12.3f);
    EXPECT_FLOAT_EQ(f.plant.aggregates.GravelMoistureUsed[1], 12.3f);
    EXPECT_EQ(f.layout().moisture.grid.at(1, 1), "12.3");
    EXPECT_EQ(f.plant.settings.Texts[19], "012.3000.0000.0000.0000.0000.0000.0000.0000.0000.0");
    EXPECT_EQ(f.plant.settings.Texts[28], f.plant.settings.Texts[19]);
    EXPECT_FALSE(f.layout().moistureBox.visible);
    EXPECT_EQ(f.main.previousValue.text, "기존값");
    EXPECT_EQ(f.plant.FocusSlot, kSlotMoistureGrid);
    // The cursor moves down from row 1 to row 2.
    EXPECT_EQ(f.layout().moisture.cursorRow, 2);
}

// What each box accepts and refuses. A refused value changes neither the cell
// nor the tables nor the texts; the cursor moves on either way.
struct ValueCase {
    const char* name;
    EntryGrid grid;
    int row, col;
    std::string keys;
    bool accepted;
    std::function<double(const Plant&)> value;  // the table entry the box writes
    // These three fields locate the packed field. For example, sand moisture 1 is field 6 of text
    // 19 with width 5.
    int text, fieldNo, width;                    // where the value is packed
    std::string packed;                          // the packed field when accepted
    std::string cell;                            // the grid cell when accepted
};

class MimicEntryValues : public ::testing::TestWithParam<ValueCase> {};

// Maps the grid enum to its view in the layout. The return after the switch only runs for a value
// outside the four enumerators.
const EntryGridView& gridOf(const MimicLayout& l, EntryGrid g) {
    switch (g) {
        case EntryGrid::Moisture: return l.moisture;
        case EntryGrid::Times: return l.times;
        case EntryGrid::GravelGrading: return l.gravelGrading;
        case EntryGrid::SandGrading: return l.sandGrading;
    }
    return l.moisture;
}

TEST_P(MimicEntryValues, AcceptOrRefuse) {
    const ValueCase& c = GetParam();
    MimicFixture f;
    f.model.load();
    f.model.entry().focusGrid(c.grid, c.row, c.col);
    // The snapshot is taken before any key, so a refused case can demand exactly the earlier table
    // value, text and cell.
    const double before = c.value(f.plant);
    const std::string textBefore = f.plant.settings.Texts[c.text];
    const std::string cellBefore = gridOf(f.layout(), c.grid).grid.at(c.row, c.col);

    f.keys(c.keys);

    // Whether the value was taken or refused, every case must end with the box closed.
    EXPECT_FALSE(f.model.entry().boxOpen());
    if (c.accepted) {
        EXPECT_NEAR(c.value(f.plant), val(c.packed), 1e-4);
        EXPECT_EQ(field(f.plant.settings.Texts[c.text], c.fieldNo, c.width), c.packed);
        EXPECT_EQ(gridOf(f.layout(), c.grid).grid.at(c.row, c.col), c.cell);
    } else {
        EXPECT_EQ(c.value(f.plant), before);
        EXPECT_EQ(f.plant.settings.Texts[c.text], textBefore);
        EXPECT_EQ(gridOf(f.layout(), c.grid).grid.at(c.row, c.col), cellBefore);
    }
    const EntryGridView& g = gridOf(f.layout(), c.grid);
    // The cursor has to leave the cell even after a refusal.
    EXPECT_NE(std::make_pair(g.cursorRow, g.cursorCol), std::make_pair(c.row, c.col)) << "the cursor moves on";
}

double gravelMoisture1(const Plant& p) { return p.aggregates.GravelMoisture[1]; }
double sandMoisture1(const Plant& p) { return p.aggregates.SandMoisture[1]; }

// Moisture is limited to 20.9: 209 commits at three digits as 20.9, while 21 is refused. Zero is
// taken and shown as  0.0. In 5<E the erase empties the box, and Enter on an empty box is refused.
// Grading takes 19.9 and refuses 20, using four-character fields. Time row r writes Limits[r + 1]:
// 0 is refused, 45 is taken, and 999 commits at three digits, right-aligned in five characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, MimicEntryValues,
    ::testing::Values(
        ValueCase{"Moisture20point9Accepted", EntryGrid::Moisture, 3, 1, "209", true, sandMoisture1, 19, 6, 5,
                  "020.9", "20.9"},
        ValueCase{"Moisture21Refused", EntryGrid::Moisture, 3, 1, "21E", false, sandMoisture1, 19, 6, 5, "", ""},
        ValueCase{"MoistureZeroAccepted", EntryGrid::Moisture, 1, 1, "0E", true, gravelMoisture1, 19, 1, 5, "000.0",
                  " 0.0"},
        ValueCase{"MoistureEmptyRefused", EntryGrid::Moisture, 1, 1, "5<E", false, gravelMoisture1, 19, 1, 5, "", ""},
        ValueCase{"Grading19point9Accepted", EntryGrid::GravelGrading, 1, 2, "199", true,
                  [](const Plant& p) { return p.aggregates.GravelGrading[1][2]; }, 20, 2, 4, "19.9", "19.9"},
        ValueCase{"Grading20Refused", EntryGrid::GravelGrading, 1, 2, "20E", false,
                  [](const Plant& p) { return p.aggregates.GravelGrading[1][2]; }, 20, 2, 4, "", ""},
        ValueCase{"SandGradingRowTwo", EntryGrid::SandGrading, 2, 1, "5.5", true,
                  [](const Plant& p) { return p.aggregates.SandGrading[2][1]; }, 21, 6, 4, "05.5", " 5.5"},
        ValueCase{"TimeZeroRefused", EntryGrid::Times, 1, 0, "0E", false,
                  [](const Plant& p) { return double(p.settings.Limits[2]); }, 11, 2, 5, "", ""},
        ValueCase{"Time45SetsMixingTime", EntryGrid::Times, 2, 0, "45E", true,
                  [](const Plant& p) { return double(p.settings.Limits[3]); }, 11, 3, 5, "   45", " 45"},
        ValueCase{"TimeCommitsAtThreeDigits", EntryGrid::Times, 1, 0, "999", true,
                  [](const Plant& p) { return double(p.settings.Limits[2]); }, 11, 2, 5, "  999", "999"}),
    [](const auto& info) { return std::string(info.param.name); });

// The second copies always follow the first: texts 29 and 30 equal 20 and 21.
TEST(MimicEntryKeypad, GradingSecondCopiesFollowTheFirst) {
    // Row 2, column 1 of the gravel grading is field 6 of text 20, since each row spans five
    // fields, and text 20 stays 100 characters long.
    MimicFixture f;
    f.model.load();
    f.model.entry().focusGrid(EntryGrid::GravelGrading, 2, 1);
    f.keys("7.5");
    EXPECT_FLOAT_EQ(f.plant.aggregates.GravelGradingCopy[2][1], 7.5f);
    EXPECT_EQ(f.plant.settings.Texts[29], f.plant.settings.Texts[20]);
    EXPECT_EQ(field(f.plant.settings.Texts[20], 6, 4), "07.5");
    EXPECT_EQ(f.plant.settings.Texts[20].size(), 100u);
}

// With the ratio method a grading entry keeps a single share in column 1.
TEST(MimicEntryKeypad, RatioMethodClearsTheRow) {
    MimicFixture f;
    f.model.load();
    f.plant.aggregates.SandGrading[1][1] = 3;
    f.plant.aggregates.SandGrading[1][2] = 4;
    // Options[76] = 1 selects the ratio method. The 6.6 typed into column 2 ends up in column 1,
    // and column 2 is cleared to 0.
    f.plant.settings.Options[76] = 1;
    f.model.entry().focusGrid(EntryGrid::SandGrading, 1, 2);
    f.keys("6.6");
    EXPECT_FLOAT_EQ(f.plant.aggregates.SandGrading[1][1], 6.6f);
    EXPECT_FLOAT_EQ(f.plant.aggregates.SandGrading[1][2], 0);
    EXPECT_EQ(f.layout().sandGrading.grid.at(1, 1), " 6.6");
    EXPECT_EQ(f.layout().sandGrading.grid.at(1, 2), " 0.0");
}

// Where the focus goes: one row per case, the grid and cursor before, the keys,
// and the focus slot and cursor after.
struct MoveCase {
    const char* name;
    EntryGrid grid;
    int row, col;
    std::string keys;
    // A slot of 0 means the focus has left all four entry grids.
    int slot;  // FocusSlot afterwards
    int row2, col2;  // cursor of the grid that has the focus (unchecked when the slot is 0)
};

class MimicEntryMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MimicEntryMoves, FocusAndCursor) {
    const MoveCase& c = GetParam();
    MimicFixture f;
    f.model.load();
    f.model.entry().focusGrid(c.grid, c.row, c.col);
    f.keys(c.keys);
    ASSERT_EQ(f.plant.FocusSlot, c.slot);
    if (c.slot == 0) return;
    const MimicLayout& l = f.layout();
    // The grid is chosen by slot, where the grid slot and the box slot both select the same grid.
    const EntryGridView& g = c.slot == kSlotMoistureGrid || c.slot == kSlotMoistureBox ? l.moisture
                             : c.slot == kSlotTimeGrid || c.slot == kSlotTimeBox   ? l.times
                             : c.slot == kSlotGravelGrid || c.slot == kSlotGravelBox ? l.gravelGrading
                                                                                     : l.sandGrading;
    EXPECT_EQ(g.cursorRow, c.row2);
    EXPECT_EQ(g.cursorCol, c.col2);
}

// Moisture moves down a row on Down or Enter, ignores Left and Right, and leaves from row 4 or
// upward from row 1. Cursor keys do nothing while a box is open. Times go up on Right and never
// reach row 5. Gravel has two columns: Enter wraps to the next row, and Right or Enter from the
// last cell crosses into sand. Sand keeps Right inside the grid, and a commit on its last cell
// leaves.
INSTANTIATE_TEST_SUITE_P(
    Cases, MimicEntryMoves,
    ::testing::Values(
        MoveCase{"MoistureDownAndEnter", EntryGrid::Moisture, 1, 1, "DE", kSlotMoistureGrid, 3, 1},
        MoveCase{"MoistureLastRowLeaves", EntryGrid::Moisture, 4, 1, "E", 0, 0, 0},
        MoveCase{"MoistureUpFromFirstLeaves", EntryGrid::Moisture, 1, 1, "U", 0, 0, 0},
        MoveCase{"MoistureCommitOnLastRowLeaves", EntryGrid::Moisture, 4, 1, "553", 0, 0, 0},
        MoveCase{"MoistureIgnoresSideKeys", EntryGrid::Moisture, 2, 1, "RL", kSlotMoistureGrid, 2, 1},
        MoveCase{"CursorStaysWhileBoxOpen", EntryGrid::Moisture, 2, 1, "1DU", kSlotMoistureBox, 2, 1},
        MoveCase{"TimeRightStepsUp", EntryGrid::Times, 3, 0, "R", kSlotTimeGrid, 2, 0},
        MoveCase{"TimeRightFromFirstLeaves", EntryGrid::Times, 1, 0, "R", 0, 0, 0},
        MoveCase{"TimeNeverDownOntoRowFive", EntryGrid::Times, 4, 0, "D", 0, 0, 0},
        MoveCase{"TimeCommitOnRowFourLeaves", EntryGrid::Times, 4, 0, "5E", 0, 0, 0},
        MoveCase{"GravelRightIntoSand", EntryGrid::GravelGrading, 2, 2, "R", kSlotSandGrid, 2, 1},
        MoveCase{"GravelEnterWraps", EntryGrid::GravelGrading, 1, 2, "E", kSlotGravelGrid, 2, 1},
        MoveCase{"GravelLastCellToSand", EntryGrid::GravelGrading, 2, 2, "E", kSlotSandGrid, 1, 1},
        MoveCase{"GravelCursorKeysStayInside", EntryGrid::GravelGrading, 1, 1, "LUDD", kSlotGravelGrid, 2, 1},
        MoveCase{"SandRightStaysInside", EntryGrid::SandGrading, 1, 2, "R", kSlotSandGrid, 1, 2},
        MoveCase{"SandCommitOnLastCellLeaves", EntryGrid::SandGrading, 2, 2, "112", 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MimicEntryKeypad, OtherScreenInFrontTakesNoKeys) {
    MimicFixture f;
    f.model.load();
    f.model.entry().focusGrid(EntryGrid::Moisture, 1, 1);
    // With screen 3 in front, the keypad pass reports the key as not taken, no box opens, the
    // click is refused and FocusSlot keeps the moisture grid.
    f.plant.ScreenNo = 3;
    f.keys("1");
    EXPECT_FALSE(f.taken.back());
    EXPECT_FALSE(f.model.entry().boxOpen());
    EXPECT_FALSE(f.model.entry().clickCell(EntryGrid::Times, 2, 0));
    EXPECT_EQ(f.plant.FocusSlot, kSlotMoistureGrid);
}

TEST(MimicEntryClicks, ClickGivesTheGridTheFocusAndTheKeyboardTypesAlike) {
    MimicFixture f;
    f.model.load();
    ASSERT_TRUE(f.model.entry().clickCell(EntryGrid::Times, 3, 0));
    EXPECT_EQ(f.plant.FocusSlot, kSlotTimeGrid);
    EXPECT_EQ(f.layout().times.cursorRow, 3);
    MimicEntry& e = f.model.entry();
    e.press(EntryKey::Digit, 7);
    EXPECT_TRUE(f.layout().timeBox.visible);
    // The box lies over the cell, 15 twips up and left, on a grid whose first row is hidden.
    EXPECT_EQ(f.layout().timeBox.rect, (RectTwips{-15, 2 * 450 - 15, 915 + 15, 450 + 15}));
    e.press(EntryKey::Enter);
    // Time row 3 writes Limits[4], and the cursor moves on to row 4.
    EXPECT_FLOAT_EQ(f.plant.settings.Limits[4], 7);
    EXPECT_EQ(f.layout().times.cursorRow, 4);
}

// A head order that is ready and not started is planned again with the new
// moisture; a started one, or one not ready, keeps its set points.
class MimicEntryReplan : public ::testing::Test {
protected:
    void SetUp() override {
        f.model.load();
        Plant& p = f.plant;
        // Quantities for bins 1 and 16 are set only to build the design row. They are then
        // cleared, so the design table row is the only source of the quantities.
        p.bins[1].DesignQty = 1000;
        p.bins[16].DesignQty = 150;
        p.designTable.push_back(DesignRow{"25", "1", "25-18.0-120", "40", "0", "3", buildDesignQuantities(p)});
        for (int b = 1; b <= kBinCount; ++b) p.bins[b].DesignQty = 0;
        p.orders[1] = OrderEntry{25, "25-18.0-120", 1.0f, 12, "A현장", ""};
        drawOrderRow(p, f.mimic, 1);
        PlanningContext ctx{p, f.mimic, f.clock, nullptr};
        // Planned at zero moisture, bin 1 gets exactly its design quantity of 1000 kg.
        ASSERT_EQ(OrderSet(ctx).outcome, PlanOutcome::Planned);
        ASSERT_FLOAT_EQ(p.planned[1].SetKg[1], 1000);
        p.panel.Lamp[2][1] = 1;  // ready to weigh
    }
    void enterG1Moisture4() {
        f.model.entry().focusGrid(EntryGrid::Moisture, 1, 1);
        f.keys("4E");
    }
    MimicFixture f;
};

TEST_F(MimicEntryReplan, ReadyOrderIsPlannedAgain) {
    enterG1Moisture4();
    // 4 % gravel moisture raises the bin 1 set point from 1000 kg to 1000 × 1.04 = 1040 kg.
    // lampRows records the panel lamp writes.
    EXPECT_FLOAT_EQ(f.plant.planned[1].SetKg[1], 1040);
    EXPECT_EQ(f.plant.panel.Lamp[1][3], 0);  // the planning lamp went out again
    EXPECT_FALSE(f.lampRows.empty());
}

TEST_F(MimicEntryReplan, StartedOrderKeepsItsSetPoints) {
    // Once the order is marked started, the moisture is still stored, but its set points are left
    // unchanged.
    f.plant.orders[1].Started = "1";
    enterG1Moisture4();
    EXPECT_FLOAT_EQ(f.plant.aggregates.GravelMoisture[1], 4);
    EXPECT_FLOAT_EQ(f.plant.planned[1].SetKg[1], 1000);
}

TEST_F(MimicEntryReplan, OrderNotReadyKeepsItsSetPoints) {
    // With the ready lamp off, the order is not planned again.
    f.plant.panel.Lamp[2][1] = 0;
    enterG1Moisture4();
    EXPECT_FLOAT_EQ(f.plant.planned[1].SetKg[1], 1000);
}

}  // namespace
}  // namespace kelmar
