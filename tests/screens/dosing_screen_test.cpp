// The dosing settings screen driven by the panel keypad: what each entry leaves in
// the plant tables, what reaches the files when the screen closes, and the sheet.
#include "screens/dosing_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "config/dosing_store.h"
#include "platform/mzslpm_schema.h"
#include "config/settings_block.h"
#include "core/composition.h"
#include "platform/database.h"
#include "screens/settings_keys.h"
#include "support/golden.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

using testing::pressKey;
using testing::typeKeys;

/// Four scales: gravel G1, G2 and sand S1 on 3000 kg scales, water W1 on a 500 kg
/// scale with one decimal.
void buildPlant(Plant& plant, const std::string& dataPath) {
    // Scale 1 carries bins 1 and 2, scale 2 bin 6, scale 3 bin 11 and scale 4 bin 16, so the bin
    // grid's five material columns map to bins 1, 2, 6, 11 and 16 and the reread checks below
    // index those bins.
    plant.DataPath = dataPath;
    plant.WorkDate = "20261213";
    plant.ScaleCount = 4;
    const struct {
        int soJa;
        float fuSc;
        int pnt;
    } scales[] = {{1, 3000, 0}, {2, 3000, 0}, {3, 1000, 0}, {4, 500, 1}};
    for (int s = 1; s <= 4; ++s) {
        plant.scales[s].SoJa = scales[s - 1].soJa;
        plant.scales[s].FuSc = scales[s - 1].fuSc;
        plant.scales[s].Pnt = scales[s - 1].pnt;
    }
    for (auto [bin, scale] : {std::pair{1, 1}, {2, 1}, {6, 2}, {11, 3}, {16, 4}}) {
        plant.bins[bin].BnSc = scale;
        plant.bins[bin].BnSe = 1;
    }
    composePlant(plant);
    for (int n = 1; n <= kSettingTexts; ++n) plant.settings.Texts[n] = defaultSettingText(n);
    unpackSettings(plant);
    plant.settings.Options[95] = 0;
    (void)loadDosingSteps(plant);
    (void)loadScaleParameters(plant);
    // Set after loading, so every bin shows 1.5 as its old value, and a reread plant also shows
    // 1.5 whatever was stored.
    for (int b = 1; b <= kBinCount; ++b) plant.bins[b].OverRange = plant.bins[b].UnderRange = 1.5f;
}

struct Rig {
    Rig() {
        buildPlant(plant, data.path().string() + "/");
        // The main screen is in front before opening, so closing is expected to return ScreenNo to
        // 1.
        plant.ScreenNo = 1;
    }
    test::ScratchDataFolder data;
    Plant plant;
    MainScreenView main;
    DosingScreen screen{plant, main, dosingStoreWriters()};
};

