/*
 * Maps the moisture grid's rows to aggregate bins and draws each probed bin's caption and value
 * from the plant's measured and typed moisture. Switching a probe or the typed view changes state
 * and then redraws the whole grid through showMoistureProbes.
 */
#include "screens/mimic_moisture.h"

#include "config/registry.h"
#include "core/composition.h"
#include "screens/mimic_entry.h"

namespace kelmar {
namespace {

// Bins 1..5 are gravel and bins 6..10 are sand, indexed from 1 as bin minus 5.
const MeasuredMoisture& measuredOf(const Plant& plant, int bin) {
    return bin <= 5 ? plant.aggregates.GravelMeasured[bin] : plant.aggregates.SandMeasured[bin - 5];
}

float typedOf(const Plant& plant, int bin) {
    return bin <= 5 ? plant.aggregates.GravelMoisture[bin] : plant.aggregates.SandMoisture[bin - 5];
}

}  // namespace

// Gravel rows come first, then sand rows. With two bins of each, rows 1..2 give bins 1..2, rows
// 3..4 give bins 6..7, and row 5 gives 0.
int moistureRowBin(const Plant& plant, int row) {
    const int gravel = gradingBins(plant.aggregates.GradingGravelCount);
    const int sand = gradingBins(plant.aggregates.GradingSandCount);
    if (row >= 1 && row <= gravel) return row;
    if (row > gravel && row <= gravel + sand) return 5 + row - gravel;
    return 0;
}

void showMoistureProbes(const Plant& plant, MimicLayout& layout) {
    GridView& grid = layout.moisture.grid;
    bool anyProbe = false;
    // Row 0 is skipped, and a grid with fewer than two columns draws nothing.
    for (int row = 1; row < grid.rows; ++row) {
        const int bin = moistureRowBin(plant, row);
        if (bin == 0 || grid.cols < 2) continue;
        const MeasuredMoisture& m = measuredOf(plant, bin);
        if (m.probe == ProbeSwitch::None) continue;
        anyProbe = true;
        grid.at(row, 0) = binName(bin) + (m.probe == ProbeSwitch::On ? kProbeOnMark : kProbeOffMark);
        // The probe's value is shown only when it is on, has a valid reading and the typed view is
        // off. Otherwise the typed value is shown.
        const bool measured = m.probe == ProbeSwitch::On && m.valid && !layout.moistureTypedShown;
        grid.at(row, 1) = measured ? percentCellText(m.percent) + kMeasuredMark : percentCellText(typedOf(plant, bin));
    }
    // The typed title appears only when some bin has a probe.
    layout.moistureTitle = anyProbe && layout.moistureTypedShown ? kMoistureTypedTitle : kMoistureTitle;
}

bool toggleMoistureProbe(Plant& plant, MimicLayout& layout, SettingsStore& store, int row) {
    const int bin = moistureRowBin(plant, row);
    if (bin == 0) return false;
    MeasuredMoisture& m = bin <= 5 ? plant.aggregates.GravelMeasured[bin] : plant.aggregates.SandMeasured[bin - 5];
    // A row whose bin has no probe cannot be switched.
    if (m.probe == ProbeSwitch::None) return false;
    // The probes' pass sees the switch on the next scan: off, the typed value rules.
    m.probe = m.probe == ProbeSwitch::Off ? ProbeSwitch::On : ProbeSwitch::Off;
    (void)saveProbeSwitch(plant, store, bin);  // a settings file that cannot be written is logged by the store
    showMoistureProbes(plant, layout);
    return true;
}

void toggleTypedMoisture(const Plant& plant, MimicLayout& layout) {
    layout.moistureTypedShown = !layout.moistureTypedShown;
    showMoistureProbes(plant, layout);
}

}  // namespace kelmar
