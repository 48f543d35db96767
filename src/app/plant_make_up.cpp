/*
 * Loads the bin setup and scale calibration at the clock's time and composes the plant whatever
 * failed, then returns the bin failure ahead of the scales' one.
 */
#include "app/plant_make_up.h"

#include "calibration/calibration_store.h"
#include "core/composition.h"

namespace kelmar {

Status loadPlantMakeUp(Plant& plant, const std::filesystem::path& dataDir, const Clock& clock) {
    plant.DataPath = dataDir.string();
    plant.ScaleCount = kScaleCountDefault;
    Status bins = loadBinSetup(plant, clock.now());
    Status scales = loadScaleCalibration(plant, clock.now());
    composePlant(plant);
    if (!bins) return bins;
    return scales;
}

}  // namespace kelmar
