#include "sim/sim_config.h"

#include <algorithm>
#include <cmath>

namespace kelmar {

namespace {

// Gravel and sand run through radial gates, cement through screws that surge when
// the powder is aerated, water through valves and admixture through small pumps.
// The fall times are those of the drop from the gate into the hopper.
constexpr SimKindProfile kGravel{120, 180, 15, 25, 0.8, 0.03, 250, 0.02, 0.002, 3000};
constexpr SimKindProfile kSand{120, 180, 15, 25, 0.7, 0.04, 200, 0.03, 0.006, 3000};
constexpr SimKindProfile kCement{20, 30, 3, 5, 0.5, 0.08, 120, 0.04, 0.012, 1500};
constexpr SimKindProfile kWater{15, 25, 2, 4, 0.4, 0.02, 80, 0.01, 0.0, 800};
constexpr SimKindProfile kAdmixture{0.2, 0.5, 0.05, 0.1, 0.3, 0.02, 2, 0.03, 0.005, 30};

// Aggregate bins are topped up by a loader, cement silos by tankers blowing in,
// the water tank by the supply line, the admixture tanks by hand from drums. Each
// supply outruns what a batch a minute draws, so a bin reads low now and then but
// never runs dry on its own.
constexpr SimBinStock kGravelStock{60000, 60};
constexpr SimBinStock kSandStock{60000, 60};
constexpr SimBinStock kCementStock{50000, 25};
constexpr SimBinStock kWaterStock{10000, 40};
constexpr SimBinStock kAdmixtureStock{1000, 1};

// The first bin of a scale starts nine tenths full, each further one a little
// less; the last silo of the first cement scale waits for its tanker, so a low
// level shows from the start.
constexpr double kBinStartShare = 0.9;
constexpr double kWaitingSiloShare = 0.12;

// A portable draw: the standard distributions differ between libraries, and the
// same seed must give the same plant everywhere.
double drawBetween(std::mt19937& rng, double low, double high) {
    const double u = static_cast<double>(rng()) / 4294967296.0;
    return low + (high - low) * u;
}

struct TypicalScale {
    int soJa;
    float capacityKg;
    int pnt;
    int bins[3];  // bin numbers 1..35, 0 ends the list
};

constexpr TypicalScale kTypicalScales[kScaleCountDefault] = {
    {1, 3000, 0, {1, 0, 0}},   {1, 3000, 0, {2, 0, 0}},  {2, 3000, 0, {6, 0, 0}},
    {2, 3000, 0, {7, 0, 0}},   {3, 1500, 0, {11, 12, 0}}, {4, 800, 1, {16, 0, 0}},
    {5, 30, 2, {21, 22, 0}},   {5, 30, 2, {23, 0, 0}},
};

}  // namespace

const SimKindProfile& simKindProfile(MaterialKind kind) {
    switch (kind) {
        case MaterialKind::Gravel: return kGravel;
        case MaterialKind::Sand: return kSand;
        case MaterialKind::Cement: return kCement;
        case MaterialKind::Water: return kWater;
        case MaterialKind::Admixture: return kAdmixture;
    }
    return kAdmixture;
}

const SimBinStock& simBinStock(MaterialKind kind) {
    switch (kind) {
        case MaterialKind::Gravel: return kGravelStock;
        case MaterialKind::Sand: return kSandStock;
        case MaterialKind::Cement: return kCementStock;
        case MaterialKind::Water: return kWaterStock;
        case MaterialKind::Admixture: return kAdmixtureStock;
    }
    return kAdmixtureStock;
}

SimScaleConfig makeSimScale(MaterialKind kind, double capacityKg, int gateCount, bool aggregateGroup,
                            std::mt19937& rng) {
    const SimKindProfile& p = simKindProfile(kind);
    SimScaleConfig s;
    s.present = true;
    s.kind = kind;
    s.aggregateGroup = aggregateGroup;
    s.capacityKg = capacityKg > 0 ? capacityKg : p.defaultCapacityKg;
    s.spanKgPerCount = defaultSpanOf(capacityKg);
    s.zeroCount = kSimDefaultZeroCount;
    s.gateCount = std::clamp(gateCount, 0, kBinsPerScale);
    // Every position gets its draw, used or not, so that adding a bin to one
    // scale does not change the gates of the scales after it.
    for (int g = 1; g <= kBinsPerScale; ++g) {
        s.gates[g].coarseKgS = drawBetween(rng, p.coarseMinKgS, p.coarseMaxKgS);
        s.gates[g].fineKgS = drawBetween(rng, p.fineMinKgS, p.fineMaxKgS);
        s.gates[g].fallS = p.fallS;
        // The stock takes no draw: the gates of a seed stay what they were.
        const SimBinStock& stock = simBinStock(kind);
        s.gates[g].binCapacityKg = stock.capacityKg;
        s.gates[g].binStartKg = stock.capacityKg * (kBinStartShare - 0.05 * (g - 1));
        s.gates[g].refillKgS = stock.refillKgS;
    }
    s.flowNoise = p.flowNoise;
    s.dischargeKgS = p.dischargeKgS;
    s.tailKg = p.tailShare * s.capacityKg;
    s.clingShare = p.clingShare;
    return s;
}

double defaultSpanOf(double capacityKg) {
    if (capacityKg <= 0) return 1;
    const double span = (capacityKg + capacityKg * 0.15) / 4095.0;
    return std::round(span * 1e13) / 1e13;
}

SimPlantConfig SimPlantConfig::fromPlant(const Plant& plant, std::uint32_t seed) {
    SimPlantConfig config;
    config.seed = seed;
    std::mt19937 rng(seed);
    const int count = std::clamp(plant.ScaleCount, 0, kScaleRows);
    for (int s = 1; s <= count; ++s) {
        const ScaleRecord& scale = plant.scales[s];
        config.scales[s] = makeSimScale(materialKindOf(scale.SoJa), scale.FuSc, scale.BinCount,
                                        plant.isGsScale(s), rng);
        // The bin list numbers the bins within their kind: S1 is 1 on a sand scale.
        const int first = firstBinOf(config.scales[s].kind);
        for (int g = 1; g <= config.scales[s].gateCount; ++g) {
            if (scale.BinList[g] > 0) config.scales[s].gates[g].bin = first - 1 + scale.BinList[g];
        }
    }
    for (int s = 1; s <= count; ++s) {
        SimScaleConfig& scale = config.scales[s];
        if (scale.kind != MaterialKind::Cement || scale.gateCount < 2) continue;
        SimGate& silo = scale.gates[scale.gateCount];
        silo.binStartKg = silo.binCapacityKg * kWaitingSiloShare;
        break;
    }
    return config;
}

SimPlantConfig SimPlantConfig::typical(std::uint32_t seed) {
    Plant plant;
    configureTypicalPlant(plant);
    return fromPlant(plant, seed);
}

void configureTypicalPlant(Plant& plant) {
    plant.ScaleCount = kScaleCountDefault;
    for (int b = 1; b <= kBinCount; ++b) {
        plant.bins[b].BnSe = 0;
        plant.bins[b].BnSc = 0;
    }
    for (int s = 1; s <= kScaleCountDefault; ++s) {
        const TypicalScale& t = kTypicalScales[s - 1];
        ScaleRecord& scale = plant.scales[s];
        scale.SoJa = t.soJa;
        scale.FuSc = t.capacityKg;
        scale.Pnt = t.pnt;
        scale.Enkg = 1;
        scale.Span = defaultSpanOf(t.capacityKg);
        scale.ZeroG = static_cast<float>(kSimDefaultZeroCount);
        for (int bin : t.bins) {
            if (bin == 0) break;
            plant.bins[bin].BnSe = 1;
            plant.bins[bin].BnSc = s;
        }
    }
    composePlant(plant);
}

}  // namespace kelmar
