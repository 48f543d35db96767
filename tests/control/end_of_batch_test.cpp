// The end of a batch on its own: taking up the next order in each of its
// cases, recording a batch whose store fails, the mixing seconds in the stored
// row, and the slump curve sampled while the batch mixes.
#include "control/end_of_batch.h"

#include <gtest/gtest.h>

#include <string>

#include "control/discharge_rig.h"

namespace kelmar {
namespace {

using testing::DischargeRig;

constexpr double kDesign = 2524;

// Each case starts from the same state: order 1 planned, marked started and its start lamp off, so
// the start lamp and the red command colour show only when takeUpNextOrder makes an order ready
// again. The link and continuous-work switches pick the path, and a second queued order is
// optional.
TEST(TakeUpNextOrder, EachWayAnOrderEnds) {
    enum class Next { Office, SameAgain, Queued, Nothing, Unplannable };
    struct Case {
        const char* intent;
        bool link;
        bool continuous;
        // A design number with no stored design (9999) makes planning refuse the order that moved
        // up.
        double queuedDesign;  // design of the order in row 2; 0 for none
        Next next;
    };
    const Case cases[] = {
        {"link on: the office is told and sends the next order", true, false, kDesign, Next::Office},
        {"continuous work: the same order again", false, true, kDesign, Next::SameAgain},
        {"the next queued order moves up and is planned", false, false, kDesign, Next::Queued},
        {"an empty queue: back to waiting", false, false, 0, Next::Nothing},
        {"an order planning refuses is not made ready", false, false, 9999, Next::Unplannable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        DischargeRig rig;
        Plant& plant = rig.plant;
        rig.storeDesign(kDesign, "25-24-150", 40, 2.5);
        rig.queueOrder(1, kDesign, "25-24-150", 7.5F, 1234);
        // The head order must plan first, or the cases below would test a plan that never existed.
        ASSERT_EQ(rig.planHead().outcome, PlanOutcome::Planned);
        plant.orders[1].Started = "1";
        // Cleared here so that a lit lamp after the call can only come from takeUpNextOrder.
        plant.panel.lamp(Lamp::WeighingStart) = 0;
        if (c.queuedDesign > 0) rig.queueOrder(2, c.queuedDesign, "next", 2.5F, 5678);
        plant.ShippingLinkOn = c.link;
        plant.panel.lamp(Lamp::ContinuousWork) = c.continuous ? 1 : 0;

        rig.discharge.endOfBatch().takeUpNextOrder();

        EXPECT_EQ(rig.mimic.truckGrid.at(1, 3), "1234") << "the finished order on the truck grid";
        EXPECT_EQ(rig.mimic.batchNumber.text, "0");
        // Only the same order again or a queued order that planned leaves the plant ready to
        // weigh; the office link waits for a list and the other two cases leave nothing to start.
        const bool ready = c.next == Next::SameAgain || c.next == Next::Queued;
        EXPECT_EQ(plant.panel.lamp(Lamp::WeighingStart), ready ? 1 : 0);
        EXPECT_EQ(rig.mainScreen.commands[Command::WeighingStart].foreColour, ready ? kRed : kGrey);
        // Only the office case sends a shipping frame, and its text is "N".
        const bool shipped = !plant.OutQueue.empty() && plant.OutQueue.back().kind == OutKind::ShippingFrame;
        EXPECT_EQ(shipped && plant.OutQueue.back().text == "N", c.next == Next::Office);
        switch (c.next) {
            case Next::Office:
                EXPECT_EQ(plant.orders[1].SN, 0) << "the head row is cleared";
                EXPECT_EQ(rig.mimic.orderGrid.at(1, 0), "");
                EXPECT_EQ(plant.orders[2].CarNo, 5678) << "the queue does not move; the office sends the next list";
                EXPECT_EQ(rig.mimic.gsLine.text, "G.S 계량대기");
                break;
            case Next::SameAgain:
                EXPECT_EQ(plant.orders[1].CarNo, 1234);
                EXPECT_EQ(plant.orders[1].Started, "") << "to be started again";
                EXPECT_EQ(plant.planned[1].CN, 1234);
                EXPECT_EQ(rig.mimic.gsLine.text, "G.S 계량가능");
                break;
            case Next::Queued:
                EXPECT_EQ(plant.orders[1].CarNo, 5678);
                EXPECT_EQ(plant.planned[1].CN, 5678);
                EXPECT_EQ(plant.scales[1].BatchTotal, 1);
                EXPECT_GT(plant.scales[1].ShownSet, 0) << "the scales show the new order's first set points";
                EXPECT_EQ(rig.mimic.gsLine.text, "G.S 계량가능");
                break;
            case Next::Nothing:
                EXPECT_EQ(plant.orders[1].SN, 0);
                EXPECT_EQ(rig.mimic.gsLine.text, "G.S 계량대기");
                EXPECT_EQ(rig.mimic.cwaLine.text, "C.W.A 계량대기");
                for (int s = 1; s <= plant.ScaleCount; ++s) {
                    EXPECT_EQ(plant.scales[s].ShownSet, 0);
                    // The shown set point keeps each scale's decimals: scale 6 shows one, scales 7
                    // and up two, the others whole kilograms.
                    EXPECT_EQ(rig.mimic.scales[s].setValue.text, s == 6 ? "0.0" : s >= 7 ? "0.00" : "0");
                }
                EXPECT_EQ(rig.mimic.scales[5].materialName.text, "C");
                break;
            case Next::Unplannable:
                EXPECT_EQ(plant.orders[1].SN, 9999);
                EXPECT_EQ(plant.planned[1].CN, 1234) << "the tables still hold the finished order's plan";
                break;
        }
    }
}

// assembleFinished copies discharged record 2 into finished row 1 and empties it.
// recordLoadedBatch then has to count, print and clear that row even though the work date names no
// database. The failure goes only to the maintainer's log, never to an alarm.
TEST(RecordLoadedBatch, ABatchWhoseStoreFailsIsStillCountedPrintedAndCleared) {
    DischargeRig rig;
    Plant& plant = rig.plant;
    plant.WorkDate = "2026121";  // no month database and no log file can be named after this
    BatchRecord& discharged = plant.discharged[2];
    discharged.M3 = 2.5F;
    discharged.SN = kDesign;
    discharged.SetKg[1] = 1300;
    discharged.ActKg[1] = 1296;
    plant.planned[2].TimeTexts[1] = "075930";
    plant.mixer.LoadBatchNo = 2;
    rig.discharge.endOfBatch().assembleFinished(2, 2);
    EXPECT_TRUE(plant.LastBatch);
    EXPECT_EQ(plant.finished[1].CCt, "22");
    EXPECT_EQ(plant.finished[1].TimeTexts[1], "075930") << "when its C.W.A weighing began";
    EXPECT_EQ(plant.finished[1].AuxKg[1], 1296);
    EXPECT_EQ(discharged.ActKg[1], 0) << "the discharged record is emptied";

    rig.folder.clearLog();
    rig.discharge.endOfBatch().recordLoadedBatch();

    EXPECT_TRUE(rig.folder.logged("not stored")) << "the failure is kept for the maintainer";
    EXPECT_EQ(plant.DaySerial, 1);
    // DaySerial, BatchNo and StoredSerial all advance by one despite the failed store, so later
    // batches keep their numbers.
    EXPECT_EQ(plant.BatchNo, 1);
    EXPECT_EQ(plant.StoredSerial, 1);
    EXPECT_FALSE(plant.OutQueue.empty()) << "printed all the same";
    EXPECT_EQ(plant.finished[1].ActKg[1], 0) << "the record is cleared so that it is never stored twice";
    EXPECT_EQ(plant.finished[4].CCt, "22") << "the mixer knows its batch";
    EXPECT_EQ(plant.finished[5].TimeTexts[3], "080000");
    EXPECT_EQ(plant.mixer.OrderDone, 1);
    EXPECT_EQ(plant.mixer.LastOrderBatch, 2);
    EXPECT_FALSE(plant.LastBatch);
    EXPECT_EQ(plant.out(Out::LastBatchOfOrder), 1);
    EXPECT_EQ(plant.finished[3].M3, 0) << "the order's totals start afresh";
}

// One row is stored under day serial 1. recordMixingSeconds writes into the row named by
// StoredSerial, and a serial with no row yet still counts as success.
TEST(MixingSeconds, AreWrittenIntoTheRowOfTheBatchLastStored) {
    DischargeRig rig;
    Plant& plant = rig.plant;
    plant.finished[1].M3 = 2.5F;
    plant.finished[1].SetKg[1] = 1300;
    plant.finished[1].ActKg[1] = 1296;
    plant.DaySerial = 1;
    ASSERT_TRUE(saveBatchRecord(plant).ok());

    plant.StoredSerial = 1;
    EXPECT_TRUE(rig.discharge.endOfBatch().recordMixingSeconds(43.4).ok());
    plant.StoredSerial = 2;
    EXPECT_TRUE(rig.discharge.endOfBatch().recordMixingSeconds(50).ok()) << "no row: nothing to note";

    const std::vector<DbRow> rows = rig.storedRows();
    ASSERT_EQ(rows.size(), 1u);
    // 43.4 s is kept as whole seconds, "43", and only HCo changes.
    EXPECT_EQ(rows[0].text("HCo"), "43");
    EXPECT_EQ(rows[0].real("SN"), 0) << "the rest of the row is untouched";

    // Like the seven-character date above, this date names no month database, so the update
    // reports failure instead of passing silently.
    plant.WorkDate = "20261";
    EXPECT_FALSE(rig.discharge.endOfBatch().recordMixingSeconds(43).ok());
}

TEST(Mixing, TheSlumpCurveHasOnePointPerSecondUpTo90ThenRunsFlat) {
    // Limits[3] = 95 is the mixing time a batch without a design takes, as the next check
    // confirms.
    DischargeRig rig([](Plant& p) { p.settings.Limits[3] = 95; });
    Plant& plant = rig.plant;
    plant.mixer.LoadBatchNo = 3;
    MixerPhases& mixer = rig.discharge.mixer();
    mixer.startMixing();
    EXPECT_EQ(plant.mixer.MixTime, 95) << "the plant's mixing time for a batch without a design";
    EXPECT_EQ(plant.out(Out::Mixing), 1);
    EXPECT_EQ(rig.mimic.mixerLine.text, "[3]믹싱 중");

    // The slump reads the mixing second it is taken in, plus a half; one scan
    // comes 2.5 s late around second 40.
    bool lateScanDone = false;
    // Each pass advances the clock one 30 ms scan and sets the slump from the mixing second it
    // falls in. It runs until the mixer leaves phase 1.
    while (plant.mixer.MixerPhase == 1) {
        const bool late = !lateScanDone && mixer.mixingSeconds() >= 39.5;
        lateScanDone = lateScanDone || late;
        rig.clock.advanceMs(late ? 2500 : 30);
        // Slump reads floor(seconds) + 0.5, so the point stored for second s is s + 0.5 when scans
        // are regular.
        plant.Slump = static_cast<double>(intFloor(mixer.mixingSeconds())) + 0.5;
        rig.discharge.mixerStep();
    }
    const OneBased<float, 100>& curve = plant.SlumpCurves[3];
    for (int s = 1; s <= 90; ++s) {
        // The late scan jumps from about 39.5 s to about 42 s and reads 42.5, and the skipped
        // seconds 40 to 42 all take that one reading.
        const bool late = s >= 40 && s <= 42;
        EXPECT_EQ(curve[s], late ? 42.5F : s + 0.5F) << "second " << s;
    }
    // The curve has 100 points but is sampled only to second 90; 91 to 100 all hold 95.5, the
    // reading taken as the 95 s mixing ended.
    for (int s = 91; s <= 100; ++s) EXPECT_EQ(curve[s], 95.5F) << "second " << s;
    // When mixing ends, phase 2 begins, the mixing output drops, the done lamp lights and both
    // screens name batch 3.
    EXPECT_EQ(plant.mixer.MixerPhase, 2);
    EXPECT_EQ(plant.out(Out::Mixing), 0);
    EXPECT_EQ(plant.panel.lamp(Lamp::MixingDone), 1);
    EXPECT_EQ(rig.mimic.mixerLine.text, "[3]믹싱 완료");
    EXPECT_EQ(rig.mainScreen.labels[kMainMixerLabel].text, "[3]믹싱 끝");
}

}  // namespace
}  // namespace kelmar
