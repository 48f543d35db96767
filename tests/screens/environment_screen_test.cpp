// The environment settings screen: the timer grid by keypad, names and messages by
// keyboard, the labels that step round, the save in its order and what reaches
// table S and the per-user store, and the settings sheet.
#include "support/test_clock.h"
#include "screens/environment_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/mzslpm_schema.h"
#include "config/registry.h"
#include "config/settings_block.h"
#include "core/composition.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/settings_store.h"
#include "screens/settings_keys.h"
#include "support/golden.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

using testing::pressKey;
using testing::typeKeys;

// A three-scale plant in a scratch data folder: scales with SoJa 1, 2 and 4 and FuSc 3000 each,
// scale 3 with Pnt 1, and bins 1 and 2 on scale 1, bin 6 on scale 2 and bin 16 on scale 3. The
// screen is opened at the end of the constructor, so every test starts with it in front.
struct Rig {
    Rig() {
        // The database opened later as data / "MzSLpM.Mdb" lies in this folder, so DataPath must
        // name it, with the separator at its end.
        plant.DataPath = data.path().string() + "/";
        plant.WorkDate = "20261213";
        plant.ScaleCount = 3;
        const int soJa[] = {1, 2, 4};
        for (int s = 1; s <= 3; ++s) {
            plant.scales[s].SoJa = soJa[s - 1];
            plant.scales[s].FuSc = 3000;
        }
        plant.scales[3].Pnt = 1;
        for (auto [bin, scale] : {std::pair{1, 1}, {2, 1}, {6, 2}, {16, 3}}) {
            plant.bins[bin].BnSc = scale;
            plant.bins[bin].BnSe = 1;
        }
        composePlant(plant);
        // The texts are filled before unpackSettings, so whatever it unpacks comes from the
        // default texts and not from an empty block.
        for (int n = 1; n <= kSettingTexts; ++n) plant.settings.Texts[n] = defaultSettingText(n);
        unpackSettings(plant);
        // The screen opens from screen 1; the first test checks that open() moves ScreenNo to
        // kEnvironmentScreen and that F8 brings it back to 1.
        plant.ScreenNo = 1;
        screen.open();
    }
    // Members are built in this order before the constructor body runs: the folder exists before
    // the store and DataPath use it, and the screen is built last, after everything it is handed.
    test::ScratchDataFolder data;
    Plant plant;
    MimicView mimicView;
    MainScreenView main;
    TestClock clock;
    // The mimic gets empty PanelWriters, so nothing here writes panel rows to a card.
    MimicModel mimic{plant, mimicView, main, clock, PanelWriters{}};
    SettingsStore store{data / "settings.ini"};
    EnvironmentScreen screen{plant, main, mimic, store};
};

TEST(EnvironmentScreen, TimerCellsTakeValuesBelowAThousandAndApplyOnSave) {
    Rig r;
    ASSERT_EQ(r.plant.ScreenNo, kEnvironmentScreen);
    EXPECT_EQ(r.plant.settings.Options[1], 1);
    struct Case {
        int row;
        const char* keys;
        const char* cell;
    };
    // Each case names a grid row, the keys typed into it and the text then shown in column 2, five
    // characters with one decimal: "7" shows as "  7.0".
    const Case cases[] = {
        {1, "1000\n", "  3.0"},   // refused: the bell time stays
        {1, "999.9\n", "999.9"},
        {2, "12.5\n", " 12.5"},
        {4, "7\n", "  7.0"},
        {3, "3x4\n", "  4.0"},    // key 3.7 took the 3 back
    };
    // Taken before any case, so the refused "1000" is compared with the cell as it was opened
    // rather than with the case's own text.
    const std::string bellBefore = r.screen.view().timers.at(1, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        r.screen.clickTimerCell(c.row);
        typeKeys(r.plant, r.screen, c.keys);
        EXPECT_EQ(r.plant.FocusSlot, kSlotTimerGrid);
        EXPECT_EQ(r.screen.view().timers.at(c.row, 2), c.row == 1 && std::string(c.keys) == "1000\n" ? bellBefore : c.cell);
    }
    // Row 1 is Timers[17]: the 999.9 typed there has not reached the settings yet.
    EXPECT_NE(r.plant.settings.Timers[17], 999.9f) << "the timers take the grid only when saved";
    // Keypad cursor: down to row 4 and no further.
    r.screen.clickTimerCell(3);
    pressKey(r.plant, r.screen, keys::kDown);
    pressKey(r.plant, r.screen, keys::kDown);
    EXPECT_EQ(r.screen.view().timerRow, 4);

    // F8 saves and closes: the rows reach Timers 17, 1, 2 and 20 in turn, the screen goes back to
    // 1 and the key counts as taken.
    EXPECT_TRUE(pressKey(r.plant, r.screen, keys::function(8)));
    EXPECT_EQ(r.plant.ScreenNo, 1);
    EXPECT_FLOAT_EQ(r.plant.settings.Timers[17], 999.9f);
    EXPECT_FLOAT_EQ(r.plant.settings.Timers[1], 12.5f);
    EXPECT_FLOAT_EQ(r.plant.settings.Timers[2], 4);
    EXPECT_FLOAT_EQ(r.plant.settings.Timers[20], 7);
    // Timers 1 and 2 are packed into text 1 five characters each: 12.5 as "012.5" and 4 as
    // "004.0".
    EXPECT_EQ(r.plant.settings.Texts[1].substr(0, 10), "012.5004.0");
    // A fresh handle on the settings database shows that what reached table S on close is text 1
    // itself, found by its key 1 and read from field Na.
    auto db = Database::open(r.data / "MzSLpM.Mdb", settingsDbSchema());
    ASSERT_TRUE(db);
    auto text1 = db->seek("S", {1LL});
    ASSERT_TRUE(text1 && text1->has_value());
    EXPECT_EQ((**text1).text("Na"), r.plant.settings.Texts[1]) << "the timers reached table S on close";
}

