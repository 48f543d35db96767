// The mix design screen on the planning plant (gravel, sand, cement, water and
// admixture scales) over a real "MzBhp.Mdb" in a scratch folder: field rules,
// loading, saving with and without an existing code, the full-scale rule of the
// quantities, deleting, and the list's series filter.
#include "screens/design_editor_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/format.h"
#include "designs/design_store.h"
#include "orders/planning_fixture.h"
#include "screens/dialogs/yes_no_dialog.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

using test::ScratchDataFolder;
using test::tableRows;

// Points the planning fixture's plant at a scratch folder, so the design database the editor reads
// and writes starts empty in each test.
class DesignEditor : public ::testing::Test {
protected:
    DesignEditor() {
        fx.plant.DataPath = folder.path().string() + "/";
        fx.plant.ScreenNo = 1;
    }

    /// Stores a design through the store, as an earlier session of the editor did.
    void stored(int code, const std::string& name, const std::map<int, double>& perM3, double capa = 3,
                const std::string& season = "") {
        // Every stored design gets 40 s mixing and water split 1; later checks rely on these, for
        // example MTm 40 after an overwrite is declined.
        DesignFields d;
        d.code = code;
        d.name = name;
        d.mixSeconds = 40;
        d.waterSplit = 1;
        d.capacity = capa;
        d.seasonCode = season;
        d.quantities = fx.packQuantities(perM3);
        // mfBRead is asserted after the save, so the plant's in-memory design table is reloaded
        // before the editor looks codes up.
        ASSERT_TRUE(saveDesign(fx.plant, fx.clock.now(), d).ok());
        ASSERT_TRUE(mfBRead(fx.plant).ok());
    }

    /// Keys as the operator types them: digits, '.', 'E' Enter, '<' erase, 'R' right,
    /// 'L' left, 'D' down, 'U' up, 'X' Esc.
    void type(const std::string& keys) {
        // Any other character is ignored, so key strings can be split and concatenated freely, as
        // in "950E" "E".
        for (char c : keys) {
            if (c >= '0' && c <= '9') editor.press(EntryKey::Digit, c - '0');
            else if (c == '.') editor.press(EntryKey::Point);
            else if (c == 'E') editor.press(EntryKey::Enter);
            else if (c == '<') editor.press(EntryKey::Erase);
            else if (c == 'R') editor.press(EntryKey::Right);
            else if (c == 'L') editor.press(EntryKey::Left);
            else if (c == 'D') editor.press(EntryKey::Down);
            else if (c == 'U') editor.press(EntryKey::Up);
            else if (c == 'X') editor.escape();
        }
    }

    // Rows of table "B" are read straight from the database file, apart from the editor's own
    // list.
    std::vector<DbRow> rows() { return tableRows(designDatabasePath(fx.plant), designSchema(), "B"); }
    const std::string& field(int f) const { return editor.view().fields[static_cast<std::size_t>(f)]; }
    // Slots are 1-based as on the screen: slot 1 (G1) is index 0.
    const std::string& quantity(int slot) const { return editor.view().quantities[static_cast<std::size_t>(slot - 1)]; }

    // Declared in construction order: the folder exists before the fixture's plant is pointed at
    // it. The editor holds references to the plant, clock, main view and focus, so it comes last.
    ScratchDataFolder folder;
    testing::PlanningFixture fx;
    MainScreenView main;
    FocusRequest focus;
    DesignEditorModel editor{fx.plant, fx.clock, main, focus};
};

