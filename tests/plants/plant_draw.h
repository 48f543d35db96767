#pragma once
// Plants, designs and orders drawn at random, each within the rules of the program
// that makes it: the plant as the set-up utility lets a site lay it out (scales left
// out, capacities, divisions, decimals and material kinds, bins on any scale that has
// a capacity, a bin on a scale of another kind, bins on scales the controller does not
// run), the sequence options and timers of the environment screen and the dosing
// screen, designs as the design editor stores them (capacity 1..3.5 m³, quantities in
// the scale's decimals whose batch fits the scale), and orders as the order strip and
// the shipping office send them (volumes under 10 m³ that split into batches,
// continuous work). The same seed gives the same case on every machine.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/one_based.h"
#include "core/plant.h"

namespace kelmar::cases {

struct DrawnScale {
    int soJa = 0;
    float fuSc = 0;  // 0: the scale is left out
    int enkg = 1, pnt = 0;
    float anTm = 2, dTm = 1, dAnTm = 2, d2m = 0, d2Tm = 0, vib = 0;
    int aimSet = 0;
};

struct DrawnBin {
    int bnSe = 0, bnSc = 0;
};

struct DrawnDesign {
    int code = 0;
    std::string name;
    double mixSeconds = 0;  // 0: the plant's default mixing time
    double capacity = 3;    // m³, the largest batch
    int waterSplit = 0;
    std::map<int, double> perM3;  // kg per m³ by bin; bins the plant has not in use are kept as stored
    std::string profile;          // what kind of design it was drawn as ("grout", "admixture only", …)
};

struct DrawnOrder {
    int design = 0;  // index into the designs
    float m3 = 0;
    float truck = 0;
};

/// A forced completion the operator gives with a scale's stop input.
struct DrawnStop {
    double atS = 0;    // plant seconds after the start of the case; 0: none
    int scale = 0;
    bool aGoReset = false;  // answered with "A' GO RESET", else "ALARM GO"
};

struct DrawnCase {
    std::uint32_t seed = 0;
    OneBased<DrawnScale, kScaleRows> scales{};
    OneBased<DrawnBin, kBinCount> bins{};
    std::map<int, int> options;    // option number → value
    std::map<int, float> limits;   // limit number → value
    std::map<int, float> timers;   // timer number → value
    bool automatic = true;
    bool autoZero = false;
    bool continuousWork = false;   // the first order runs twice
    std::vector<DrawnDesign> designs;
    std::vector<DrawnOrder> orders;
    DrawnStop stop;

    /// One line per part of the case, for a failure message.
    std::string describe() const;
};

/// The case of `seed`.
DrawnCase drawCase(std::uint32_t seed);

/// Lays the drawn plant out in `plant` (scales, bins, dosing that suits the simulated
/// gates, options, timers) and composes it, as a start-up after the set-up utility would.
void applyPlant(const DrawnCase& drawn, Plant& plant);

}  // namespace kelmar::cases