// The options are the mouse's; from them the keypad reaches the timer grid with a
// cursor key or Enter, and a value typed there is taken.
TEST(EnvironmentScreen, TheKeypadReachesTheTimerGridFromTheOptions) {
    // Each key gets a fresh Rig, so the focus starts at 0 on the options every time; the trace
    // label for a key is row * 10 + bit.
    for (const PanelKey key : {keys::kDown, keys::kUp, keys::kRight, keys::kLeft, keys::kEnter}) {
        Rig r;
        SCOPED_TRACE(key.row * 10 + key.bit);
        ASSERT_EQ(r.plant.FocusSlot, 0);
        EXPECT_TRUE(pressKey(r.plant, r.screen, key));
        EXPECT_EQ(r.plant.FocusSlot, kSlotTimerGrid);
        EXPECT_EQ(r.screen.view().timerRow, 1);
        // Down from row 1 goes to row 2, and the value typed there shows as " 12.5", so the grid
        // takes keypad digits after being reached this way.
        pressKey(r.plant, r.screen, keys::kDown);
        typeKeys(r.plant, r.screen, "12.5\n");
        EXPECT_EQ(r.screen.view().timers.at(2, 2), " 12.5");
    }
    // The keyboard's cursor keys and Enter do the same.
    Rig r;
    // Separate rigs again, so each keyboard key starts from the options and not from a grid that
    // is already focused.
    r.screen.enterKey();
    EXPECT_EQ(r.plant.FocusSlot, kSlotTimerGrid);
    Rig down;
    down.screen.cursorKey(keys::kDown);
    EXPECT_EQ(down.plant.FocusSlot, kSlotTimerGrid);
    EXPECT_EQ(down.screen.view().timerRow, 1);
}

// Each click on a label moves it one step, and past the last value it goes round to the first:
// here delay 1.3 shows "0.3", waiting 20 shows " 5분" and spacing 5 shows 1.
TEST(EnvironmentScreen, LabelsStepRoundAndOptionsApplyOnlyOnSave) {
    Rig r;
    r.plant.settings.Limits[15] = 1.3f;
    r.plant.settings.Limits[9] = 20;
    r.plant.settings.Options[2] = 5;
    // Opened again so the view reads the limits and option just changed.
    r.screen.open();
    r.screen.clickDelay();
    r.screen.clickWaiting();
    r.screen.clickSpacing(1);
    EXPECT_EQ(r.screen.view().delayText, "0.3");
    EXPECT_EQ(r.screen.view().waitingText, " 5분");
    EXPECT_EQ(r.screen.view().options[2], 1);
    // A value of -1 flips the box: option 78 goes to 1 on save, while 86 is given 2 outright.
    r.screen.clickChoice(86, 2);
    r.screen.clickChoice(78, -1);
    r.screen.clickChoice(19, -1);  // MOS1: sand bin 1 is in use
    r.screen.clickChoice(20, -1);  // MOS2: not in use, stays clear
    // Before the save, only the view holds the changes.
    EXPECT_EQ(r.plant.settings.Options[86], 0) << "options apply when the screen is saved";
    const std::string before = r.plant.TitleLine;
    ASSERT_TRUE(r.screen.saveAndClose());
    EXPECT_EQ(r.plant.settings.Options[86], 2);
    EXPECT_EQ(r.plant.settings.Options[78], 1);
    EXPECT_EQ(r.plant.settings.Options[2], 1);
    EXPECT_EQ(r.plant.settings.Options[20], 0);
    // The labels' values reach the limits only on save: delay 0.3 into Limits[15] and waiting 5
    // into Limits[9].
    EXPECT_FLOAT_EQ(r.plant.settings.Limits[15], 0.3f);
    EXPECT_FLOAT_EQ(r.plant.settings.Limits[9], 5);
    // Option 86 is packed as a digit at index 85 of text 12.
    EXPECT_EQ(r.plant.settings.Texts[12][85], '2');
    EXPECT_NE(r.plant.TitleLine, before) << "the print heading follows the new layout";
}

