// The confirmation / number dialog: what each purpose accepts and stores, the
// keys that move through it, and the re-plan of a ready order after the water
// share changes.
#include "screens/dialogs/confirm_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "core/format.h"
#include "orders/planning_fixture.h"
#include "screens/mimic_model.h"

namespace kelmar {
namespace {

// Runs the dialog against the planning fixture's plant, with belt time in Limits[1] at 40 and
// water share in Limits[8] at 70, the values the captions show as the old ones.
class ConfirmDialogTest : public ::testing::Test {
protected:
    ConfirmDialogTest() {
        plant.ScreenNo = 1;
        plant.settings.Limits[1] = 40;
        plant.settings.Limits[8] = 70;
    }

    // With no digits this presses OK on an empty box, which the nothing-typed cases of the range
    // test rely on.
    void typeAndOk(const std::string& digits) {
        for (char c : digits) dialog.typeDigit(c - '0');
        dialog.enterKey();  // to OK
        dialog.enterKey();  // OK
    }

    /// One keypad pass with key row.bit down, then the key is remembered as held.
    bool key(int row, int bit) {
        plant.panel.Key[row][bit] = 1;
        const bool taken = dialog.handleKeypad(plant.panel);
        // Copying Key into KeyPrev, and again after the release, leaves both rows clear, so the
        // next call is seen as a new press and not as a key still held.
        plant.panel.KeyPrev = plant.panel.Key;
        plant.panel.Key[row][bit] = 0;
        plant.panel.KeyPrev = plant.panel.Key;
        return taken;
    }

