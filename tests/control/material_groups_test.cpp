// Orders whose design leaves out a whole group of materials: a grout without
// aggregates, a design without cement or water, admixture alone, nothing at all on
// this plant's bins. Each batch still goes through both groups' discharge, the
// mixer and the door, and is stored once.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "control/discharge_rig.h"

namespace kelmar {
namespace {

using testing::DischargeRig;

TEST(MaterialGroups, AnOrderWithoutAGroupOfMaterialsRunsToTheTruck) {
    struct Case {
        const char* intent;
        std::map<int, double> perM3;
    };
    const Case cases[] = {
        {"no aggregates (grout)", {{11, 600}, {16, 300}, {21, 3}}},
        {"no cement", {{1, 800}, {6, 700}, {16, 170}, {21, 2}}},
        {"no water", {{1, 800}, {6, 700}, {11, 300}, {22, 1.5}}},
        {"cement alone", {{11, 300}}},
        {"admixture alone", {{21, 5}}},
        {"no bin of this plant", {{3, 500}, {14, 200}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        DischargeRig rig;
        rig.storeDesign(77, "25-18-120", 20, 2.5, c.perM3);
        rig.queueOrder(1, 77, "25-18-120", 5.0F, 4321);
        ASSERT_EQ(rig.planHead().outcome, PlanOutcome::Planned);
        rig.pressWeighingStart();
        const bool finished = rig.runUntil(
            [&] { return rig.plant.DaySerial == 2 && rig.plant.mixer.MixerPhase == 0 && rig.plant.orders[1].SN <= 0; },
            900);
        ASSERT_TRUE(finished) << "stored " << rig.plant.DaySerial << " of 2; steps "
                              << stepValue(rig.step(1)) << " .. " << stepValue(rig.step(5)) << "; alarms "
                              << rig.plant.AlarmQueue;
        EXPECT_EQ(rig.plant.AlarmQueue, "");
        EXPECT_EQ(rig.card.plant().mixerInDoorOpenKg(), 0.0);
        EXPECT_EQ(rig.storedRows().size(), 2u);
    }
}

}  // namespace
}  // namespace kelmar