TEST(EnvironmentScreen, NamesAndMessagesCheckTheCodePageAndApplyAtOnce) {
    struct Case {
        bool name;
        const char* typed;
        bool stored;
    };
    // Names are counted in bytes of the code page, two per Hangul syllable here: seven syllables
    // (14 bytes) are taken and eight (16) are refused.
    const Case cases[] = {
        {true, "가나다라마바사", true},       // 14 bytes
        {true, "가나다라마바사아", false},    // 16 bytes
        {false, "작업중 판넬조작 금지", true},
        {false, "정지 😀", false},            // not in the code page: nothing stored
    };
    for (const Case& c : cases) {
        Rig r;
        // Kept to show that a refused name leaves text 3 as it was; name 2 is text 3.
        const std::string oldName = r.plant.settings.Texts[3];
        if (c.name) {
            r.screen.rightClickName(2);
        } else {
            r.screen.clickMessage(4);
        }
        r.screen.typeText(c.typed);
        // Enter applies a name or message at once, with no save; a stored message also reaches the
        // per-user store under QuPanel, SetG, StgMeS4, and a refused one leaves "none" there.
        r.screen.enterKey();
        if (c.name) {
            EXPECT_EQ(r.plant.settings.Texts[3], c.stored ? c.typed : oldName) << c.typed;
        } else {
            EXPECT_EQ(r.plant.settings.Messages[4], c.stored ? c.typed : "") << c.typed;
            EXPECT_EQ(r.store.get("QuPanel", "SetG", "StgMeS4", "none"), c.stored ? c.typed : "none") << c.typed;
        }
    }
}

TEST(EnvironmentScreen, PreviewFollowsTheBoxesAndSpacing) {
    Rig r;
    // Box 6 is left for its own click; after the loop every other box from 7 to 73 is clear, so
    // the three clicks below tick B.NO, MOG1 and G1S1 whatever they were before.
    for (int i = 6; i <= 73; ++i) {
        if (r.screen.view().options[i] == 1 && i != 6) r.screen.clickChoice(i, -1);
    }
    r.screen.clickChoice(6, -1);  // "호기" off too
    r.screen.clickChoice(9, -1);  // B.NO
    r.screen.clickChoice(14, -1); // MOG1
    r.screen.clickChoice(24, -1); // G1S1
    // Taken after the clicks; options 2 to 5 are the spacings used in preview rows 1 to 4.
    const GridView& p = r.screen.view().preview;
    const int d = r.screen.view().options[2];
    // "DATE" is always printed: its box is hidden and stays ticked.
    EXPECT_EQ(p.at(1, 1), std::string(d, ' ') + " DATE" + std::string(d, ' ') + "B.NO");
    EXPECT_EQ(p.at(2, 1), std::string(d, ' ') + "00-00" + std::string(d, ' ') + "0000");
    EXPECT_EQ(p.at(1, 2), std::string(r.screen.view().options[3], ' ') + "MOG1");
    EXPECT_EQ(p.at(1, 3), std::string(r.screen.view().options[4], ' ') + "G1S1");
    const std::string gap(r.screen.view().options[5], ' ');
    // Row 4 puts the spacing of option 5 before each column: four characters for the weights, five
    // for W1 with its "000.0" below.
    EXPECT_EQ(p.at(1, 4), gap + "G1  " + gap + "G2  " + gap + "S1  " + gap + " W1  ");
    EXPECT_EQ(p.at(2, 4), gap + "0000" + gap + "0000" + gap + "0000" + gap + "000.0");
}

