// The ammeter settings screen driven by the panel keypad: each column's check, the
// invariants between a channel's currents, the overload output, the zero button, and
// table Am as the next start reads it.
#include "support/test_clock.h"
#include "screens/ammeter_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calibration/ammeter_store.h"
#include "platform/clock.h"
#include "screens/settings_keys.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

using testing::pressKey;
using testing::typeKeys;

struct Rig {
    Rig() {
        plant.DataPath = data.path().string() + "/";
        (void)loadAmmeters(plant);
        copyChannelOneToSlumpMeter(plant);
        plant.ScreenNo = 1;
        screen.open();
    }
    test::ScratchDataFolder data;
    Plant plant;
    MimicView mimicView;
    MainScreenView main;
    TestClock clock;
    MimicModel mimic{plant, mimicView, main, clock, PanelWriters{}};
    std::vector<int> outputRows, lampRows;
    AmmeterScreen screen{plant, mimic,
                         AmmeterPanel{[this](int row) { outputRows.push_back(row); },
                                      [this](int row) { lampRows.push_back(row); }},
                         [](const Plant& p) { return saveAmmeters(p); }};

    /// Cursor on (row, col) with the keypad's cursor keys from wherever it is.
    void cursorTo(int row, int col) {
        while (screen.view().row < row) pressKey(plant, screen, keys::kDown);
        while (screen.view().row > row) pressKey(plant, screen, keys::kUp);
        while (screen.view().col < col) pressKey(plant, screen, keys::kRight);
        while (screen.view().col > col) pressKey(plant, screen, keys::kLeft);
    }
};

TEST(AmmeterScreen, EachColumnChecksItsValueAndTheCursorMovesOn) {
    Rig r;
    ASSERT_EQ(r.plant.ScreenNo, kAmmeterScreen);
    for (int n = 1; n <= kAmmeterCount; ++n) r.mimic.showDial(n);  // as the mimic's load does
    struct Case {
        const char* what;
        int row, col;
        const char* keys;
        int AmmeterChannel::*field;  // null: FullCount
        double expected;
    };
    const Case cases[] = {
        {"dial step equal to the full current", 2, 3, "200\n", &AmmeterChannel::DialStep, 40},
        {"dial step below it", 2, 3, "199\n", &AmmeterChannel::DialStep, 199},
        {"limit 10 % above", 2, 4, "220\n", &AmmeterChannel::Limit, 220},
        {"limit beyond 10 %", 2, 4, "221\n", &AmmeterChannel::Limit, 220},
        {"marker equal to the full current", 2, 5, "200\n", &AmmeterChannel::DialMarker, 200},
        {"marker above it", 3, 5, "201\n", &AmmeterChannel::DialMarker, 40},
        {"source 17", 2, 7, "17\n", &AmmeterChannel::Source, 2},
        {"source 16", 2, 7, "16\n", &AmmeterChannel::Source, 16},
        {"full current 5000", 4, 2, "5000\n", &AmmeterChannel::FullAmp, 200},
        {"full current 0", 4, 2, "0\n", &AmmeterChannel::FullAmp, 200},
        {"full current 300", 4, 2, "300\n", &AmmeterChannel::FullAmp, 300},
        {"full count 3000", 4, 6, "3000\n", nullptr, 3000},
        {"kind 3 at once", 5, 8, "3", &AmmeterChannel::Kind, 3},
        {"overload output 9 ignored", 5, 9, "9", &AmmeterChannel::AlarmBit, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.cursorTo(c.row, c.col);
        typeKeys(r.plant, r.screen, c.keys);
        const AmmeterChannel& ch = r.plant.ammeters[c.row];
        EXPECT_DOUBLE_EQ(c.field ? ch.*c.field : ch.FullCount, c.expected);
        EXPECT_EQ(r.plant.FocusSlot, kSlotAmmeterGrid);
        // The channel's mimic dial shows its scale, marker and red overload mark at once.
        const AmmeterDialView& dial = r.mimic.layout().dials[c.row];
        EXPECT_EQ(dial.maximum, ch.FullAmp);
        EXPECT_EQ(dial.marker, ch.DialMarker);
        EXPECT_EQ(dial.limit, ch.Limit);
        // A box's Enter moves one column right; a kind or output digit stays.
        const bool boxed = c.col <= 7;
        EXPECT_EQ(r.screen.view().col, boxed ? c.col + 1 : c.col);
    }
    // Channel 4 converts with its new full current and count.
    EXPECT_DOUBLE_EQ(r.plant.ammeters[4].Factor, 0.1);
    EXPECT_EQ(r.screen.view().settings.at(4, 2), " 300");
    EXPECT_EQ(r.plant.panel.Lamp[4][7], 1);
    EXPECT_EQ(r.lampRows.back(), 4) << "keys are acknowledged on lamp row 4";
}

// The keypad's Enter moves one column right on every column, the name column as
// the others (from column 9 to column 1 of the next row); the keyboard's Enter on
// the name opens its box, for the name is typed on the keyboard.
TEST(AmmeterScreen, KeypadEnterStepsRightOnEveryColumn) {
    Rig r;
    r.cursorTo(3, 1);
    for (int col = 1; col <= 9; ++col) {
        ASSERT_EQ(r.screen.view().col, col);
        pressKey(r.plant, r.screen, keys::kEnter);
        EXPECT_FALSE(r.screen.view().boxVisible) << "column " << col;
        EXPECT_EQ(r.plant.FocusSlot, kSlotAmmeterGrid) << "column " << col;
    }
    EXPECT_EQ(r.screen.view().row, 4);
    EXPECT_EQ(r.screen.view().col, 1);
    r.screen.enterKey();
    EXPECT_TRUE(r.screen.view().boxVisible);
    EXPECT_EQ(r.plant.FocusSlot, kSlotAmmeterBox);
}

TEST(AmmeterScreen, NamesMustFitFourteenBytesOfTheCodePage) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"믹서모터일이삼", "믹서모터일이삼"},  // 7 Korean characters, 14 bytes
        {"믹서모터일이삼사", " "},             // 16 bytes: refused, the name stays
        {"   ", " "},                          // all blank is stored as one blank
        {"Mixer 😀", " "},                     // not in the code page
    };
    for (const Case& c : cases) {
        Rig r;
        r.cursorTo(1, 1);
        r.screen.enterKey();  // Enter on the name opens its box
        ASSERT_EQ(r.plant.FocusSlot, kSlotAmmeterBox);
        r.screen.typeText(c.typed);
        r.screen.enterKey();
        EXPECT_EQ(r.plant.ammeters[1].Name, c.stored) << c.typed;
    }
}

