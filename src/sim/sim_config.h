#pragma once
// What the simulated plant is made of: per scale its material, capacity, the
// flow of each bin gate and the "true" calibration of its load cell, and the
// timings of belt, intermediate bin, mixer, door and truck. The model only
// needs the material of a scale to pick believable flow rates, so a small
// description is enough; it is built from the composed Plant or taken from the
// typical plant below.
#include <cstdint>
#include <random>

#include "core/composition.h"
#include "core/one_based.h"
#include "core/plant.h"

namespace kelmar {

/// Count at zero load of a load cell in a fresh data folder.
inline constexpr double kSimDefaultZeroCount = 360;

/// Flow of one bin gate into its scale's hopper.
struct SimGate {
    double coarseKgS = 0;  // feed gate open with coarse feed on
    double fineKgS = 0;    // feed gate open without coarse feed (fine feed, jogging)
    double fallS = 0;      // time from the gate to the hopper: the material in flight
    // The bin or silo above the gate. A capacity of 0 is a bin that never runs dry.
    double binCapacityKg = 0;
    double binStartKg = 0;  // what it holds when the plant starts
    double refillKgS = 0;   // the loader, tanker or supply line that tops it up
    int bin = 0;            // the plant's bin number 1..35 above the gate; 0 when not known
};

/// The stock of a bin of `kind`: its capacity, how fast it is topped up once it is
/// down to half, and its low-level mark as a share of the capacity.
struct SimBinStock {
    double capacityKg;
    double refillKgS;
};
const SimBinStock& simBinStock(MaterialKind kind);
/// A bin reads low (its low-level switch is uncovered) below this share of its capacity.
inline constexpr double kSimBinLowShare = 0.2;
/// The supply starts once a bin is down to this share and runs until it is full.
inline constexpr double kSimBinRefillShare = 0.5;

/// How a kind of material behaves; gate rates are drawn between the bounds.
struct SimKindProfile {
    double coarseMinKgS, coarseMaxKgS;
    double fineMinKgS, fineMaxKgS;
    double fallS;
    double flowNoise;          // relative spread of the flow (cement aerates and surges)
    double dischargeKgS;       // hopper discharge rate while well filled
    double tailShare;          // share of the capacity below which the discharge slows down
    double clingShare;         // share of the load that hangs in the hopper unless vibrated loose
    double defaultCapacityKg;  // used when the plant gives no capacity
};

/// The profile of a kind: gravel and sand gates, cement screws, water valves, admixture pumps.
const SimKindProfile& simKindProfile(MaterialKind kind);

struct SimScaleConfig {
    bool present = false;
    MaterialKind kind = MaterialKind::Gravel;
    bool aggregateGroup = false;  // discharges onto the belt; otherwise straight into the mixer
    double capacityKg = 0;
    // The load cell's true calibration: count = zeroCount + weight / spanKgPerCount.
    double spanKgPerCount = 1;
    double zeroCount = kSimDefaultZeroCount;
    int gateCount = 0;  // gates at bin-list positions 1..gateCount; other positions feed nothing
    OneBased<SimGate, kBinsPerScale> gates{};
    double flowNoise = 0;
    double dischargeKgS = 0;
    double tailKg = 0;
    double clingShare = 0;
};

struct SimPlantConfig {
    std::uint32_t seed = 1;
    OneBased<SimScaleConfig, kScaleRows> scales{};

    double beltTravelS = 6;           // from the aggregate scales to the intermediate bin
    double intermediateBinKgS = 400;  // intermediate bin into the mixer while loading is permitted
    double emptyThresholdKg = 2;      // the intermediate bin reads empty at or below this
    double chuteFallS = 0.5;          // from the intermediate bin or a C.W.A scale into the mixer
    double doorTravelS = 3;           // mixer door, closed to open
    double mixerDischargeKgS = 300;   // concrete out of the fully open door
    double truckArrivalS = 20;        // truck call to the truck under the mixer
    double bellDelayS = 4;            // truck arrived to the driver pressing the shipping bell
    double bellPressS = 1;            // how long the driver holds the bell

    // Mixer current, ammeter channel 1 (the slump meter).
    double mixerIdleA = 15;          // empty mixer running
    double mixerDryAPerTonne = 12;   // extra current per tonne of freshly loaded, unmixed material
    double mixSlumpCm = 12;          // slump of the mix: wetter mixes draw less once mixed
    double mixingTimeConstantS = 12; // how fast a fresh load becomes a mixed one
    double ammeterZeroRaw = 360;     // raw value of the ammeter unit at 0 A
    double ammeterAmpsPerCount = 0.1;

    /// Built by the simulator's start-up (and tests) after the plant is composed: scales
    /// 1..ScaleCount with the kind of their SoJa, their capacity, one gate per bin of
    /// their BinList and the calibration a fresh data folder would give them.
    static SimPlantConfig fromPlant(const Plant& plant, std::uint32_t seed = 1);
    /// The typical plant of configureTypicalPlant, for tests and benchmarks.
    static SimPlantConfig typical(std::uint32_t seed = 1);
};

/// One scale of a given kind with gate rates drawn from `rng` within the kind's bounds.
/// Used by fromPlant and by tests that build a plant by hand.
SimScaleConfig makeSimScale(MaterialKind kind, double capacityKg, int gateCount, bool aggregateGroup,
                            std::mt19937& rng);

/// Span a fresh data folder gives a scale: 15 % above full scale over 4095 counts,
/// rounded to 13 decimals; 1 when the scale has no capacity.
double defaultSpanOf(double capacityKg);

/// Sets up a Plant as the typical 8-scale plant the simulator runs by default and
/// composes it. Used by the simulator's demo start and by tests; a real site takes its
/// set-up from the calibration database instead.
///   scale 1 gravel 3000 kg G1      scale 5 cement    1500 kg C1, C2
///   scale 2 gravel 3000 kg G2      scale 6 water      800 kg W1
///   scale 3 sand   3000 kg S1      scale 7 admixture   30 kg AD1, AD2
///   scale 4 sand   3000 kg S2      scale 8 admixture   30 kg AD3
/// Scales 1..4 form the aggregate group; span and zero count are the fresh defaults.
void configureTypicalPlant(Plant& plant);

}  // namespace kelmar