TEST(EnvironmentScreen, SheetPrintsOncePerPress) {
    Rig r;
    // Set to 20 so the last check shows the sheet bringing it back to 0.
    r.plant.PrintLineCount = 20;
    // F1 is not taken here, so pressKey returns false.
    ASSERT_TRUE(pressKey(r.plant, r.screen, keys::function(1)) == false);
    // Setting Key and KeyPrev alike makes shift read as held down already, not as a new press,
    // when 0 (key 2.4) is pressed.
    r.plant.panel.Key[3][8] = 1;  // shift held with 0
    r.plant.panel.KeyPrev[3][8] = 1;
    EXPECT_TRUE(pressKey(r.plant, r.screen, {2, 4}));
    r.plant.panel.Key[3][8] = 0;
    r.plant.panel.KeyPrev[3][8] = 0;
    EXPECT_FALSE(r.screen.print()) << "a second press while printing does nothing";
    while (r.screen.view().printing) r.screen.printTick();
    std::string printed;
    for (const OutItem& item : r.plant.OutQueue) printed += item.text;
    test::expectGolden("environment_sheet.txt", printed);
    EXPECT_EQ(r.plant.PrintLineCount, 0);
}

TEST(EnvironmentScreen, MixerDoorCloseWhenEmptyTakesWholeNumbersAndAppliesOnSave) {
    Rig r;
    // Limit 10 at 0 opens the box unticked; limits 11 and 12 are the amperes and seconds shown.
    r.plant.settings.Limits[10] = 0;
    r.plant.settings.Limits[11] = 12;
    r.plant.settings.Limits[12] = 3;
    r.screen.open();
    EXPECT_FALSE(r.screen.view().closeWhenEmpty);
    EXPECT_EQ(r.screen.view().idleAmpsText, "12");
    EXPECT_EQ(r.screen.view().idleSettleText, "3");
    struct Case {
        bool amps;
        const char* typed;
        const char* shown;  // what the box shows after Enter
    };
    // The cases run in turn on one rig, so a refused entry leaves the last value taken: 35 stays
    // after "1000", "3.5" and an empty box, and 3 stays after "100".
    const Case cases[] = {
        {true, "35", "35"},     {true, "1000", "35"},  // refused: at most 999 A
        {true, "3.5", "35"},    {true, "", "35"},      // refused: whole amperes only, and an empty box
        {false, "100", "3"},    {false, "07", "7"},    // seconds below 100
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.amps) {
            r.screen.clickIdleAmps();
        } else {
            r.screen.clickIdleSettle();
        }
        // Digits go in through typeDigit and the point through typePoint; the empty case types
        // nothing before Enter.
        for (const char* k = c.typed; *k; ++k) {
            if (*k == '.') {
                r.screen.typePoint();
            } else {
                r.screen.typeDigit(*k - '0');
            }
        }
        r.screen.enterKey();
        EXPECT_EQ(c.amps ? r.screen.view().idleAmpsText : r.screen.view().idleSettleText, c.shown);
    }
    r.screen.clickCloseWhenEmpty();
    EXPECT_TRUE(r.screen.view().closeWhenEmpty);
    // Ticking the box and taking the numbers change only the view until the save.
    EXPECT_FLOAT_EQ(r.plant.settings.Limits[10], 0) << "the limits apply when the screen is saved";
    EXPECT_FLOAT_EQ(r.plant.settings.Limits[11], 12);

    ASSERT_TRUE(r.screen.saveAndClose());
    EXPECT_FLOAT_EQ(r.plant.settings.Limits[10], 1);
    EXPECT_FLOAT_EQ(r.plant.settings.Limits[11], 35);
    EXPECT_FLOAT_EQ(r.plant.settings.Limits[12], 7);
    // Limits 10, 11 and 12 sit in text 11 from index 45, five characters each, right-aligned: "
    // 1", "   35", "    7".
    EXPECT_EQ(r.plant.settings.Texts[11].substr(45, 15), "    1   35    7");
    auto db = Database::open(r.data / "MzSLpM.Mdb", settingsDbSchema());
    ASSERT_TRUE(db);
    // Text 11 under key 11 in table S must match the packed text after the save.
    auto text11 = db->seek("S", {11LL});
    ASSERT_TRUE(text11 && text11->has_value());
    EXPECT_EQ((**text11).text("Na"), r.plant.settings.Texts[11]) << "the limits reached table S on close";
}

}  // namespace
}  // namespace kelmar
