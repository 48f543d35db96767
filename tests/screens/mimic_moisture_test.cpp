// The moisture panel with probes: the measured value marked "M" in its box, the typed
// value on demand, and a switch per probe kept for the user.
#include "screens/mimic_moisture.h"

#include <gtest/gtest.h>

#include "config/registry.h"
#include "screens/mimic_fixture.h"
#include "support/scratch_data_folder.h"

namespace kelmar::testing {
namespace {

// Rows of the moisture grid on the fixture's plant: G1, G2, S1, S2.
constexpr int kS1Row = 3;
constexpr int kS2Row = 4;

struct ProbePanel {
    ProbePanel() {
        f.plant.aggregates.SandMoisture[1] = 4.0f;
        f.plant.aggregates.SandMoisture[2] = 3.5f;
        f.model.load();
        // A probe in S1 that measured 6.3 %; none in S2.
        MeasuredMoisture& s1 = f.plant.aggregates.SandMeasured[1];
        s1.probe = ProbeSwitch::On;
        s1.valid = true;
        s1.percent = 6.3f;
        f.model.refreshMoistureProbes();
    }
    const GridView& grid() const { return f.layout().moisture.grid; }

    MimicFixture f;
    test::ScratchDataFolder folder;
    SettingsStore store{folder.path() / "settings.ini"};
};

TEST(MimicMoisture, AProbedBinShowsItsMeasuredValueMarkedAndTheTypedOneOnDemand) {
    ProbePanel p;
    EXPECT_EQ(p.grid().at(kS1Row, 1), " 6.3M") << "the measured value, marked as measured";
    EXPECT_EQ(p.grid().at(kS1Row, 0), "S1 ●");
    EXPECT_EQ(p.grid().at(kS2Row, 1), " 3.5") << "a bin without a probe shows the typed value, unmarked";
    EXPECT_EQ(p.grid().at(kS2Row, 0), "S2");
    EXPECT_EQ(p.f.layout().moistureTitle, "수분(%)");

    p.f.model.toggleTypedMoisture();
    EXPECT_EQ(p.grid().at(kS1Row, 1), " 4.0");
    EXPECT_EQ(p.f.layout().moistureTitle, "수분(%) 입력값");
    p.f.model.toggleTypedMoisture();
    EXPECT_EQ(p.grid().at(kS1Row, 1), " 6.3M");

    // No value measured yet (or the fallback ran out): the typed one, unmarked.
    p.f.plant.aggregates.SandMeasured[1].valid = false;
    p.f.model.refreshMoistureProbes();
    EXPECT_EQ(p.grid().at(kS1Row, 1), " 4.0");
    EXPECT_EQ(p.grid().at(kS1Row, 0), "S1 ●");
}

TEST(MimicMoisture, TheCaptionSwitchesTheProbeAndTheSwitchIsKeptForTheUser) {
    ProbePanel p;
    EXPECT_FALSE(p.f.model.toggleMoistureProbe(kS2Row, p.store)) << "no probe, no switch";
    ASSERT_TRUE(p.f.model.toggleMoistureProbe(kS1Row, p.store));
    EXPECT_EQ(p.f.plant.aggregates.SandMeasured[1].probe, ProbeSwitch::Off);
    EXPECT_EQ(p.grid().at(kS1Row, 0), "S1 ○");
    EXPECT_EQ(p.grid().at(kS1Row, 1), " 4.0") << "switched off, the typed value rules";

    // The next start of the program, for this user: the probe comes up switched off.
    Plant next;
    next.aggregates.SandMeasured[1].probe = ProbeSwitch::On;
    next.aggregates.SandMeasured[2].probe = ProbeSwitch::On;
    loadProbeSwitches(next, p.store);
    EXPECT_EQ(next.aggregates.SandMeasured[1].probe, ProbeSwitch::Off);
    EXPECT_EQ(next.aggregates.SandMeasured[2].probe, ProbeSwitch::On);

    ASSERT_TRUE(p.f.model.toggleMoistureProbe(kS1Row, p.store));
    EXPECT_EQ(p.grid().at(kS1Row, 1), " 6.3M");
    loadProbeSwitches(next, p.store);
    EXPECT_EQ(next.aggregates.SandMeasured[1].probe, ProbeSwitch::Off) << "loading only ever switches off";
    Plant fresh;
    fresh.aggregates.SandMeasured[1].probe = ProbeSwitch::On;
    loadProbeSwitches(fresh, p.store);
    EXPECT_EQ(fresh.aggregates.SandMeasured[1].probe, ProbeSwitch::On);
}

}  // namespace
}  // namespace kelmar::testing