TEST_F(DesignEditor, EachFieldTakesWhatItsRuleAllowsAndKeepsItsTextOtherwise) {
    struct Case {
        int field;
        std::string keys;  // typed with the cursor on the field
        std::string shown;
    };
    // Each case starts from the new code 0026 and types into one field. Strength keeps a typed
    // point ("9.E" → "09.0") or right-aligns a whole number in four. Capacity takes 1 and 3.5 but
    // refuses 3.6 and 0.5, keeping 3.00. Water split takes only 0 or 1.
    const std::vector<Case> cases{
        {kFieldSize, "25", "25"},
        {kFieldStrength, "18.0", "18.0"},    // with a point: "00.0"
        {kFieldStrength, "24E", "  24"},     // without: "0", right-aligned in four
        {kFieldStrength, "9.E", "09.0"},
        {kFieldSlump, "120", "120"},
        {kFieldSlump, "80E", "80 "},         // left-aligned in three
        {kFieldMixTime, "999", "999"},
        {kFieldMixTime, "45E", "45"},
        {kFieldCapacity, "35E", "3.50"},     // the first digit brings its point
        {kFieldCapacity, "36E", "3.00"},     // 3.6 is refused
        {kFieldCapacity, "05E", "3.00"},     // 0.5 is refused
        {kFieldCapacity, "1E", "1.00"},
        {kFieldCapacity, "2.5E", "2.50"},    // a second point is not taken
        {kFieldWaterSplit, "0", "0"},
        {kFieldWaterSplit, "7", "1"},        // only 0 and 1
        {kFieldSeason, "4", "4"},
    };
    for (const Case& c : cases) {
        editor.open();
        type("26");
        type("E");  // a new code with four characters committed by Enter: "0026"
        ASSERT_EQ(field(kFieldCode), "0026");
        editor.clickField(c.field);
        type(c.keys);
        EXPECT_EQ(field(c.field), c.shown) << "field " << c.field << " keys " << c.keys;
        editor.close();
    }
}

// Four digits of a stored code load it without Enter and move the cursor to the size; AD1 shows
// two decimals. A code that is not stored resets every field to its default and every quantity to
// 0.
TEST_F(DesignEditor, ACodeThatExistsLoadsTheDesignAndANewCodeResetsTheFields) {
    stored(25, "25-18.0-120", {{1, 1000}, {6, 800}, {11, 320}, {16, 170}, {21, 2.45}}, 2.5);
    editor.open();
    type("0025");
    EXPECT_EQ(field(kFieldCode), "0025");
    EXPECT_EQ(field(kFieldSize), "25");
    EXPECT_EQ(field(kFieldStrength), "18.0");
    EXPECT_EQ(field(kFieldSlump), "120");
    EXPECT_EQ(field(kFieldMixTime), "40");
    EXPECT_EQ(field(kFieldCapacity), "2.50");
    EXPECT_EQ(quantity(1), " 1000");  // G1
    EXPECT_EQ(quantity(10), " 2.45");  // AD1 on two decimals
    EXPECT_EQ(editor.view().field, kFieldSize);

    editor.clickField(kFieldCode);
    type("0026");
    const std::vector<std::string> defaults{"0026", "00", "000", "000", "0", "1", "3.00", ""};
    for (int f = 0; f < kDesignFieldCount; ++f) EXPECT_EQ(field(f), defaults[static_cast<std::size_t>(f)]) << f;
    for (int k = 1; k <= fx.plant.MaterialCount; ++k) EXPECT_EQ(val(quantity(k)), 0) << k;
}

TEST_F(DesignEditor, ANameNotMadeByTheEditorLoadsWithoutBreakingTheFields) {
    // Names outside the size-strength-slump form must not spill into the fields, so only the code
    // and a bounded size are checked. The well-formed name then splits on '-', and strength "24 "
    // shows as "24".
    for (const std::string name : {"25-24 -150", "", "25", "abc-def", "30-27.0-180-extra", "-"}) {
        fx.plant.designTable = {DesignRow{"7", "0", name, "30", "0", "3", std::string(175, '0')}};
        editor.open();
        type("0007");
        EXPECT_EQ(field(kFieldCode), "0007") << name;
        EXPECT_LE(field(kFieldSize).size(), 11u) << name;
        editor.close();
    }
    fx.plant.designTable = {DesignRow{"7", "0", "25-24 -150", "30", "0", "3", std::string(175, '0')}};
    editor.open();
    type("0007");
    EXPECT_EQ(field(kFieldSize), "25");
    EXPECT_EQ(field(kFieldStrength), "24");
    EXPECT_EQ(field(kFieldSlump), "150");
}

