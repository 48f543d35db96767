/*
 * Tests three things: the text of each kind of alarm entry, how the queue's first entry drives the
 * alarm line, command labels and lamps, and how ALARM GO, BUZZER RESET and A' GO RESET answer
 * entries. Shown builds a ControlRig, raises the given entries in order into plant.AlarmQueue, and
 * runs one scan so the display reflects them. Tests then call answers on rig.alarms and scan again
 * to read the refreshed display. The expected queues show seven characters per entry. For example,
 * "03000011900001" holds two entries.
 */
#include "control/alarms.h"

#include <gtest/gtest.h>

#include <string>

#include "control/plant_faults.h"
#include "core/alarm_queue.h"
#include "platform/fleet_outbox.h"
#include "platform/packed_writer.h"
#include "control/control_rig.h"
#include "io/acquisition.h"
#include "orders/order_set.h"

namespace kelmar {
namespace {

using testing::ControlRig;

// Several rules show up in these cases. Manual-mode and discharge texts name only the scale. The
// zero-range and zero-check kinds share one text. Database repair and port failures pick their
// wording from the third field, and the fleet mirror kinds pick theirs from the same field.
TEST(AlarmMessages, EveryEntryShowsItsOwnText) {
    struct Case {
        AlarmEntry entry;
        std::string text;
    };
    const Case cases[] = {
        {{3, 0, kAlarmManualMode, true}, "SCale3번 수동상태"},
        {{4, 31, kAlarmManualMode, true}, "SCale4번 수동상태"},
        {{1, 7, kAlarmOverWeigh, true}, "SCale1번의 S2 과계량"},
        {{5, 12, kAlarmUnderWeigh, false}, "SCale5번의 C2 미계량"},
        {{6, 16, kAlarmForcedWeighing, true}, "SCale6번의 W1 계량중에 강제완료"},
        {{7, 23, kAlarmOverWeigh, true}, "SCale7번의 AD3 과계량"},
        {{12, 0, kAlarmForcedDischarge, true}, "SCale12번 방출중에 강제완료"},
        {{4, 0, kAlarmDischargeStalled, true}, "SCale4번 방출 미완료"},
        {{2, 0, kAlarmZeroRange, true}, "SCale2번 Zero 허용범위 초과"},
        {{2, 0, kAlarmZeroCheck, true}, "SCale2번 Zero 허용범위 초과"},
        {{kAlarmBeltStopped, 0, 0, true}, "벨트콘베어 정지 됨"},
        {{kAlarmMixerStopped, 0, 0, true}, "Mixer가 STOP 됨"},
        {{kAlarmShippingBell, 0, 0, true}, "출하벨을 입력하세요"},
        {{kAlarmUnknownDesign, 0, 0, true}, "출하관리에서 등록되지 않은 배합코드 전송 됨"},
        {{kAlarmRecordsNotStored, 0, 0, true}, "생산 Data 저장 실패"},
        {{kAlarmDatabaseRepaired, 0, 0, true}, "설정 DB 손상 - 기본값으로 복구됨"},
        {{kAlarmDatabaseRepaired, 0, 1, true}, "생산 DB 손상 - 사본 보관 후 복구됨"},
        {{kAlarmPortOpenFailed, 3, 2, true}, "Com3 열기 실패 (출하관리)"},
        {{kAlarmPortOpenFailed, 1, 1, true}, "Com1 열기 실패 (프린터)"},
        {{kAlarmPrinterFailed, 0, 0, true}, "프린터 출력 실패"},
        {{kAlarmIoLink, 0, 0, true}, "I/O 통신 이상"},
        {{kAlarmFleetMirror, 0, kFleetMirrorLate, true}, "중앙 DB 전송 지연"},
        {{kAlarmFleetMirror, 0, kFleetMirrorRefused, true}, "중앙 DB 공장코드 중복"},
        {{static_cast<int>(PlanRefusal::TooManyBatches), 0, 0, true},
         std::string(planningAlarmText(static_cast<int>(PlanRefusal::TooManyBatches)))},
    };
    // Printing the entry's text() on failure shows which case failed.
    for (const Case& c : cases) EXPECT_EQ(alarmMessage(c.entry), c.text) << c.entry.text();
    // Guards the last case, which would pass trivially if both sides were empty.
    EXPECT_FALSE(planningAlarmText(static_cast<int>(PlanRefusal::TooManyBatches)).empty());
}

// The rig with entries queued as their raisers would, and one scan to show them.
struct Shown : ControlRig {
    explicit Shown(std::initializer_list<AlarmEntry> entries = {}, const PlantTweak& tweak = {})
        : ControlRig(tweak) {
        // Entries go in as given, so the first one listed heads the queue.
        for (const AlarmEntry& e : entries) raiseAlarm(plant.AlarmQueue, e);
        // Without this scan, the alarm line, labels and lamps would still show an empty queue.
        scanOnce();
    }
    Colour label(Command command) { return mainScreen.commands[command].foreColour; }
    int lamp(int bit) const { return plant.panel.Lamp[1][bit]; }
};

TEST(AlarmDisplay, ShowsTheFirstEntryWithItsLampsAndOpenAnswers) {
    struct Case {
        const char* intent;
        AlarmEntry entry;
        Colour aGoReset;
    };
    // A silent entry is still shown. Only forced weighing and an out-of-range zero light A' GO
    // RESET.
    const Case cases[] = {
        {"an over-weigh sounds the buzzer", {1, 1, kAlarmOverWeigh, true}, kBlack},
        {"option 80: silent, shown all the same", {1, 1, kAlarmOverWeigh, false}, kBlack},
        {"a forced completion opens A' GO RESET", {1, 1, kAlarmForcedWeighing, true}, kRed},
        {"a zero out of range opens A' GO RESET", {1, 0, kAlarmZeroRange, true}, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        // The second entry sits behind the first to prove that only the head of the queue is
        // displayed.
        Shown rig({c.entry, {2, 6, kAlarmUnderWeigh, true}});
        EXPECT_EQ(rig.mimic.alarmMessage.text, alarmMessage(c.entry));
        EXPECT_EQ(rig.label(Command::AlarmGo), kRed);
        EXPECT_EQ(rig.label(Command::AGoReset), c.aGoReset);
        EXPECT_EQ(rig.label(Command::BuzzerReset), c.entry.buzzer ? kRed : kGrey);
        EXPECT_EQ(rig.lamp(bitOf(Lamp::AlarmPending)), 1);
        EXPECT_EQ(rig.lamp(bitOf(Lamp::BuzzerSounding)), c.entry.buzzer ? 1 : 0);
        EXPECT_EQ(rig.lamp(bitOf(Lamp::BuzzerOutput)), c.entry.buzzer ? 1 : 0);
        // Checks the simulated card as well as the panel array, so the buzzer bit must reach the
        // hardware output.
        EXPECT_EQ(rig.card.lamp(1, bitOf(Lamp::BuzzerOutput)), c.entry.buzzer) << "the buzzer output reaches the panel";
    }

    // An empty queue clears the line and the buzzer output.
    Shown rig({{1, 1, kAlarmOverWeigh, true}});
    // Removes the only entry. The next scan then finds the queue empty.
    rig.alarms.alarmGo();
    rig.scanOnce();
    EXPECT_EQ(rig.mimic.alarmMessage.text, "");
    EXPECT_EQ(rig.lamp(bitOf(Lamp::BuzzerOutput)), 0);
    EXPECT_EQ(rig.lamp(bitOf(Lamp::AlarmPending)), 0);
    EXPECT_EQ(rig.label(Command::AlarmGo), kGrey);
}

TEST(AlarmDisplay, UnknownDesignIsPutInFrontOfWhatWasShown) {
    Shown rig({{1, 1, kAlarmOverWeigh, true}});
    EXPECT_EQ(rig.mimic.alarmMessage.text, "SCale1번의 G1 과계량");
    // The unknown-design alarm is raised after the over-weigh entry, yet it is shown first.
    raiseAlarm(rig.plant.AlarmQueue, AlarmEntry{kAlarmUnknownDesign, 0, 0, true});
    rig.scanOnce();
    EXPECT_EQ(rig.mimic.alarmMessage.text, "출하관리에서 등록되지 않은 배합코드 전송 됨");
    rig.alarms.alarmGo();
    rig.scanOnce();
    EXPECT_EQ(rig.mimic.alarmMessage.text, "SCale1번의 G1 과계량") << "back to the alarm behind it";
}

TEST(AlarmGo, PlantAlarmsGoOnlyWhenTheirCauseHasGone) {
    Shown rig({{kAlarmBeltStopped, 0, 0, true}, {kAlarmMixerStopped, 0, 0, true}});
    rig.card.plant().faults().beltStopped = true;
    rig.card.plant().faults().mixerStopped = true;
    // The scan lets the rig see the new faults before ALARM GO judges whether their causes remain.
    rig.scanOnce();
    rig.alarms.alarmGo();
    EXPECT_EQ(alarmCount(rig.plant.AlarmQueue), 2) << "the belt still stands";

    rig.card.plant().faults().beltStopped = false;
    rig.scanOnce();
    rig.alarms.alarmGo();
    // A second scan is needed to show the mixer entry that is now at the head.
    rig.scanOnce();
    EXPECT_EQ(rig.mimic.alarmMessage.text, "Mixer가 STOP 됨");
    rig.alarms.alarmGo();
    EXPECT_EQ(alarmCount(rig.plant.AlarmQueue), 1) << "the mixer still stands";
    rig.card.plant().faults().mixerStopped = false;
    rig.scanOnce();
    rig.alarms.alarmGo();
    EXPECT_EQ(rig.plant.AlarmQueue, "");
}

TEST(AlarmGo, TheBellAlarmStaysAloneButMovesBehindAnotherEntry) {
    Shown rig({{kAlarmShippingBell, 0, 0, true}});
    rig.plant.AwaitTruck = true;
    rig.alarms.alarmGo();
    // While AwaitTruck is set, a lone bell entry refuses ALARM GO.
    EXPECT_EQ(rig.plant.AlarmQueue, "1900001") << "the truck is still awaited";

    raiseAlarm(rig.plant.AlarmQueue, AlarmEntry{3, 0, kAlarmManualMode, true});
    // With another entry behind it, ALARM GO drops the bell from the head and leaves only the
    // manual-mode entry.
    rig.alarms.alarmGo();
    EXPECT_EQ(rig.plant.AlarmQueue, "0300001");
    // The mixer raises it again at the end of the queue while it waits for the truck.
    raiseAlarm(rig.plant.AlarmQueue, AlarmEntry{kAlarmShippingBell, 0, 0, true});
    rig.scanOnce();
    EXPECT_EQ(rig.mimic.alarmMessage.text, "SCale3번 수동상태");
    EXPECT_EQ(rig.plant.AlarmQueue, "03000011900001");

    // Once the truck has rung, "ALARM GO" takes it even alone; the bell itself takes it wherever it stands.
    EXPECT_TRUE(rig.alarms.removeBellAlarm());
    EXPECT_EQ(rig.plant.AlarmQueue, "0300001");
    EXPECT_EQ(rig.lamp(bitOf(Lamp::AlarmPending)), 0) << "lamp reset after the removal";
    // A fresh rig, where AwaitTruck has not been set, lets ALARM GO remove a lone bell entry.
    Shown alone({{kAlarmShippingBell, 0, 0, true}});
    alone.alarms.alarmGo();
    EXPECT_EQ(alone.plant.AlarmQueue, "");
}

TEST(AlarmGo, InformingAlarmsAndClosedLabels) {
    Shown rig({{static_cast<int>(PlanRefusal::CapacityNotPositive), 0, 0, true}});
    rig.alarms.alarmGo();
    // ALARM GO removes a planning refusal with no cause to check first.
    EXPECT_EQ(rig.plant.AlarmQueue, "") << "planning's refusal is only read";

    // An entry raised after the last refresh is not answered until it has been shown.
    raiseAlarm(rig.plant.AlarmQueue, AlarmEntry{2, 0, kAlarmManualMode, true});
    rig.alarms.alarmGo();
    rig.alarms.aGoReset();
    // Both answers ignore the new entry because no scan has displayed it yet.
    EXPECT_EQ(rig.plant.AlarmQueue, "0200001");
    rig.scanOnce();
    rig.alarms.aGoReset();
    EXPECT_EQ(rig.plant.AlarmQueue, "0200001") << "A' GO RESET does not answer a manual-mode alarm";
}

TEST(BuzzerReset, SilencesTheFirstEntryAndLeavesItShown) {
    Shown silent({{1, 1, kAlarmOverWeigh, false}});
    silent.alarms.bzReset();
    // The entry was raised silent, so BUZZER RESET leaves its last character at 0 and the queue
    // unchanged.
    EXPECT_EQ(silent.plant.AlarmQueue, "0101010") << "nothing to silence";
    EXPECT_EQ(silent.label(Command::BuzzerReset), kGrey);

    Shown rig({{1, 1, kAlarmOverWeigh, true}, {2, 6, kAlarmUnderWeigh, true}});
    rig.alarms.bzReset();
    EXPECT_EQ(rig.lamp(bitOf(Lamp::BuzzerSounding)), 0);
    EXPECT_EQ(rig.label(Command::BuzzerReset), kGrey);
    // Only the last character of the first entry changes, from 1 to 0. The second entry keeps its
    // buzzer.
    EXPECT_EQ(rig.plant.AlarmQueue, "01010100206021") << "only the first entry goes silent";
    EXPECT_EQ(rig.lamp(bitOf(Lamp::BuzzerOutput)), 1) << "until the next refresh";
    rig.scanOnce();
    // The buzzer output drops only when the next scan refreshes the display.
    EXPECT_EQ(rig.lamp(bitOf(Lamp::BuzzerOutput)), 0);
    EXPECT_EQ(rig.lamp(bitOf(Lamp::AlarmPending)), 1);
    EXPECT_EQ(rig.mimic.alarmMessage.text, "SCale1번의 G1 과계량");
    EXPECT_EQ(rig.label(Command::AlarmGo), kRed);
    EXPECT_EQ(rig.label(Command::BuzzerReset), kGrey);
}

TEST(AGoReset, TakesAnOutOfRangeZeroOnlyOnAScaleInManual) {
    for (const bool manual : {true, false}) {
        SCOPED_TRACE(manual ? "manual" : "automatic");
        Shown rig;
        rig.card.plant().faults().manualMode[2] = manual;
        rig.card.plant().setTestWeightKg(2, 150);  // the zero range of scale 2 is 90 kg
        rig.scanOnce();
        ASSERT_TRUE(rig.acquisition.zero());
        // In automatic, zeroing queues no alarm, so the test raises one itself to check that A' GO
        // RESET still clears it without taking the offset.
        EXPECT_EQ(rig.plant.AlarmQueue, manual ? "0200051" : "");
        if (!manual) raiseAlarm(rig.plant.AlarmQueue, AlarmEntry{2, 0, kAlarmZeroRange, true});
        rig.scanOnce();
        const double shown = rig.weight(2);
        rig.alarms.aGoReset();
        EXPECT_EQ(rig.plant.AlarmQueue, "");
        // In manual, the offset becomes the weight shown before the answer. In automatic, it stays
        // 0.
        EXPECT_FLOAT_EQ(rig.plant.scales[2].ZeroOffset, manual ? static_cast<float>(shown) : 0.0F);
        // The settings are written in the background, so the test waits up to ten seconds before
        // reading them back.
        ASSERT_TRUE(rig.settingsWriter.waitUntilWritten(std::chrono::seconds(10)));
        EXPECT_EQ(rig.settings.get("QuPanel", "SetG", "SpanEd"), packZeroOffsets(rig.plant));
        rig.scanOnce();
        // Allows 2 kg of noise. The manual scale reads near zero afterwards, while the automatic
        // one still reads about 150 kg.
        EXPECT_NEAR(rig.weight(2), manual ? 0 : 150, 2);
    }
}

TEST(ForcedDischargeAnswers, CompleteOrResumeTheDischarge) {
    enum class Answer { AGoReset, AlarmGo };
    struct Case {
        const char* intent;
        Answer answer;
        int option85;
        Step after;
        int bits;
    };
    // Option 85 makes ALARM GO complete the discharge like A' GO RESET. Without the option, ALARM
    // GO resumes the saved Discharging step and sets the output row.
    const Case cases[] = {
        {"A' GO RESET counts the discharge as done", Answer::AGoReset, 0, Step::Done, 0},
        {"ALARM GO with option 85 as well", Answer::AlarmGo, 1, Step::Done, 0},
        {"ALARM GO reopens the discharge gate", Answer::AlarmGo, 0, Step::Discharging, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        // Scale 3 was stopped while discharging: outputs cleared, step saved, alarm queued.
        Shown rig({{3, 0, kAlarmForcedDischarge, true}}, [&](Plant& p) { p.settings.Options[85] = c.option85; });
        ScaleRecord& scale = rig.plant.scales[3];
        scale.step = Step::ForcedDischarge;
        scale.SavedStep = Step::Discharging;
        rig.mimic.scales[3].discharging = true;
        // Calls refreshDisplay directly so the step set above is seen without running a full scan.
        rig.alarms.refreshDisplay();
        EXPECT_FALSE(rig.mimic.scales[3].discharging) << "its discharge picture goes while the alarm is shown";
        EXPECT_EQ(rig.label(Command::AGoReset), kRed);
        if (c.answer == Answer::AGoReset) {
            rig.alarms.aGoReset();
        } else {
            rig.alarms.alarmGo();
        }
        EXPECT_EQ(rig.plant.AlarmQueue, "");
        EXPECT_EQ(scale.step, c.after);
        // Reads the scale's output row from the simulated card: 0 when the discharge is done, the
        // case's bits when the gate is reopened.
        EXPECT_EQ(rig.card.outputRow(scale.OutRow), c.bits);
    }
}

}  // namespace
}  // namespace kelmar