TEST(AmmeterScreen, OverloadOutputMovesAndChannelOneFollowsTheSlumpMeter) {
    Rig r;
    r.plant.ammeters[6].AlarmBit = 3;
    r.plant.outputImage[14][3] = 1;
    r.cursorTo(6, 9);
    typeKeys(r.plant, r.screen, "5");
    EXPECT_EQ(r.plant.ammeters[6].AlarmBit, 5);
    EXPECT_EQ(r.plant.outputImage[14][3], 0) << "the old output is released at once";
    EXPECT_EQ(r.plant.outputImage[14][5], 0) << "the new one waits for an overload";
    EXPECT_EQ(r.outputRows, std::vector<int>{14});

    // The zero button takes the raw count; with no raw count it changes nothing.
    r.cursorTo(1, 1);
    r.screen.spaceKey();
    EXPECT_TRUE(r.screen.view().zeroButtonVisible);
    r.plant.ammeters[1].Raw = 0;
    r.screen.zeroButton();
    EXPECT_FLOAT_EQ(r.plant.ammeters[1].Zero, 360);
    r.plant.ammeters[1].Raw = 412;
    r.screen.zeroButton();
    EXPECT_FLOAT_EQ(r.plant.ammeters[1].Zero, 412);
    EXPECT_FLOAT_EQ(r.plant.settings.SlumpSettings[1], 412);
    r.cursorTo(1, 2);
    typeKeys(r.plant, r.screen, "250\n");
    EXPECT_FLOAT_EQ(r.plant.settings.SlumpSettings[2], 250);
    EXPECT_DOUBLE_EQ(r.plant.settings.SlumpFactor, 250.0 / 2000.0);
}

TEST(AmmeterScreen, F8WritesTableAmForTheNextStart) {
    Rig r;
    r.cursorTo(3, 2);
    typeKeys(r.plant, r.screen, "350\n");
    typeKeys(r.plant, r.screen, "50\n");  // dial step, the cursor moved on
    r.cursorTo(3, 1);
    r.screen.enterKey();
    r.screen.typeText("교반기");
    r.screen.enterKey();
    pressKey(r.plant, r.screen, keys::function(8));
    EXPECT_EQ(r.plant.ScreenNo, 1);
    EXPECT_FALSE(r.screen.isOpen());

    Plant next;
    next.DataPath = r.plant.DataPath;
    ASSERT_TRUE(loadAmmeters(next));
    EXPECT_EQ(next.ammeters[3].FullAmp, 350);
    EXPECT_EQ(next.ammeters[3].DialStep, 50);
    EXPECT_EQ(next.ammeters[3].Name, "교반기");
    EXPECT_EQ(packAmmeter(next.ammeters[3], 3).substr(0, 13), "0036003500050");
}

}  // namespace
}  // namespace kelmar