TEST(DosingScreen, EntriesByKeypadTakeEffectAtOnceAndReachTheFilesOnClose) {
    Rig r;
    r.screen.open();
    ASSERT_EQ(r.plant.ScreenNo, kDosingScreen);
    EXPECT_EQ(r.screen.view().title, kSameForAllTitle);
    EXPECT_TRUE(r.screen.view().applyAllVisible);
    ASSERT_EQ(r.screen.view().binGrid.at(0, 5), "W1");

    // Each case puts the cursor on a cell, types on the keypad and checks the value
    // the sequences will read, the cell, and where the cursor went.
    struct Case {
        const char* what;
        bool binGrid;
        int row, col;
        const char* keys;
        float expected;
        const char* cell;
        int nextRow, nextCol;
    };
    // Rejected entries leave something other than what was typed: 2500 exceeds 80 % of 3000 kg
    // (2400) and becomes 1, ZeroRange 451 becomes 90, and 400.1 keeps the 12.5 the case before
    // stored in the same cell. A commit moves the cursor one column right, and from column 5 to
    // column 1 of the next row.
    const Case cases[] = {
        {"Nak above 80 % of 3000 kg", true, 2, 1, "2500", 1, "    1", 2, 2},
        {"Nak at 80 % of 3000 kg", true, 2, 1, "2400", 2400, " 2400", 2, 2},
        {"jog 5 opens 5. and 3 commits", true, 4, 2, "53", 5.3f, "  5.3", 4, 3},
        {"jog 9.9", true, 4, 3, "99", 9.9f, "  9.9", 4, 4},
        {"jog 0.0 is not above 0", true, 4, 4, "00", 0.5f, "  0.5", 4, 5},
        {"jog 10. typed through erase", true, 5, 1, "1x0.", 0.5f, "  0.5", 5, 2},
        {"water Mige with a decimal, Enter", true, 1, 5, "12.5\n", 12.5f, " 12.5", 2, 1},
        {"water Mige 400.1 over 400", true, 1, 5, "400.1", 12.5f, " 12.5", 2, 1},
        {"under range 2.5", true, 7, 1, "25", 2.5f, "  2.5", 7, 2},
        {"ZeroRange 451 over 450", false, 3, 1, "451\n", 90, "   90", 3, 2},
        {"ZeroRange 450", false, 3, 1, "450\n", 450, "  450", 3, 2},
        {"GraphRatio 5", false, 9, 1, "5\n", 1, "  1.0", 9, 2},
        {"GraphRatio 4.9", false, 9, 1, "4.9\n", 4.9f, "  4.9", 9, 2},
        {"D2M any value", false, 6, 4, "777\n", 777, "777.0", 7, 1},
        {"discharge time 99.9", false, 4, 2, "99.9\n", 99.9f, " 99.9", 4, 3},
        {"discharge time 100", false, 4, 3, "100\n", 1, "  1.0", 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.binGrid) {
            r.screen.clickBinCell(c.row, c.col);
        } else {
            r.screen.clickScaleCell(c.row, c.col);
        }
        typeKeys(r.plant, r.screen, c.keys);
        // Bin cells are read from dosing step 1 for the bin under the column's material; scale
        // cells through the member pointer that scaleRowSpecs gives for the row.
        const float actual = c.binGrid ? binGridValue(r.plant, 1, c.row, r.plant.materialSlots[c.col - 1].BinNo)
                                       : r.plant.scales[c.col].*scaleRowSpecs()[c.row - 1].field;
        EXPECT_FLOAT_EQ(actual, c.expected);
        const GridView& grid = c.binGrid ? r.screen.view().binGrid : r.screen.view().scaleGrid;
        EXPECT_EQ(grid.at(c.row, c.col), c.cell);
        EXPECT_EQ(c.binGrid ? r.screen.view().binRow : r.screen.view().scaleRow, c.nextRow);
        EXPECT_EQ(c.binGrid ? r.screen.view().binCol : r.screen.view().scaleCol, c.nextCol);
        EXPECT_EQ(r.plant.FocusSlot, c.binGrid ? kSlotBinGrid : kSlotScaleGrid);
        // After each commit the previous-value label shows its caption again; with a box open it
        // shows the cell's old value instead.
        EXPECT_EQ(r.main.previousValue.text, "기존값");
    }

    // F8 closes: the main screen is in front and the files hold the edits.
    EXPECT_TRUE(pressKey(r.plant, r.screen, keys::function(8)));
    EXPECT_EQ(r.plant.ScreenNo, 1);
    EXPECT_FALSE(r.screen.isOpen());

    Plant reread;
    buildPlant(reread, r.plant.DataPath);
    EXPECT_FLOAT_EQ(reread.dosingSteps[1].Nak[1], 2400);
    EXPECT_FLOAT_EQ(reread.dosingSteps[1].JOn[2], 5.3f);
    EXPECT_FLOAT_EQ(reread.dosingSteps[1].Mige[16], 12.5f);
    EXPECT_FLOAT_EQ(reread.scales[1].ZeroRange, 450);
    EXPECT_FLOAT_EQ(reread.scales[1].GraphRatio, 4.9f);
    EXPECT_FLOAT_EQ(reread.scales[2].DTm, 99.9f);
    // The bin ranges live in setting text 16, three characters per bin.
    auto db = Database::open(r.data / "MzSLpM.Mdb", settingsDbSchema());
    ASSERT_TRUE(db);
    auto text16 = db->seek("S", {16LL});
    ASSERT_TRUE(text16 && text16->has_value());
    EXPECT_EQ((**text16).text("Na").substr(0, 3), "2.5");
}

