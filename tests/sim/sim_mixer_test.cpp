// Mixer loading, mixer current, door, truck, and the faults as the inputs show them.
#include <gtest/gtest.h>

#include "sim/sim_rig.h"

namespace kelmar::testing {
namespace {

// Output row 16 carries the mixer commands; the three masks below are bits within it.
constexpr int kMixerRow = 16;
constexpr int kLoadingPermit = 1 << 2;
constexpr int kOpenDoor = 1 << 5;
constexpr int kCloseDoor = 1 << 7;

// Weighs and discharges gravel on scale 1 and cement on scale 5, so that the
// intermediate bin holds aggregates and the cement waits in its hopper.
void prepareBatch(SimRig& rig) {
    // Both scales feed coarse for 10 s, then stop and settle for 1 s. Only scale 1 discharges, so
    // the cement stays in hopper 5 until a test opens it.
    rig.coarse(1, 1);
    rig.coarse(5, 1);
    rig.run(10.0);
    rig.stop(1);
    rig.stop(5);
    rig.run(1.0);
    rig.writeRow(outRowOfScale(1), kDischarge);
    // Waiting beltTravelS + 12 s lets the aggregate cross the belt into the intermediate bin. The
    // stop that follows clears the discharge output.
    rig.run(rig.card.plant().config().beltTravelS + 12.0);
    rig.stop(1);
}

TEST(SimMixer, LoadingPermissionBringsTheIntermediateBinInAndLoadingDoneRises) {
    SimRig rig;
    prepareBatch(rig);
    PlantModel& plant = rig.card.plant();
    const double aggregates = plant.intermediateBinKg();
    ASSERT_GT(aggregates, 1000.0);
    EXPECT_FALSE(rig.input(kLoadingDone));
    rig.run(3.0);
    // For 3 s without the permit, the intermediate bin keeps all its aggregates.
    EXPECT_NEAR(plant.intermediateBinKg(), aggregates, 1e-6) << "nothing moves without the permission";

    rig.writeRow(kMixerRow, kLoadingPermit);
    rig.run(1.0);
    EXPECT_FALSE(rig.input(kLoadingDone));
    EXPECT_LT(plant.intermediateBinKg(), aggregates);
    // runUntil returns the seconds until the condition held, or a negative value if the 20 s limit
    // passed first.
    const double done = rig.runUntil([&] { return rig.input(kLoadingDone); }, 20.0);
    ASSERT_GE(done, 0.0);
    // The whole aggregate load reaches the mixer within 0.01 kg, and the bin-empty input rises
    // with it.
    EXPECT_NEAR(plant.mixerKg(), aggregates, 0.01);
    EXPECT_TRUE(rig.input(kBinEmpty));

    // The C.W.A group discharges while loading is still permitted.
    const double cement = plant.hopperKg(5);
    rig.writeRow(outRowOfScale(5), kDischarge | kVibrator);
    rig.run(12.0);
    EXPECT_NEAR(plant.mixerKg(), aggregates + cement, 0.01);
    EXPECT_TRUE(rig.input(kLoadingDone));
    rig.writeRow(kMixerRow, 0);
    // Clearing the permit drops loading done at once, with no time run in between.
    EXPECT_FALSE(rig.input(kLoadingDone)) << "loading done belongs to the permission";
}

TEST(SimMixer, MixerCurrentRisesWithTheLoadAndSettlesBySlump) {
    // Each slump gets its own rig. The lambda returns the settled ammeter count and passes the
    // peak back through the pointer.
    auto settledRaw = [](double slumpCm, double* peakRaw) {
        SimRig rig;
        rig.card.plant().setMixSlumpCm(slumpCm);
        prepareBatch(rig);
        const int idle = rig.card.ammeterRaw(1);
        // An empty running mixer reads about 360 + 150 = 510 counts.
        EXPECT_NEAR(idle, 360 + 15 / 0.1, 4) << "empty mixer running";
        rig.writeRow(kMixerRow, kLoadingPermit);
        rig.writeRow(outRowOfScale(5), kDischarge | kVibrator);
        int peak = 0;
        // 400 steps of 0.03 s give 12 s of loading, keeping the highest count seen.
        for (int i = 0; i < 400; ++i) {
            rig.run(0.03);
            peak = std::max(peak, rig.card.ammeterRaw(1));
        }
        rig.writeRow(kMixerRow, 0);
        rig.run(90.0);
        *peakRaw = peak;
        EXPECT_LT(rig.card.ammeterRaw(1), peak - 50) << "mixing brings the current down";
        EXPECT_EQ(rig.card.ammeterRaw(2), 360) << "other channels idle";
        return rig.card.ammeterRaw(1);
    };
    double peakStiff = 0, peakWet = 0;
    const int stiff = settledRaw(5, &peakStiff);
    const int wet = settledRaw(20, &peakWet);
    // The peak must exceed 610 counts, which is 100 above the idle 510.
    EXPECT_GT(peakStiff, 360 + 15 / 0.1 + 100) << "the dry load draws current";
    EXPECT_GT(stiff, wet + 50) << "a stiff mix draws more than a wet one";
}

// slowFactor is both injected as the door fault and multiplied into doorTravelS, so the expected
// travel time scales with it.
struct DoorCase {
    const char* name;
    double slowFactor;
};

class SimDoor : public ::testing::TestWithParam<DoorCase> {};

TEST_P(SimDoor, InputsFollowTheOutputsAfterTheTravelTime) {
    SimRig rig;
    rig.card.plant().faults().doorSlowFactor = GetParam().slowFactor;
    const double travel = rig.card.plant().config().doorTravelS * GetParam().slowFactor;
    EXPECT_TRUE(rig.input(kDoorClosed));
    EXPECT_FALSE(rig.input(kDoorOpen));

    rig.writeRow(kMixerRow, kOpenDoor);
    rig.run(0.09);
    EXPECT_FALSE(rig.input(kDoorClosed)) << "half open";
    EXPECT_FALSE(rig.input(kDoorOpen)) << "half open";
    // With 0.09 s already run, the door must still be short of open at travel − 0.21 s and open by
    // travel + 0.09 s.
    rig.run(travel - 0.3);
    EXPECT_FALSE(rig.input(kDoorOpen));
    rig.run(0.3);
    EXPECT_TRUE(rig.input(kDoorOpen));

    rig.writeRow(kMixerRow, kCloseDoor);
    // When closing, the closed input must appear between travel − 0.15 s and travel + 0.15 s.
    rig.run(travel - 0.15);
    EXPECT_FALSE(rig.input(kDoorClosed));
    EXPECT_FALSE(rig.input(kDoorOpen));
    rig.run(0.3);
    EXPECT_TRUE(rig.input(kDoorClosed));
}

// The name generator gives the two instances the readable suffixes healthy and slow.
INSTANTIATE_TEST_SUITE_P(Speeds, SimDoor,
                         ::testing::Values(DoorCase{"healthy", 1.0}, DoorCase{"slow", 2.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimDoorFault, AStuckDoorNeverMovesAndAnOpenDoorEmptiesTheMixer) {
    SimRig rig;
    prepareBatch(rig);
    rig.writeRow(kMixerRow, kLoadingPermit);
    rig.run(15.0);
    const double load = rig.card.plant().mixerKg();
    ASSERT_GT(load, 1000.0);

    rig.card.plant().faults().doorStuck = true;
    rig.writeRow(kMixerRow, kOpenDoor);
    // For 10 s under an open command the stuck door stays closed and the mixer load is unchanged.
    // Once freed, the still-set command opens it and the load is delivered.
    rig.run(10.0);
    EXPECT_TRUE(rig.input(kDoorClosed));
    EXPECT_NEAR(rig.card.plant().mixerKg(), load, 1e-6);

    rig.card.plant().faults().doorStuck = false;
    rig.run(20.0);
    EXPECT_TRUE(rig.input(kDoorOpen));
    EXPECT_NEAR(rig.card.plant().deliveredKg(), load, 0.01) << "the concrete went into the truck";
}

TEST(SimTruck, TheDriverRingsAfterArrivingUnlessHeNeverDoes) {
    for (bool neverRings : {false, true}) {
        SimRig rig;
        const SimPlantConfig& c = rig.card.plant().config();
        rig.card.plant().faults().truckNeverRings = neverRings;
        // Bit 0 of row 15 calls the truck. Bell timing is measured from this write.
        rig.writeRow(15, 0x01);  // truck call
        rig.run(0.3);
        EXPECT_FALSE(rig.card.plant().truckPresent()) << "the loaded truck leaves";
        const double rings = rig.runUntil([&] { return rig.input(kBell); }, 60.0);
        if (neverRings) {
            EXPECT_LT(rings, 0.0);
            EXPECT_TRUE(rig.card.plant().truckPresent()) << "the truck came all the same";
            continue;
        }
        // The 0.3 s already run is added back, so the bell comes truckArrivalS + bellDelayS after
        // the call, within 0.05 s.
        EXPECT_NEAR(rings + 0.3, c.truckArrivalS + c.bellDelayS, 0.05);
        EXPECT_TRUE(rig.card.plant().truckPresent());
        rig.writeRow(15, 0x00);  // the program saw the bell
        // After the call is cleared, the bell stays on for bellPressS. It is checked 0.1 s before
        // and 0.1 s after that time.
        rig.run(c.bellPressS - 0.1);
        EXPECT_TRUE(rig.input(kBell));
        rig.run(0.2);
        EXPECT_FALSE(rig.input(kBell)) << "the driver lets go";
    }
}

TEST(SimFaults, EachInjectedFaultShowsAtTheInputs) {
    SimRig rig;
    PlantModel& plant = rig.card.plant();
    SimFaults& f = plant.faults();
    EXPECT_EQ(rig.inputs() & (kBeltRunning | kMixerRunning | 1), kBeltRunning | kMixerRunning | 1);

    f.beltStopped = true;
    EXPECT_FALSE(rig.input(kBeltRunning));
    f.mixerStopped = true;
    EXPECT_FALSE(rig.input(kMixerRunning));
    EXPECT_EQ(rig.inputs() & 1, 0) << "the mixer's signal goes with its motor";
    f.manualMode[3] = true;
    // Manual mode on scale n clears bit n−1 at offset 70, so scale 3 leaves 0xFB.
    EXPECT_EQ(rig.inputs(70), 0xFF & ~(1 << 2));
    f.beltStopped = f.mixerStopped = false;
    f.manualMode[3] = false;
    EXPECT_TRUE(rig.input(kBeltRunning));
    EXPECT_TRUE(rig.input(kMixerRunning));
    EXPECT_EQ(rig.inputs(70), 0xFF);
}

TEST(SimFaults, AStoppedBeltHoldsTheAggregatesAndAStoppedMixerTheIntermediateBin) {
    SimRig rig;
    PlantModel& plant = rig.card.plant();
    rig.coarse(1, 1);
    rig.run(5.0);
    rig.stop(1);
    rig.run(1.0);
    plant.faults().beltStopped = true;
    rig.writeRow(outRowOfScale(1), kDischarge);
    // During 20 s of discharge with the belt stopped, over 500 kg waits on the belt and the
    // bin-empty input stays on. Restarting the belt moves all of it.
    rig.run(20.0);
    EXPECT_TRUE(rig.input(kBinEmpty));
    EXPECT_GT(plant.beltKg(), 500.0);
    plant.faults().beltStopped = false;
    rig.run(rig.card.plant().config().beltTravelS + 1.0);
    EXPECT_FALSE(rig.input(kBinEmpty));
    EXPECT_NEAR(plant.beltKg(), 0.0, 1e-6);

    plant.faults().mixerStopped = true;
    rig.writeRow(kMixerRow, kLoadingPermit);
    const double held = plant.intermediateBinKg();
    rig.run(10.0);
    EXPECT_NEAR(plant.intermediateBinKg(), held, 1e-6);
    EXPECT_FALSE(rig.input(kLoadingDone));
    // The stopped mixer reads the zero count of 360 even with loading permitted.
    EXPECT_EQ(rig.card.ammeterRaw(1), 360) << "no current without the motor";
}

TEST(SimFaults, AStuckGateKeepsFeedingAndAShortGateFeedsLittle) {
    SimRig rig;
    PlantModel& plant = rig.card.plant();
    const SimGate& g = rig.gate(5, 1);

    plant.faults().gateStuckOpen[5][1] = true;
    rig.fine(5, 1);
    rig.run(2.0, 5);
    rig.stop(5);
    rig.run(1.0, 5);
    const double afterStop = rig.weight(5);
    rig.run(4.0, 5);
    // Once stopped and settled, the gate stuck open keeps feeding at the fine rate, about 4 ×
    // fineKgS over 4 s within 15%.
    EXPECT_NEAR(rig.weight(5) - afterStop, 4.0 * g.fineKgS, 4.0 * g.fineKgS * 0.15) << "stuck at the fine rate";
    plant.faults().gateStuckOpen[5][1] = false;
    rig.run(1.0, 5);
    const double freed = rig.weight(5);
    rig.run(2.0, 5);
    // Once the gate is released and the scale has settled for 1 s, the weight moves by less than 1
    // kg over 2 s.
    EXPECT_NEAR(rig.weight(5), freed, 1.0);

    plant.faults().gateShortfall[5][2] = 0.8;
    const SimGate& g2 = rig.gate(5, 2);
    rig.coarse(5, 2);
    rig.run(1.0, 5);
    const double before = rig.weight(5);
    rig.run(5.0, 5);
    // A shortfall of 0.8 leaves 0.2 of the coarse rate. For example, 50 kg/s would feed 10 kg/s.
    // The first second is excluded from the average.
    EXPECT_NEAR((rig.weight(5) - before) / 5.0, 0.2 * g2.coarseKgS, 0.2 * g2.coarseKgS * 0.15);
}

}  // namespace
}  // namespace kelmar::testing