TEST_F(DesignEditor, SavingANewDesignStoresItReloadsTheListAndResetsTheInputRow) {
    editor.open();
    type("0031");
    // 0031 has four digits, so it commits and moves on by itself. "25", "18.0" and "120" are typed
    // with no Enter, mixing time needs one, and the water split digit moves the cursor into the
    // quantities.
    type("25" "18.0" "120" "60E" "0");  // size, strength, slump, mixing time, water split: to the quantities
    ASSERT_TRUE(editor.view().inQuantities);
    // G1 G2 S1 S2 C1 C2 W1 W2 W3 AD1 AD2: the capacity stays 3.00.
    type("950E" "E" "820E" "E" "310E" "E" "165E" "EE" "2.45E" "E");
    ASSERT_EQ(editor.view().quantityRow, kDesignSaveRow);
    // Enter on the save row stores the design. The packed SoJa fields at 1, 6, 11, 16 and 21 then
    // hold the typed G1, S1, C1, W1 and AD1.
    type("E");

    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].real("SN"), 31);
    EXPECT_EQ(stored[0].text("Na"), "25-18.0-120");
    EXPECT_EQ(stored[0].real("MTm"), 60);
    EXPECT_EQ(stored[0].real("Wr"), 0);
    EXPECT_EQ(stored[0].real("Capa"), 3);
    const std::string soja = stored[0].text("SoJa");
    EXPECT_EQ(packedValue(soja, 1, 5), 950);
    EXPECT_EQ(packedValue(soja, 6, 5), 820);
    EXPECT_EQ(packedValue(soja, 11, 5), 310);
    EXPECT_EQ(packedValue(soja, 16, 5), 165);
    EXPECT_EQ(packedValue(soja, 21, 5), 2.45);
    EXPECT_EQ(stored[0].text("Tm"), "20261212" + formatDate(fx.clock.now(), "hhmmss"));

    // There are two list rows, the header and the one stored design. The input row is reset to
    // code 0000 with the cursor back on the code.
    ASSERT_EQ(editor.view().list.rows, 2);
    EXPECT_EQ(editor.view().list.at(1, 0), "0031");
    EXPECT_EQ(field(kFieldCode), "0000");
    EXPECT_EQ(editor.view().field, kFieldCode);
    EXPECT_FALSE(editor.view().inQuantities);
}

TEST_F(DesignEditor, WhatIsNeverSavedLeavesTableBAsItWas) {
    stored(40, "25-18.0-120", {{11, 300}});
    // No cement: not a design.
    editor.open();
    // Seven Enters pass the fields to the quantities, where only G1 gets 900; with no cement the
    // save click stores nothing.
    type("0041" "E" "E" "E" "E" "E" "E" "E");
    type("900E");
    editor.clickQuantity(kDesignSaveRow);
    // Code 0: the cursor goes back to the code.
    editor.clickField(kFieldCode);
    // Code 0000 is refused at save without a question, and the cursor returns to the code field.
    type("0000");
    editor.clickQuantity(kDesignSaveRow);
    EXPECT_EQ(editor.view().field, kFieldCode);
    EXPECT_FALSE(editor.view().question.open);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].real("SN"), 40);
}

