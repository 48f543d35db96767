/*
 * Checks what one scan of the control cycle does, driving the plant through ControlRig, which
 * holds the plant record, the simulated card, the output sink, the mimic and main screen, the
 * clock and the sequencer. Each test sets plant fields directly, advances with scanOnce, runFor or
 * runUntil, then reads back the plant, the card and the views. The tests cover the output queue
 * giving up one entry per scan, what keeps working with the card switched off, a timed state that
 * crosses midnight, the feeding and discharge pictures, and a fault in one scale that leaves the
 * others running.
 */
#include "control/scan_cycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/alarm_queue.h"
#include "control/control_rig.h"
#include "platform/diag_log.h"

namespace kelmar {
namespace {

using testing::ControlRig;
using Sent = MemoryOutputSink::Sent;

// Every case queues the same four entries, so the sizes left after each scan are the same whether
// the printer is open or not: an entry is taken off the queue on its scan even when it is not
// sent.
TEST(ScanCycle, SendsOneQueuedEntryPerScanOldestFirst) {
    struct Case {
        const char* intent;
        bool printerOpen;
        std::vector<Sent> expected;
    };
    const Case cases[] = {
        {"printer open: print pieces and frames in order; an unknown kind is dropped", true,
         {{OutKind::PrintPiece, "piece 1"}, {OutKind::ShippingFrame, "R"}, {OutKind::PrintPiece, "piece 2"}}},
        {"printer closed: print pieces are dropped without trace", false, {{OutKind::ShippingFrame, "R"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        ControlRig rig;
        rig.output.printerOpen = c.printerOpen;
        // The entry cast from 3 has no matching kind in either expected list, so it leaves the
        // queue without reaching the sink.
        rig.plant.OutQueue = {{OutKind::PrintPiece, "piece 1"},
                              {OutKind::ShippingFrame, "R"},
                              {static_cast<OutKind>(3), "nowhere"},
                              {OutKind::PrintPiece, "piece 2"}};
        std::vector<std::size_t> left;
        // Five scans for four entries: the fifth shows that an empty queue stays at 0 and sends
        // nothing more.
        for (int scan = 0; scan < 5; ++scan) {
            rig.scanOnce();
            left.push_back(rig.plant.OutQueue.size());
        }
        EXPECT_EQ(left, (std::vector<std::size_t>{3, 2, 1, 0, 0}));
        EXPECT_EQ(rig.output.sent, c.expected);
    }
}

// With IoEnabled at 0, a 500 kg test weight and an 800 kg set point would otherwise start feeding
// scale 1. Here the step stays at StartBatch and the weight and input stay at 0, yet the queued
// frame is still sent and the belt alarm still reaches the mimic and lamp [1][5].
TEST(ScanCycle, WithoutTheCardOnlyOutputAndAlarmTextGoOn) {
    ControlRig rig;
    rig.plant.IoEnabled = 0;
    rig.card.plant().setTestWeightKg(1, 500);
    rig.setPoint(1, 800);
    rig.startWeighing();
    rig.plant.OutQueue = {{OutKind::ShippingFrame, "O"}};
    raiseAlarm(rig.plant.AlarmQueue, AlarmEntry{kAlarmBeltStopped, 0, 0, true});
    rig.runFor(1);
    EXPECT_EQ(rig.output.sent, (std::vector<Sent>{{OutKind::ShippingFrame, "O"}}));
    EXPECT_EQ(rig.mimic.alarmMessage.text, "벨트콘베어 정지 됨");
    EXPECT_EQ(rig.plant.panel.Lamp[1][5], 1);
    EXPECT_EQ(rig.step(1), Step::StartBatch) << "no sequence moves";
    EXPECT_EQ(rig.weight(1), 0) << "no weight is read";
    EXPECT_EQ(rig.plant.panel.In[4][7], 0) << "no input is read";
}

TEST(ScanCycle, ATimedStateRunsAcrossMidnight) {
    ControlRig rig;
    rig.setPoint(1, 800);
    rig.startWeighing();
    ASSERT_TRUE(rig.runUntil([&] { return rig.step(1) == Step::SettleFeed; }, 60));
    // The scale starts settling at 23:59:59.5 for 2 s.
    rig.clock.set(DateTime{2026, 12, 12, 23, 59, 59, 500});
    // StepClock is taken from the same clock reading, so the 2 s settle is timed from 86399.5 and
    // must end at 1.5 after secondsSinceMidnight wraps to 0.
    rig.plant.scales[1].StepClock = rig.clock.secondsSinceMidnight();
    std::vector<double> settling;
    // The 200-sample cap ends the loop if the scale never leaves SettleFeed, for instance when the
    // wrap is mistaken for a negative time.
    while (rig.step(1) == Step::SettleFeed && settling.size() < 200) {
        rig.scanOnce();
        settling.push_back(rig.clock.secondsSinceMidnight());
    }
    ASSERT_GE(settling.size(), 2u);
    EXPECT_GE(settling.back(), 1.5) << "left at or after 00:00:01.5";
    EXPECT_LT(settling[settling.size() - 2], 1.5) << "not before";
    EXPECT_GT(settling.front(), 86399) << "started before midnight";
}

TEST(ScanCycle, FeedingPicturesBlinkByGroupAndDischargePicturesFollowTheGate) {
    ControlRig rig([](Plant& p) { p.dosingSteps[1].Mige[1] = 400; });
    rig.setPoint(1, 2000);
    rig.startWeighing();
    // Starting where the G.S group's blink counter reads 30 fixes the phase, so the 30 sampled
    // scans always give 14 wide pictures and then 16 hidden ones.
    ASSERT_TRUE(rig.runUntil([&] { return rig.step(1) == Step::Coarse && rig.sequencer.groups().gs.blink == 30; }, 5));

    std::string pattern;  // one character a scan: 'W' wide picture, 'N' narrow, '.' hidden
    auto sample = [&] {
        const MimicScaleView& v = rig.mimic.scales[1];
        pattern += !v.feeding ? '.' : v.feedingWide ? 'W' : 'N';
    };
    for (int scan = 0; scan < 30; ++scan) {
        rig.scanOnce();
        sample();
    }
    EXPECT_EQ(pattern, std::string(14, 'W') + std::string(16, '.'));
    EXPECT_FALSE(rig.mimic.scales[2].feeding) << "a scale with nothing to feed never shows it";

    ASSERT_TRUE(rig.runUntil([&] { return rig.step(1) == Step::Fine && rig.sequencer.groups().gs.blink == 30; }, 30));
    pattern.clear();
    rig.scanOnce();
    sample();
    EXPECT_EQ(pattern, "N") << "jogging shows the narrow picture";

    // Any scale whose discharge gate is open shows its discharge picture.
    rig.plant.outputImage[rig.plant.scales[6].OutRow][8] = 1;
    rig.scanOnce();
    EXPECT_TRUE(rig.mimic.scales[6].discharging);
    EXPECT_FALSE(rig.mimic.scales[5].discharging);
}

// OutRow 0 breaks only scale 3. Scale 3 stays at StartBatch while scale 4 reaches Coarse in the
// same second. The recent log is cleared first, so the count covers this one second of scans only.
TEST(ScanCycle, AFaultInOneScaleStepSkipsOnlyThatStep) {
    ControlRig rig;
    rig.setPoint(6, 800);  // S1 on scale 3
    rig.setPoint(7, 800);  // S2 on scale 4
    rig.startWeighing();
    rig.plant.scales[3].OutRow = 0;  // a broken table: scale 3 has no output row
    diag().clearRecent();
    rig.runFor(1);
    EXPECT_EQ(rig.step(3), Step::StartBatch);
    EXPECT_EQ(rig.step(4), Step::Coarse) << "the scales after it go on";
    int reports = 0;
    for (const std::string& line : diag().recent()) reports += line.find("[scan] scale 3:") != std::string::npos;
    EXPECT_EQ(reports, 1) << "reported once, not every scan";
}

}  // namespace
}  // namespace kelmar
