// The code dialog, the number range dialog, the yes/no dialog and the work date dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "orders/planning_fixture.h"
#include "records/production_store.h"
#include "screens/dialogs/code_dialog.h"
#include "screens/dialogs/range_dialog.h"
#include "screens/dialogs/work_date_dialog.h"
#include "screens/dialogs/yes_no_dialog.h"
#include "screens/mimic_model.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

/// One keypad pass over `screen` with key row.bit down; the key is then released.
bool key(Plant& plant, KeypadScreen& screen, int row, int bit) {
    plant.panel.Key[row][bit] = 1;
    const bool taken = screen.handleKeypad(plant.panel);
    plant.panel.KeyPrev = plant.panel.Key;
    plant.panel.Key[row][bit] = 0;
    plant.panel.KeyPrev = plant.panel.Key;
    return taken;
}

TEST(CodeDialog, TakesDigitsOnlyWhileItsBoxHasTheFocus) {
    Plant plant;
    plant.ScreenNo = 7;  // the calibration screen asks for a new code
    CodeDialog dialog{plant};
    std::string answer = "none";
    dialog.open(kNewCodeCaption, false, 7, [&](const std::string& code) { answer = code; });
    EXPECT_EQ(plant.ScreenNo, kCodeDialogScreen);

    EXPECT_TRUE(key(plant, dialog, 2, 3));   // 1
    EXPECT_FALSE(key(plant, dialog, 2, 6)) << "the point does nothing";
    EXPECT_TRUE(key(plant, dialog, 2, 7));   // 2
    EXPECT_TRUE(key(plant, dialog, 3, 7));   // erase
    EXPECT_TRUE(key(plant, dialog, 1, 5));   // 9
    EXPECT_FALSE(dialog.typeChar('x'));
    EXPECT_EQ(dialog.view().shown, "19") << "not masked when changing the code";
    EXPECT_EQ(answer, "none");
    EXPECT_TRUE(key(plant, dialog, 1, 8));   // Enter on a typed code confirms it
    EXPECT_EQ(answer, "19");
    EXPECT_EQ(plant.ScreenNo, 7) << "back to the opener";
    EXPECT_FALSE(dialog.isOpen());

    // Enter on an empty box hands the focus to "확인"; the keypad leaves the button alone.
    answer = "none";
    dialog.open(kNewCodeCaption, false, 7, [&](const std::string& code) { answer = code; });
    EXPECT_TRUE(key(plant, dialog, 1, 8));
    EXPECT_EQ(plant.FocusSlot, kSlotCodeOk);
    EXPECT_TRUE(dialog.isOpen());
    EXPECT_FALSE(key(plant, dialog, 2, 4)) << "with the focus on the button the keypad does nothing";
    dialog.confirm();
    EXPECT_EQ(answer, "");
    // The keyboard's Enter confirms a typed code as the keypad's does.
    dialog.open(kNewCodeCaption, false, 7, [&](const std::string& code) { answer = code; });
    EXPECT_TRUE(dialog.typeChar('4'));
    dialog.enterKey();
    EXPECT_EQ(answer, "4");
    EXPECT_FALSE(dialog.isOpen());

    // F8 always leaves, with the focus on the box or on the button, and answers nothing.
    for (int slot : {kSlotCodeBox, kSlotCodeOk}) {
        answer = "none";
        dialog.open(kNewCodeCaption, false, 7, [&](const std::string& code) { answer = code; });
        EXPECT_TRUE(key(plant, dialog, 2, 3));
        plant.FocusSlot = slot;
        EXPECT_TRUE(key(plant, dialog, 4, 8));
        EXPECT_FALSE(dialog.isOpen());
        EXPECT_EQ(plant.ScreenNo, 7);
        EXPECT_EQ(answer, "none");
    }
}

// The yes/no dialog on the keypad: F1 or Enter answers yes, F2 no, and the opener is
// in front again before its answer runs.
TEST(YesNoDialog, TheKeypadAnswersItAndTheOpenerIsBackInFront) {
    struct Case {
        int row, bit;
        bool yes;
    };
    for (const Case& c : {Case{4, 1, true}, Case{1, 8, true}, Case{4, 2, false}}) {
        Plant plant;
        plant.ScreenNo = 2;
        YesNoDialog dialog{plant};
        int answers = 0;
        bool answer = !c.yes;
        dialog.open("배합코드[0001]를 덮어쓰시겠습니까?", 2, [&](bool yes) {
            ++answers;
            answer = yes;
            EXPECT_EQ(plant.ScreenNo, 2);
        });
        EXPECT_EQ(plant.ScreenNo, kYesNoDialogScreen);
        EXPECT_EQ(dialog.functionKeys()[0], "예");
        EXPECT_EQ(dialog.functionKeys()[1], "아니오");
        EXPECT_FALSE(key(plant, dialog, 2, 4)) << "a digit answers nothing";
        EXPECT_TRUE(key(plant, dialog, c.row, c.bit));
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(answer, c.yes);
        EXPECT_FALSE(dialog.isOpen());
        EXPECT_FALSE(key(plant, dialog, c.row, c.bit)) << "closed: nothing more";
    }
}