TEST(DosingScreen, CursorMovesAndCellsThatTakeNoEntry) {
    Rig r;
    r.screen.open();
    const DosingScreenView& v = r.screen.view();
    // Beyond the five materials there is nothing to click into.
    r.screen.clickBinCell(1, 6);
    // The click on column 6 is ignored and the cursor stays on the column 1 that open left it on.
    EXPECT_EQ(v.binCol, 1);
    EXPECT_FALSE(pressKey(r.plant, r.screen, {2, 6})) << "the point opens no box";
    // Left from column 1 of row 2 goes to the last material of row 1; right wraps back.
    r.screen.clickBinCell(2, 1);
    pressKey(r.plant, r.screen, keys::kLeft);
    EXPECT_EQ(v.binRow, 1);
    EXPECT_EQ(v.binCol, 5);
    pressKey(r.plant, r.screen, keys::kRight);
    EXPECT_EQ(v.binRow, 2);
    EXPECT_EQ(v.binCol, 1);
    // Down from row 7 into the scale grid and up again.
    r.screen.clickBinCell(7, 3);
    pressKey(r.plant, r.screen, keys::kDown);
    EXPECT_EQ(r.plant.FocusSlot, kSlotScaleGrid);
    EXPECT_EQ(v.scaleRow, 2);
    EXPECT_EQ(v.scaleCol, 1);
    pressKey(r.plant, r.screen, keys::kUp);
    EXPECT_EQ(r.plant.FocusSlot, kSlotBinGrid);
    EXPECT_EQ(v.binRow, 7);
    // Cursor keys do nothing while a box is open; a commit on the last cell of row 7 stays.
    r.screen.clickBinCell(7, 5);
    // One digit opens the box as "2." and the next digit commits, as jog 5 then 3 gives 5.3 above.
    typeKeys(r.plant, r.screen, "2");
    EXPECT_EQ(r.plant.FocusSlot, kSlotBinBox);
    EXPECT_EQ(v.binBox.text, "2.");
    // Cursor keys are ignored while the box is open, so the column stays 5.
    pressKey(r.plant, r.screen, keys::kLeft);
    EXPECT_EQ(v.binCol, 5);
    EXPECT_EQ(r.main.previousValue.text, "  1.5");
    // The second digit commits 2.2; row 7 column 5 is the last bin cell and the cursor stays on
    // it.
    typeKeys(r.plant, r.screen, "2");
    EXPECT_EQ(v.binRow, 7);
    EXPECT_EQ(v.binCol, 5);
    EXPECT_FLOAT_EQ(r.plant.bins[16].UnderRange, 2.2f);
}

TEST(DosingScreen, ApplyToAllSpreadsOnlyValuesAboveZero) {
    Rig r;
    for (int step = 1; step <= kDosingRows; ++step) {
        r.plant.dosingSteps[step].Mige[1] = 2;
        r.plant.dosingSteps[step].Nak[1] = 1;
    }
    // Step 1 is the source: its Nak of 7 goes to every step, while its zero Mige leaves the other
    // steps at 2.
    r.plant.dosingSteps[1].Mige[1] = 0;  // a zero cell
    r.plant.dosingSteps[1].Nak[1] = 7;
    r.screen.open();
    r.screen.applyToAll();
    for (int step = 1; step <= kDosingRows; ++step) {
        EXPECT_FLOAT_EQ(r.plant.dosingSteps[step].Nak[1], 7) << step;
        EXPECT_FLOAT_EQ(r.plant.dosingSteps[step].Mige[1], step == 1 ? 0 : 2) << step;
    }
}

TEST(DosingScreen, AFailedWriteIsLoggedAndTheValuesStayInForce) {
    test::ScratchDataFolder data;
    Plant plant;
    buildPlant(plant, data.path().string() + "/");
    MainScreenView main;
    int calls = 0;
    // The first writer runs once per dosing row and the other two once each, giving kDosingRows +
    // 2 calls.
    DosingWriters failing{[&](const Plant&, int) { ++calls; return Status{makeError("disk full")}; },
                          [&](const Plant&) { ++calls; return Status{}; },
                          [&](Plant&) { ++calls; return Status{}; }};
    DosingScreen screen{plant, main, failing};
    screen.open();
    screen.clickBinCell(2, 1);
    typeKeys(plant, screen, "300");
    // Enter commits the box holding 300 so the value is in the plant before the close.
    screen.enterKey();
    const Status closed = screen.close();
    // The close reports the failure, yet the plant keeps 300 and the main screen is still brought
    // back.
    EXPECT_FALSE(closed);
    EXPECT_EQ(calls, kDosingRows + 2) << "every writer runs though the first fails";
    EXPECT_TRUE(data.logged("disk full"));
    EXPECT_FLOAT_EQ(plant.dosingSteps[1].Nak[1], 300);
    EXPECT_EQ(plant.ScreenNo, 1);
}