TEST_F(DesignEditor, SavingOverAStoredCodeAsksAndNoKeepsTheStoredDesign) {
    stored(25, "25-18.0-120", {{1, 1000}, {11, 320}});
    // The same stored design is answered no first, then yes. No leaves both the database row and
    // the plant's table at mixing 40 and C1 320; yes writes 90 and 350 to both.
    for (const bool yes : {false, true}) {
        editor.open();
        type("0025");
        editor.clickField(kFieldMixTime);
        type("90");
        type("E");
        editor.clickQuantity(5);  // C1
        type("350");
        type("E");
        editor.clickQuantity(kDesignSaveRow);
        ASSERT_TRUE(editor.view().question.open);
        EXPECT_NE(editor.view().question.caption.find("[0025]"), std::string::npos);
        editor.answer(yes);
        const auto stored = rows();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].real("MTm"), yes ? 90 : 40) << yes;
        EXPECT_EQ(packedValue(stored[0].text("SoJa"), 11, 5), yes ? 350 : 320) << yes;
        EXPECT_EQ(packedValue(fx.plant.designTable[0].SoJa, 11, 5), yes ? 350 : 320) << yes;
        editor.close();
    }
}

// A quantity is taken only when quantity × capacity is below the scale's full scale: 999 × 3 =
// 2997 is below 3000 and is taken, while 1000 × 3 = 3000 is not and shows 0.
TEST_F(DesignEditor, AQuantityIsTakenOnlyWhenAFullBatchFitsOnItsScale) {
    fx.plant.scales[1].FuSc = 3000;  // gravel
    struct Case {
        std::string keys;
        std::string shown;
    };
    // Capacity 3.00: 1000 × 3 is not below 3000.
    for (const Case& c : std::vector<Case>{{"1000", "    0"}, {"999", "  999"}, {"0", "    0"}}) {
        editor.open();
        type("0050" "EEEEEE");  // size .. capacity: on to the first slot
        ASSERT_EQ(editor.view().quantityRow, 1);
        type(c.keys);
        // Four digits fill the five-character slot by themselves; shorter entries need Enter.
        if (c.keys.size() < 4) type("E");
        EXPECT_EQ(quantity(1), c.shown) << c.keys;
        EXPECT_EQ(editor.view().quantityRow, 2) << "taken or not, the cursor moves on";
        editor.close();
    }
}

TEST_F(DesignEditor, ADesignAQueuedOrderUsesIsNotDeleted) {
    stored(25, "25-18.0-120", {{11, 320}});
    stored(26, "25-21.0-150", {{11, 330}});
    // Order row 2 queues design 25, so neither deleting it nor deleting all may remove it; design
    // 26 is unused and can go.
    fx.plant.orders[2] = OrderEntry{25, "25-18.0-120", 6, 12, "", ""};
    editor.open();
    type("0025");
    editor.deleteDesign();
    EXPECT_NE(editor.view().message.find("[0025]"), std::string::npos);
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_GT(findDesignRow(fx.plant, 25), 0);

    editor.deleteAll();
    ASSERT_TRUE(editor.view().question.open);
    EXPECT_EQ(editor.view().question.caption, kDeleteAllQuestion);
    editor.answer(true);
    EXPECT_EQ(rows().size(), 2u) << "delete all would take the queued order's design";

    editor.clickField(kFieldCode);
    type("0026");
    editor.deleteDesign();
    EXPECT_TRUE(editor.view().message.empty());
    ASSERT_EQ(rows().size(), 1u);
    // findDesignRow gives 0 for a code no longer in the plant's table.
    EXPECT_EQ(findDesignRow(fx.plant, 26), 0);

    // With the order cleared, no to delete-all keeps the row, and yes empties table B, leaving the
    // list with its header row only.
    fx.plant.orders[2] = OrderEntry{};
    editor.deleteAll();
    editor.answer(false);
    EXPECT_EQ(rows().size(), 1u);
    editor.deleteAll();
    editor.answer(true);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(editor.view().list.rows, 1);
}