TEST(RangeDialog, AnswersTenCharactersOrTenBlanks) {
    struct Case {
        const char* from;
        const char* to;
        const char* answer;
    };
    const Case cases[] = {
        {"12", "345", "0001200345"},
        {"", "9999", "0000009999"},
        {"10000", "1", "          "},
        {"1", "10000", "          "},
        {"9999.6", "1", "          "},  // would round to six digits
    };
    for (const Case& c : cases) EXPECT_EQ(rangeAnswer(c.from, c.to), c.answer) << c.from << "-" << c.to;
}

TEST(RangeDialog, KeypadFillsBothBoxesAndLeavesTheButtonsToTheMouse) {
    Plant plant;
    plant.ScreenNo = kReportsScreen;
    RangeDialog dialog{plant};
    std::string answer = "none";
    dialog.open([&](const std::string& a) { answer = a; });
    EXPECT_EQ(plant.ScreenNo, kRangeDialogScreen);
    key(plant, dialog, 2, 3);  // 1
    key(plant, dialog, 2, 6);  // the point: the first box takes one
    key(plant, dialog, 2, 8);  // 5
    key(plant, dialog, 1, 8);  // Enter: to the second box
    EXPECT_EQ(plant.FocusSlot, kSlotRangeTo);
    key(plant, dialog, 2, 1);  // 7
    EXPECT_FALSE(key(plant, dialog, 2, 6)) << "the second box takes digits only";
    EXPECT_EQ(dialog.view().fromText, "1.5");
    EXPECT_EQ(dialog.view().toText, "7");
    key(plant, dialog, 1, 8);  // Enter: to OK
    EXPECT_EQ(plant.ScreenNo, kRangeDialogButtonScreen);
    dialog.ok();
    EXPECT_EQ(answer, "0000200007");
    EXPECT_EQ(plant.ScreenNo, kReportsScreen);

    dialog.open([&](const std::string& a) { answer = a; });
    key(plant, dialog, 2, 3);
    EXPECT_TRUE(key(plant, dialog, 4, 2)) << "F2 cancels";
    EXPECT_EQ(answer, "          ");
}

TEST(WorkDateDialog, DayBarFollowsTheMonth) {
    EXPECT_EQ(daysInMonth(2028, 2), 29);
    EXPECT_EQ(daysInMonth(2027, 2), 28);
    EXPECT_EQ(daysInMonth(2027, 4), 30);
    EXPECT_EQ(daysInMonth(2027, 12), 31);

    testing::PlanningFixture f;
    MainScreenView main;
    MimicModel mimicModel{f.plant, f.mimic, main, f.clock, PanelWriters{}};
    WorkDateDialog dialog{f.plant, mimicModel, main};
    f.plant.WorkDate = "20280131";
    dialog.open();
    dialog.setMonth(2);
    EXPECT_EQ(dialog.view().day, 29);
    EXPECT_EQ(dialog.view().dayText, "29일");
    dialog.setYear(2027);
    EXPECT_EQ(dialog.view().day, 28);
    dialog.setYear(1999);
    EXPECT_EQ(dialog.view().year, 2001);
    dialog.cancel();
    EXPECT_EQ(f.plant.WorkDate, "20280131");
    EXPECT_EQ(f.plant.ScreenNo, 1);
}

TEST(WorkDateDialog, ANewDateOpensItsMonthAndReadsItsTotals) {
    test::ScratchDataFolder data;
    testing::PlanningFixture f;
    Plant& plant = f.plant;
    plant.DataPath = data.path().string() + "/";
    MainScreenView main;
    MimicModel mimicModel{plant, f.mimic, main, f.clock, PanelWriters{}};
    WorkDateDialog dialog{plant, mimicModel, main};

    // Two batches already stored on the 6th of April.
    plant.WorkDate = "20260406";
    ASSERT_TRUE(prepareWorkDateStore(plant, plant.WorkDate));
    for (int serial = 1; serial <= 2; ++serial) {
        plant.DaySerial = serial;
        plant.finished[1].M3 = 2.5f;
        ASSERT_TRUE(saveBatchRecord(plant));
    }
    plant.WorkDate = "20260405";
    plant.DaySerial = 0;
    plant.DayVolume = 0;

    dialog.open();
    dialog.setDay(6);
    ASSERT_TRUE(dialog.confirm());
    EXPECT_EQ(plant.WorkDate, "20260406");
    EXPECT_EQ(main.labels[kWorkDateLabel].text, "2026-04-06        ");
    EXPECT_EQ(plant.DaySerial, 2);
    EXPECT_DOUBLE_EQ(plant.DayVolume, 5.0);
    EXPECT_EQ(f.mimic.dayVolume.text, "5.00");
    EXPECT_EQ(f.mimic.dayBatches.text, "2");

    // A month never worked in gets its database the moment it becomes the working date.
    dialog.open();
    dialog.setMonth(7);
    dialog.setDay(1);
    ASSERT_TRUE(dialog.confirm());
    EXPECT_TRUE(std::filesystem::exists(data.path() / "Year2026" / "MzSvD07.Mdb"));
    EXPECT_EQ(plant.DaySerial, 0);
}

}  // namespace
}  // namespace kelmar