TEST(DosingScreen, SheetPrintsOneLinePerTickOnce) {
    Rig r;
    // Starting the line count at 10, the sheet sends 56 lines to fill the 66-line page, after
    // which the count reads 0.
    r.plant.PrintLineCount = 10;
    r.screen.open();
    ASSERT_TRUE(r.screen.print());
    EXPECT_TRUE(r.screen.view().printing);
    // One tick leaves the sheet still printing, which is when a second print is refused.
    r.screen.printTick();
    EXPECT_FALSE(r.screen.print()) << "a second press while printing does nothing";
    while (r.screen.view().printing) r.screen.printTick();
    EXPECT_EQ(r.plant.PrintLineCount, 0);
    std::string printed;
    for (const OutItem& item : r.plant.OutQueue) printed += item.text;
    test::expectGolden("dosing_sheet.txt", printed);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 66 - 10);
}

TEST(DosingScreen, AimAtSetPointIsSwitchedPerScaleStoredWithTheScaleAndPrinted) {
    Rig r;
    // Scale 2 learns free fall; the screen mirrors this flag beside the aim switch without
    // changing it.
    r.plant.scales[2].AutoNak = 1;
    r.screen.toggleAimAtSetPoint(1);
    EXPECT_EQ(r.plant.scales[1].AimSet, 0) << "nothing is switched while the screen is closed";
    r.screen.open();
    EXPECT_TRUE(r.screen.view().learnsFreeFall[2]) << "free-fall learning is shown beside the switch";
    EXPECT_FALSE(r.screen.view().aimsAtSetPoint[2]);
    r.screen.toggleAimAtSetPoint(2);
    // Two toggles of scale 3 cancel out, leaving it at 0.
    r.screen.toggleAimAtSetPoint(3);
    r.screen.toggleAimAtSetPoint(3);
    r.screen.toggleAimAtSetPoint(5);  // beyond the four scales in use
    EXPECT_EQ(r.plant.scales[2].AimSet, 1) << "the weighing reads it from the scale's next feed";
    EXPECT_EQ(r.plant.scales[3].AimSet, 0);
    EXPECT_EQ(r.plant.scales[5].AimSet, 0);
    EXPECT_TRUE(r.screen.view().aimsAtSetPoint[2]);
    r.plant.scales[2].AutoNak = 0;  // switched off on the mimic meanwhile
    // refreshSwitches rereads AutoNak from the plant; without it the view would still show the
    // earlier value.
    r.screen.refreshSwitches();
    EXPECT_FALSE(r.screen.view().learnsFreeFall[2]);

    ASSERT_TRUE(r.screen.print());
    while (r.screen.view().printing) r.screen.printTick();
    std::string printed;
    for (const OutItem& item : r.plant.OutQueue) printed += item.text;
    // The sheet's row lists the four scales in use in order, with only scale 2 ON.
    EXPECT_NE(printed.find("   설정치 조준  |    OFF  |     ON  |    OFF  |    OFF  |\n"), std::string::npos) << printed;

    // Closing writes AimSet with the scale, so a plant rebuilt from the folder reads 1 for scale 2
    // only.
    ASSERT_TRUE(r.screen.close());
    Plant reread;
    buildPlant(reread, r.plant.DataPath);
    EXPECT_EQ(reread.scales[1].AimSet, 0);
    EXPECT_EQ(reread.scales[2].AimSet, 1);
}

TEST(DosingScreen, PrintTimerOnThePlantClockSendsALinePerInterval) {
    Rig r;
    // With this limit at 1.0 the polls below expect one line per unit of plant time.
    r.plant.settings.Limits[15] = 1.0f;
    r.screen.open();
    ASSERT_TRUE(r.screen.print());
    // The scan polls the timer; the first line follows one interval after the first poll.
    const struct {
        double at;
        std::size_t lines;
    } polls[] = {{10.0, 0}, {10.97, 0}, {11.0, 1}, {11.9, 1}, {12.0, 2}, {12.03, 2}, {13.5, 3}};
    const auto linesSent = [&r] {
        std::size_t n = 0;
        for (const OutItem& item : r.plant.OutQueue) n += static_cast<std::size_t>(std::count(item.text.begin(), item.text.end(), '\n'));
        return n;
    };
    for (const auto& p : polls) {
        r.screen.printPoll(p.at);
        EXPECT_EQ(linesSent(), p.lines) << "at " << p.at;
    }
    // Polling once per unit up to time 200 is expected to run the sheet to its end with no tick
    // calls.
    for (double t = 14.5; r.screen.view().printing && t < 200; t += 1.0) r.screen.printPoll(t);
    EXPECT_FALSE(r.screen.view().printing) << "the sheet ends on the timer alone";
}

}  // namespace
}  // namespace kelmar