// The screen asks in the shared yes/no dialog (screen 15); after "아니오" to the
// overwrite the cursor is on the code field and the keys work again.
TEST_F(DesignEditor, InTheSharedYesNoDialogNoPutsTheCursorBackOnTheCode) {
    stored(25, "25-18.0-120", {{1, 1000}, {11, 320}});
    YesNoDialog yesNo{fx.plant};
    // The editor's questions go to the shared yes/no dialog, which takes over the screen number
    // and hands back the design screen when answered.
    editor.setAsker([&](const std::string& caption, std::function<void(bool)> answered) {
        yesNo.open(caption, kDesignScreenNo, std::move(answered));
    });
    editor.open();
    type("0025");
    editor.clickQuantity(kDesignSaveRow);
    ASSERT_TRUE(yesNo.isOpen());
    EXPECT_EQ(fx.plant.ScreenNo, kYesNoDialogScreen);
    EXPECT_NE(yesNo.view().caption.find("[0025]"), std::string::npos);
    // After no, the design screen has focus back on its input and the cursor on the code, so
    // typing 0030 lands there and moves on to the size.
    yesNo.no();
    EXPECT_EQ(fx.plant.ScreenNo, kDesignScreenNo);
    EXPECT_EQ(fx.plant.FocusSlot, kSlotDesignInput);
    EXPECT_FALSE(editor.view().inQuantities);
    EXPECT_EQ(editor.view().field, kFieldCode);
    type("0030");
    EXPECT_EQ(field(kFieldCode), "0030") << "the digits reach the code field";
    EXPECT_EQ(editor.view().field, kFieldSize);

    // Yes stores, and the cursor is on the code again for the next design.
    editor.clickField(kFieldCode);
    type("0025");
    editor.clickQuantity(kDesignSaveRow);
    yesNo.yes();
    EXPECT_EQ(fx.plant.ScreenNo, kDesignScreenNo);
    EXPECT_EQ(fx.plant.FocusSlot, kSlotDesignInput);
    EXPECT_EQ(editor.view().field, kFieldCode);
}

// A stored season code comes back whichever way the design is loaded, so saving it
// again keeps it.
TEST_F(DesignEditor, TheSeasonLoadsByCodeAndByPickAndASaveAgainKeepsIt) {
    // Design 25 carries season "4" and design 30 none. Both ways of loading, typing the code and
    // picking list row 1, must show the season, and after a yes to overwrite column Sp1 still
    // holds 4.
    stored(25, "25-18.0-120", {{1, 1000}, {11, 320}}, 3, "4");
    stored(30, "19-24.0-150", {{11, 300}});
    for (const bool byCode : {true, false}) {
        editor.open();
        if (byCode) {
            type("0025");
        } else {
            editor.pickListRow(1);
        }
        EXPECT_EQ(field(kFieldSeason), "4") << byCode;
        editor.close();
    }
    editor.open();
    type("0030");
    EXPECT_EQ(field(kFieldSeason), "") << "a design without a season shows none";
    editor.clickField(kFieldCode);
    type("0025");
    editor.clickQuantity(kDesignSaveRow);
    editor.answer(true);
    for (const DbRow& row : rows()) {
        if (row.real("SN") == 25) EXPECT_EQ(row.integer("Sp1"), 4);
    }
}

TEST_F(DesignEditor, WithAYesNoDialogTheQuestionsGoThereAndItsAnswerActs) {
    stored(25, "25-18.0-120", {{11, 320}});
    std::string asked;
    std::function<void(bool)> answer;
    // The asker only records the caption and keeps the callback; nothing is decided until the test
    // calls answer.
    editor.setAsker([&](const std::string& caption, std::function<void(bool)> answered) {
        asked = caption;
        answer = std::move(answered);
    });
    editor.open();
    type("0025");
    editor.clickQuantity(kDesignSaveRow);
    EXPECT_NE(asked.find("[0025]"), std::string::npos);
    EXPECT_FALSE(editor.view().question.open) << "the dialog asks, not the screen";
    // answer(false) declines the overwrite. deleteAll then replaces the callback, and the row
    // stays until answer(true).
    answer(false);
    editor.deleteAll();
    EXPECT_EQ(asked, kDeleteAllQuestion);
    ASSERT_EQ(rows().size(), 1u);
    answer(true);
    EXPECT_TRUE(rows().empty());
}