    // Declared first because the plant reference and both models below are built from it, and
    // members are constructed in declaration order.
    testing::PlanningFixture f;
    Plant& plant = f.plant;
    MainScreenView main;
    MimicModel mimicModel{plant, f.mimic, main, f.clock, PanelWriters{}};
    // ends counts calls of the end-of-work callback; screenAtEnd keeps ScreenNo as it was during
    // that call, which shows whether the main screen was already back.
    int ends = 0;
    int screenAtEnd = 0;
    ConfirmDialog dialog{plant, f.clock, mimicModel, f.mimic, main, f.ctx.writeLampRow, [this] {
                             ++ends;
                             screenAtEnd = plant.ScreenNo;
                         }};
};

TEST_F(ConfirmDialogTest, NumberPurposesAcceptTheirRangeAndRefuseTheRest) {
    struct Case {
        const char* intent;
        ConfirmPurpose purpose;
        std::string typed;
        bool accepted;
        int limit;
        float expected;  // the limit afterwards
    };
    const Case cases[] = {
        {"belt time 0 is refused", ConfirmPurpose::BeltTime, "0", false, 1, 40},
        {"belt time 100 is refused", ConfirmPurpose::BeltTime, "100", false, 1, 40},
        {"belt time 99 is taken", ConfirmPurpose::BeltTime, "99", true, 1, 99},
        {"nothing typed changes nothing", ConfirmPurpose::BeltTime, "", false, 1, 40},
        {"water share 0 is taken", ConfirmPurpose::WaterShare, "0", true, 8, 0},
        {"water share 100 is taken", ConfirmPurpose::WaterShare, "100", true, 8, 100},
        {"water share 101 is refused", ConfirmPurpose::WaterShare, "101", false, 8, 70},
        {"water share with nothing typed is refused, not taken as 0", ConfirmPurpose::WaterShare, "", false, 8,
         70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        // Reset before each case, so a value taken earlier neither shows in the caption nor stays
        // packed in Texts[11].
        plant.settings.Limits[1] = 40;
        plant.settings.Limits[8] = 70;
        plant.settings.Texts[11].clear();
        if (c.purpose == ConfirmPurpose::BeltTime) {
            dialog.openBeltTime();
            EXPECT_EQ(dialog.view().caption, "벨트콘(IB)Time을 입력=>기존값(40초)");
            EXPECT_EQ(main.previousValue.text, "40.0");
        } else {
            dialog.openWaterShare();
            EXPECT_EQ(dialog.view().caption, " 물비율(%)W1 입력=>기존값 W1:W2[70:30]");
        }
        EXPECT_EQ(plant.ScreenNo, kConfirmDialogScreen);
        EXPECT_EQ(plant.FocusSlot, kSlotDialogBox);
        EXPECT_FALSE(dialog.typePoint()) << "whole numbers only";

        typeAndOk(c.typed);
        EXPECT_FALSE(dialog.isOpen());
        EXPECT_EQ(plant.ScreenNo, 1);
        EXPECT_EQ(main.previousValue.text, "기존값");
        EXPECT_FLOAT_EQ(plant.settings.Limits[c.limit], c.expected);
        // Texts[11] was cleared above, so packedValue reads 0 at c.limit with width 5 unless this
        // OK packed the limits.
        EXPECT_EQ(packedValue(plant.settings.Texts[11], c.limit, 5), c.accepted ? c.expected : 0)
            << "the limits are packed only when a value is taken";
    }
    // Checked after the loop: the last belt time taken is 99 and the last water share taken is 0,
    // which the mimic shows as W1:W2 0:100 against the caption's 70:30.
    EXPECT_EQ(f.mimic.timeGrid.at(1, 1), " 99") << "the mimic's belt time";
    EXPECT_EQ(mimicModel.layout().waterShare.text, "0:100");
}

TEST_F(ConfirmDialogTest, MixerTimeResetRestartsTheCountFromNowWhileTheMixerRuns) {
    // The same reset with input In[4][5] on and off: only a running mixer restarts MixStart at the
    // clock's seconds since midnight, and a stopped one gets 0. MixerRunSeconds and every run-time
    // label are zeroed either way.
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "mixer running" : "mixer stopped");
        plant.MixerRunSeconds = 123456;
        plant.mixer.MixStart = 100;
        plant.panel.In[4][5] = running ? 1 : 0;
        main.mixerRunTime[0].text = "34";
        dialog.openMixerTimeReset();
        // The reset asks for no number: the box stays hidden and focus starts on OK.
        EXPECT_FALSE(dialog.boxVisible());
        EXPECT_EQ(plant.FocusSlot, kSlotDialogOk);
        EXPECT_TRUE(dialog.ok());
        EXPECT_EQ(plant.MixerRunSeconds, 0);
        EXPECT_DOUBLE_EQ(plant.mixer.MixStart, running ? f.clock.secondsSinceMidnight() : 0);
        for (const LabelView& label : main.mixerRunTime) EXPECT_EQ(label.text, "00");
    }
}

// Cancel must not call the end callback, and F1 (row 4, bit 1) must call it once; screenAtEnd
// shows ScreenNo was already 1 when it ran.
TEST_F(ConfirmDialogTest, EndOfWorkRunsOnlyOnOkWithTheMainScreenBackInFront) {
    dialog.openEndOfWork();
    EXPECT_EQ(dialog.view().caption, " 작업을 종료 하시겠습니까?");
    EXPECT_EQ(dialog.view().purpose, "00");
    dialog.cancel();
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(plant.ScreenNo, 1);

    dialog.openEndOfWork();
    EXPECT_TRUE(key(4, 1)) << "F1 is OK";
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(screenAtEnd, 1);
}

// Key map traced: (2,3) is 1, (2,4) is 0, and (2,6) is the point, refused for a whole number.
// (3,7) erases, so "10" becomes "1", then (1,7) adds 3 for "13". (1,8) Enter moves from the box to
// OK; pressed on Cancel, it closes without storing, so the limit stays 40.
TEST_F(ConfirmDialogTest, KeypadTypesMovesToOkAndPressesTheFocusedButton) {
    dialog.openBeltTime();
    EXPECT_TRUE(key(2, 3));   // 1
    EXPECT_TRUE(key(2, 4));   // 0
    EXPECT_FALSE(key(2, 6)) << "the point is not taken";
    EXPECT_EQ(dialog.view().boxText, "10");
    EXPECT_TRUE(key(3, 7));   // erase
    EXPECT_EQ(dialog.view().boxText, "1");
    EXPECT_TRUE(key(1, 7));   // 3
    EXPECT_TRUE(key(1, 8));   // Enter: to OK
    EXPECT_EQ(plant.FocusSlot, kSlotDialogOk);
    EXPECT_EQ(dialog.view().boxText, "13");
    dialog.escapeKey();       // Esc: to Cancel
    EXPECT_EQ(plant.FocusSlot, kSlotDialogCancel);
    EXPECT_TRUE(key(1, 8));   // Enter on Cancel
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_FLOAT_EQ(plant.settings.Limits[1], 40);

    // From the box itself, F2 cancels and F1 confirms without first moving to OK: only the F1 pass
    // stores 13.
    dialog.openBeltTime();
    key(2, 3);
    key(1, 7);
    EXPECT_TRUE(key(4, 2)) << "F2 cancels";
    EXPECT_FLOAT_EQ(plant.settings.Limits[1], 40);
    dialog.openBeltTime();
    key(2, 3);
    key(1, 7);
    EXPECT_TRUE(key(4, 1)) << "F1 confirms from the box";
    EXPECT_FLOAT_EQ(plant.settings.Limits[1], 13);
}

// Design 25 is queued at the head. With Limits[8] at 100 all water goes on W1, so slot 17 plans 0
// kg, and Lamp[2][1] marks the order ready. Typing 30 must re-plan with water on slot 17 too. Once
// Started is "1", a new share is still stored but the planned set points stay.
TEST_F(ConfirmDialogTest, WaterShareRePlansAReadyOrderButNotAStartedOne) {
    f.addDesign(25, "3", {{1, 1000}, {6, 800}, {11, 300}, {16, 160}}, "1");
    f.headOrder(25, 3);
    plant.settings.Limits[8] = 100;
    ASSERT_EQ(f.plan().outcome, PlanOutcome::Planned);
    plant.panel.Lamp[2][1] = 1;  // ready, waiting for "계량시작"
    ASSERT_EQ(plant.planned[1].SetKg[17], 0) << "all water on W1";

    dialog.openWaterShare();
    typeAndOk("30");
    EXPECT_GT(plant.planned[1].SetKg[17], 0) << "re-planned with the new split";
    EXPECT_EQ(plant.panel.Lamp[1][3], 0) << "planning put its lamp out again";
    const float w2 = plant.planned[1].SetKg[17];

    plant.orders[1].Started = "1";
    dialog.openWaterShare();
    typeAndOk("60");
    EXPECT_FLOAT_EQ(plant.settings.Limits[8], 60);
    EXPECT_EQ(plant.planned[1].SetKg[17], w2) << "a started order keeps its set points";
}

// Ending the work while material is weighed, in the mixer or orders wait says so under
// the question; the question and its keys stay as they are.
TEST_F(ConfirmDialogTest, EndOfWorkNamesWhatWouldBeLeftUnfinished) {
    const struct {
        const char* intent;
        Step step;
        int mixerPhase;
        int loadCycle;
        int orders;
        std::size_t unwritten;
        const char* detail;
    } cases[] = {
        {"nothing under way", Step::Idle, 0, 0, 0, 0, ""},
        {"a scale that is done", Step::Done, 0, 0, 0, 0, ""},
        {"coarse feeding", Step::Coarse, 0, 0, 0, 0, "계량 중인 재료가 있습니다"},
        {"weighed, waiting to discharge", Step::DischargeReady, 0, 0, 0, 0, "계량 중인 재료가 있습니다"},
        {"mixing", Step::Idle, 1, 0, 0, 0, "믹서에 재료가 있습니다"},
        {"loading the mixer", Step::Idle, 0, 2, 0, 0, "믹서에 재료가 있습니다"},
        {"door closing: the mixer is empty", Step::Idle, 5, 0, 0, 0, ""},
        {"two orders", Step::Idle, 0, 0, 2, 0, "대기 Order 2건"},
        {"all at once", Step::Fine, 4, 0, 1, 3,
         "저장 안 된 생산 Data 3건, 계량 중인 재료가 있습니다, 믹서에 재료가 있습니다, 대기 Order 1건"},
    };
    // Each case starts with every scale idle and sets only scale 3, the mixer phase, the load
    // cycle, the first c.orders order rows and the unwritten count. The last case shows the parts
    // joined with ", " in a fixed order. Step Done and mixer phase 5 add nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.intent);
        for (ScaleRecord& s : plant.scales) s.step = Step::Idle;
        plant.scales[3].step = c.step;
        plant.mixer.MixerPhase = c.mixerPhase;
        plant.mixer.LoadCycle = c.loadCycle;
        for (int r = 1; r <= kOrderRows; ++r) plant.orders[r].SN = r <= c.orders ? r : 0;
        dialog.setUnwrittenRecords([&c] { return c.unwritten; });
        dialog.openEndOfWork();
        EXPECT_EQ(dialog.view().caption, " 작업을 종료 하시겠습니까?");
        EXPECT_EQ(dialog.view().detail, c.detail);
        EXPECT_FALSE(dialog.view().boxVisible);
        dialog.cancel();
    }
    // No case confirms, so the end callback never runs.
    EXPECT_EQ(ends, 0);
}

}  // namespace
}  // namespace kelmar
