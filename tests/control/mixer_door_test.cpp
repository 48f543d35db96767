// "Close when empty": the mixer door shuts once the mixer current has settled at its
// idle level, and at the latest when the door time runs out; a current channel that
// reads nothing leaves the door time in charge.
#include <gtest/gtest.h>

#include "control/discharge_rig.h"
#include "control/mixer_phases.h"

namespace kelmar {
namespace {

using testing::DischargeRig;

TEST(MixerDoor, ClosesWhenTheMixerIsEmptyOrAtTheLatestByTheDoorTime) {
    struct Case {
        const char* intent;
        int closeWhenEmpty;
        bool deadChannel;
        bool early;
    };
    const Case cases[] = {
        {"close when empty: the door shuts soon after the mixer has emptied", 1, false, true},
        {"the setting off: the door time, as always", 0, false, false},
        {"a current channel that reads nothing: the door time", 1, true, false},
    };
    constexpr double kDoorTimeS = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        DischargeRig rig([&](Plant& p) {
            p.settings.limit(Limit::DoorOpenS) = kDoorTimeS;
            p.settings.limit(Limit::CloseWhenEmpty) = static_cast<float>(c.closeWhenEmpty);
            p.settings.limit(Limit::MixerIdleA) = 16;
            p.settings.limit(Limit::MixerIdleSettleS) = 2;
            AmmeterChannel& mixer = p.ammeters[kMixerCurrentChannel];
            mixer.Source = 1;
            mixer.Zero = 360;
            mixer.Factor = 0.1;
        });
        rig.storeDesign(2524, "25-24-150", 40, 2.5);
        rig.queueOrder(1, 2524, "25-24-150", 2.5F, 1234);
        ASSERT_EQ(rig.planHead().batchCount, 1);
        rig.pressWeighingStart();

        const PlantModel& sim = rig.card.plant();
        double openedAt = -1, closingAt = -1, loadKg = 0;
        double elapsed = 0;
        const bool closed = rig.runUntil(
            [&] {
                // The ammeter unit's reading, as the ammeter link would deliver it.
                rig.plant.AmmeterRaw[1] = c.deadChannel ? 0 : sim.ammeterRaw(1);
                const auto phase = static_cast<MixerPhase>(rig.plant.mixer.MixerPhase);
                if (phase == MixerPhase::Open && openedAt < 0) {
                    openedAt = elapsed;
                    loadKg = sim.mixerKg();
                }
                if (phase == MixerPhase::Closing && closingAt < 0) closingAt = elapsed;
                elapsed += 0.03;
                return closingAt >= 0 && sim.doorPosition() == 0;
            },
            600);
        ASSERT_TRUE(closed) << "the door opened and closed again";
        ASSERT_GT(loadKg, 1000) << "the batch was in the mixer when the door opened";
        const double openS = closingAt - openedAt;
        if (c.early) {
            EXPECT_LT(openS, kDoorTimeS - 5) << "the door shut well before the door time";
        } else {
            EXPECT_GE(openS, kDoorTimeS - 0.05);
        }
        EXPECT_LT(sim.mixerKg(), 5) << "nothing left in the mixer";
    }
}

}  // namespace
}  // namespace kelmar