TEST_F(DesignEditor, TheSeriesFilterComparesTheFrontOrBackTwoDigits) {
    struct Case {
        int designs;  // codes 1.. designs, then 2500 and 1225
        int series;
        bool back;
        std::vector<int> listed;
    };
    // Codes are read as four digits. Front compares the first two (2500 → 25, 1225 → 12, 100 → 01)
    // and back the last two (100 and 2500 → 00, 25 and 1225 → 25). Series −1 picks item 0, the
    // whole list.
    const std::vector<Case> cases{
        {0, -1, false, {}},
        {0, 25, false, {2500}},
        {99, 0, false, {}},  // codes 1..99 plus the two below
        {100, 1, false, {100}},
        {100, 0, true, {100, 2500}},
        {99, 25, false, {2500}},
        {99, 25, true, {25, 1225}},
        {100, 99, true, {99}},
    };
    for (const Case& c : cases) {
        fx.plant.designTable.clear();
        for (int code = 1; code <= c.designs; ++code) {
            fx.plant.designTable.push_back(DesignRow{std::to_string(code), "0", "", "0", "0", "3", ""});
        }
        fx.plant.designTable.push_back(DesignRow{"1225", "0", "", "0", "0", "3", ""});
        fx.plant.designTable.push_back(DesignRow{"2500", "0", "", "0", "0", "3", ""});
        editor.open();
        // The toggle is pressed only when the side on screen differs from the case's.
        if (c.back != editor.view().filter.back) editor.toggleFilterSide();
        // Item 0 of the filter list is " 전   체" and item n + 1 is series n, hence the + 1 and the
        // 101 items in all.
        editor.chooseSeries(c.series + 1);
        std::vector<int> listed = editor.view().listCodes;
        // For front 00 the expected list would be codes 1..99, so only its length is checked.
        if (c.series == 0 && !c.back) {
            // Codes 1..99 all have the front digits 00.
            EXPECT_EQ(static_cast<int>(listed.size()), std::min(c.designs, 99)) << c.designs;
        } else if (c.series >= 0) {
            EXPECT_EQ(listed, c.listed) << c.designs << " series " << c.series << (c.back ? " back" : " front");
        } else {
            EXPECT_EQ(static_cast<int>(listed.size()), c.designs + 2);
        }
        // The list grid has one header row more than the listed codes.
        EXPECT_EQ(editor.view().list.rows, static_cast<int>(listed.size()) + 1);
        EXPECT_EQ(editor.view().filterCaption, c.back ? "뒤" : "앞");
        editor.close();
    }
    EXPECT_EQ(editor.view().filterItems.size(), 101u);
    EXPECT_EQ(editor.view().filterItems[0], " 전   체");
    EXPECT_EQ(editor.view().filterItems[26], " 25 번대");
}

// Row 2 of the list is design 30, since row 1 is 25. Picking it fills the whole input row, with G1
// right-aligned in five, and puts the cursor on the size. Column 4 of the list shows the capacity.
TEST_F(DesignEditor, APickedListRowFillsTheInputRowAndTheCursorGoesToTheSize) {
    stored(25, "25-18.0-120", {{1, 1000}, {11, 320}});
    stored(30, "19-24.0-150", {{1, 900}, {11, 300}});
    editor.open();
    editor.pickListRow(2);
    EXPECT_EQ(field(kFieldCode), "0030");
    EXPECT_EQ(field(kFieldStrength), "24.0");
    EXPECT_EQ(field(kFieldSeason), "");
    EXPECT_EQ(quantity(1), "  900");
    EXPECT_EQ(editor.view().field, kFieldSize);
    EXPECT_EQ(editor.view().list.at(2, 4), "3.00");
}

}  // namespace
}  // namespace kelmar
