#include "app/seed_plant.h"

#include <array>
#include <fstream>
#include <system_error>

#include "calibration/calibration_store.h"
#include "config/dosing_store.h"
#include "config/settings_block.h"
#include "core/plant_points.h"
#include "core/settings_names.h"
#include "core/composition.h"
#include "core/data_folder.h"
#include "core/plant.h"
#include "designs/design_store.h"
#include "platform/diag_log.h"
#include "screens/indicator_labels.h"
#include "sim/indicator_wiring.h"
#include "sim/sim_config.h"

namespace kelmar {

namespace {

// Bins of the typical plant in the order of SeedDesign::perM3.
constexpr std::array<int, 10> kDesignBins{1, 2, 6, 7, 11, 12, 16, 21, 22, 23};

// Fine-feed amount, free fall and over/under range (%) per kind of material. The fine
// feed covers what is still in flight when the coarse gate shuts, the free fall what is
// in flight when the jogging gate shuts; both are measured on the simulated gates and
// kept in the decimals of the kind's scale (whole kilograms for gravel, sand and cement).
struct KindDosing {
    float mige, nak, rangePct;
};

KindDosing dosingOf(MaterialKind kind) {
    switch (kind) {
        case MaterialKind::Gravel:
        case MaterialKind::Sand: return {150, 10, 2};
        case MaterialKind::Cement: return {20, 2, 1};
        case MaterialKind::Water: return {12, 0.8F, 1};
        case MaterialKind::Admixture: return {0.25F, 0.02F, 3};
    }
    return {};
}

// The belt carries the aggregates to the intermediate bin in a few seconds, and a
// full 3 m³ batch needs about half a minute to leave the mixer through the door.
constexpr float kBeltSeconds = 15;
constexpr float kDoorOpenSeconds = 30;
// The empty simulated mixer draws 15 A; a batch still inside keeps it above 16 A
// until less than about half a tonne is left, which the door lets out in the two
// seconds of settling.
constexpr float kMixerIdleLevelA = 16;
constexpr float kMixerIdleSettleS = 2;

void keepFirst(Status& first, Status next) {
    if (first && !next) first = std::move(next);
}

Status seedCalibration(Plant& plant, const Clock& clock) {
    // On an empty calibration file the loaders create every row from the plant in
    // memory, exactly as the controller creates rows it does not find.
    Status first = loadBinSetup(plant, clock.now());
    keepFirst(first, loadScaleCalibration(plant, clock.now()));
    return first;
}

Status seedDosing(Plant& plant) {
    for (int s = 1; s <= kScaleRows; ++s) {
        setScaleDosingDefaults(plant.scales[s]);
        // The simulated plant shows dosing as a modern controller does it: every scale
        // aims at its set point and learns its material in flight.
        plant.scales[s].AimSet = s <= plant.ScaleCount ? 1 : 0;
    }
    setDosingStepDefaults(plant);
    for (int b = 1; b <= kBinCount; ++b) {
        const int s = plant.bins[b].BnSc;
        if (plant.bins[b].BnSe == 0 || s < 1 || s > plant.ScaleCount) continue;
        const KindDosing d = dosingOf(materialKindOf(plant.scales[s].SoJa));
        plant.dosingSteps[1].Mige[b] = d.mige;
        plant.dosingSteps[1].Nak[b] = d.nak;
        plant.dosingSteps[1].NakAuto[b] = d.nak;
    }
    Status first;
    for (int row = 1; row <= kDosingRows; ++row) keepFirst(first, saveDosingStepRow(plant, row));
    keepFirst(first, saveScaleParameters(plant));
    return first;
}

Status seedSettings(Plant& plant) {
    for (int n = 1; n <= kSettingTexts; ++n) plant.settings.Texts[n] = defaultSettingText(n);
    unpackSettings(plant);
    for (int b = 1; b <= kBinCount; ++b) {
        const int s = plant.bins[b].BnSc;
        if (plant.bins[b].BnSe == 0 || s < 1 || s > plant.ScaleCount) continue;
        const float range = dosingOf(materialKindOf(plant.scales[s].SoJa)).rangePct;
        BinRecord& bin = plant.bins[b];
        bin.OverRange = bin.UnderRange = bin.PlusTol = bin.MinusTol = range;
    }
    packBinRanges(plant);
    plant.settings.limit(Limit::BeltS) = kBeltSeconds;
    plant.settings.limit(Limit::DoorOpenS) = kDoorOpenSeconds;
    plant.settings.limit(Limit::CloseWhenEmpty) = 1;
    plant.settings.limit(Limit::MixerIdleA) = kMixerIdleLevelA;
    plant.settings.limit(Limit::MixerIdleSettleS) = kMixerIdleSettleS;
    packLimits(plant);
    return saveSettings(plant);
}

Status seedDesignTable(Plant& plant, const Clock& clock) {
    Status first;
    for (const SeedDesign& design : seedDesigns()) {
        for (int b = 1; b <= kBinCount; ++b) plant.bins[b].DesignQty = 0;
        for (std::size_t i = 0; i < kDesignBins.size() && i < design.perM3.size(); ++i) {
            plant.bins[kDesignBins[i]].DesignQty = static_cast<float>(design.perM3[i]);
        }
        DesignFields fields;
        fields.code = design.code;
        fields.name = design.name;
        fields.mixSeconds = design.mixSeconds;
        fields.capacity = design.capacityM3;
        fields.seasonCode = "0";
        fields.quantities = buildDesignQuantities(plant);
        keepFirst(first, saveDesign(plant, clock.now(), fields));
    }
    return first;
}

// The lamps are named after the simulator's wiring of the indicator inputs.
Status seedLampLabels(const Plant& plant) {
    const std::filesystem::path file = dataFile(plant, kIndicatorLabelFile);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << simIndicatorLabelText(plant);
    out.flush();
    if (!out) return makeError("cannot write " + file.string());
    return {};
}

}  // namespace

const std::vector<SeedDesign>& seedDesigns() {
    // Richer mixes carry more cement and admixture and less aggregate; the 40 mm mix
    // more gravel and less sand.
    static const std::vector<SeedDesign> designs{
        {2518, "25-18.0-120", 30, 3, {500, 470, 430, 400, 250, 40, 175, 2.3, 1.2, 0}},
        {2521, "25-21.0-150", 30, 3, {490, 460, 430, 400, 275, 45, 172, 2.5, 1.3, 0}},
        {2524, "25-24.0-150", 35, 3, {480, 450, 420, 390, 300, 50, 170, 2.8, 1.4, 0.7}},
        {2527, "25-27.0-180", 35, 3, {470, 440, 420, 380, 330, 55, 168, 3.1, 1.6, 0.8}},
        {2530, "25-30.0-180", 40, 3, {460, 430, 410, 370, 360, 60, 165, 3.4, 1.7, 0.9}},
        {4018, "40-18.0-80", 30, 3, {560, 520, 380, 350, 240, 40, 160, 2.2, 1.1, 0}},
    };
    return designs;
}

bool dataFolderIsEmpty(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::exists(folder, ec)) return true;
    return std::filesystem::is_directory(folder, ec) && std::filesystem::is_empty(folder, ec);
}

Status seedDataFolder(const std::filesystem::path& folder, const Clock& clock) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return makeError("cannot make the data folder " + folder.string() + ": " + ec.message());

    Plant plant;
    plant.DataPath = folder.string();
    configureTypicalPlant(plant);

    Status first = seedCalibration(plant, clock);
    keepFirst(first, seedDosing(plant));
    keepFirst(first, seedSettings(plant));
    keepFirst(first, seedDesignTable(plant, clock));
    keepFirst(first, seedLampLabels(plant));
    if (!first) diag().write("seed", "data folder " + folder.string() + ": " + first.error().message);
    return first;
}

}  // namespace kelmar
