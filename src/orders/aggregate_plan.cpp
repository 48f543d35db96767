#include "orders/aggregate_plan.h"

#include <cmath>
#include <string>

#include "core/format.h"

namespace kelmar {
namespace {

constexpr int kGravelBlock = 0;  // gravel bin g is bin g
constexpr int kSandBlock = 5;    // sand bin s is bin 5 + s
constexpr int kKinds = 5;        // bins per aggregate block

double wholeKg(double kg) { return roundWith(kg, "0"); }

// Only the first counts of gravel and sand bins take part; every other grading
// value counts as 0 so the pair formulas leave those bins alone.
double gravelGrading(const AggregateCorrection& agg, int g, int s) {
    return g <= agg.GradingGravelCount && s <= agg.GradingSandCount ? agg.GravelGrading[g][s] : 0.0;
}
double sandGrading(const AggregateCorrection& agg, int s, int g) {
    return g <= agg.GradingGravelCount && s <= agg.GradingSandCount ? agg.SandGrading[s][g] : 0.0;
}

// One pair of bins: the quantity of "own" that, together with "other", delivers
// the designed amounts when "own" carries ownPct % of the other kind and "other"
// carries otherPct % of this kind. The pair's total is unchanged.
bool pairQuantity(double own, double other, double ownPct, double otherPct, double& out) {
    if (other <= 0) {
        out = own;
        return true;
    }
    const double divisor = 100.0 - (ownPct + otherPct);
    if (divisor == 0) return false;
    out = wholeKg((100.0 * own - otherPct * (own + other)) / divisor);
    return std::isfinite(out);
}

bool wetQuantity(double dryKg, double moisturePct, MoistureFormula formula, double& out) {
    switch (formula) {
        case MoistureFormula::Multiply:
            out = wholeKg(dryKg * (100.0 + moisturePct) / 100.0);
            break;
        case MoistureFormula::Divide:
            if (moisturePct == 100.0) return false;
            out = wholeKg(dryKg * 100.0 / (100.0 - moisturePct));
            break;
    }
    return std::isfinite(out);
}

struct AggregateBin {
    int bin;            // bin number 1..35
    int index;          // number within its block 1..5
    bool gravel;
};

std::string binLabel(const AggregateBin& a) {
    return (a.gravel ? "G" : "S") + std::to_string(a.index);
}

}  // namespace

std::vector<Error> correctAggregates(const AggregateCorrection& agg, MoistureFormula formula,
                                     const PlanValues& q, PlanValues& r, PlanValues& dry) {
    std::vector<Error> failures;
    if (agg.GradingGravelCount < 0 || agg.GradingGravelCount > kKinds || agg.GradingSandCount < 0 ||
        agg.GradingSandCount > kKinds) {
        failures.push_back(makeError("grading bin counts outside 0..5: aggregates not corrected"));
        return failures;
    }

    std::vector<AggregateBin> taking;
    for (int g = 1; g <= agg.GradingGravelCount; ++g) taking.push_back({kGravelBlock + g, g, true});
    for (int s = 1; s <= agg.GradingSandCount; ++s) taking.push_back({kSandBlock + s, s, false});

    // All graded quantities come from the designed ones, so compute them all
    // before any bin's result is written.
    PlanValues graded = dry;
    std::vector<bool> corrected(taking.size(), false);
    for (std::size_t t = 0; t < taking.size(); ++t) {
        const AggregateBin& a = taking[t];
        const double own = q[a.bin];
        if (own <= 0) continue;
        double lost = 0;
        bool ok = true;
        for (int o = 1; o <= kKinds && ok; ++o) {
            const int otherBin = a.gravel ? kSandBlock + o : kGravelBlock + o;
            const double ownPct = a.gravel ? gravelGrading(agg, a.index, o) : sandGrading(agg, a.index, o);
            const double otherPct = a.gravel ? sandGrading(agg, o, a.index) : gravelGrading(agg, o, a.index);
            double pair = 0;
            ok = pairQuantity(own, q[otherBin], ownPct, otherPct, pair);
            lost += own - pair;
        }
        if (!ok) {
            // Cannot grade: weigh the designed quantity and let it carry no water.
            failures.push_back(makeError("grading of " + binLabel(a) + " divides by zero; not corrected"));
            graded[a.bin] = own;
            continue;
        }
        graded[a.bin] = wholeKg(own - lost);
        corrected[t] = true;
    }

    for (std::size_t t = 0; t < taking.size(); ++t) {
        const AggregateBin& a = taking[t];
        if (q[a.bin] <= 0) continue;
        dry[a.bin] = graded[a.bin];
        if (!corrected[t]) {
            r[a.bin] = q[a.bin];
            continue;
        }
        const double moisture = a.gravel ? agg.GravelMoisture[a.index] : agg.SandMoisture[a.index];
        double wet = 0;
        if (!wetQuantity(graded[a.bin], moisture, formula, wet)) {
            failures.push_back(makeError("moisture of " + binLabel(a) + " cannot be applied; dry quantity weighed"));
            r[a.bin] = graded[a.bin];
            continue;
        }
        r[a.bin] = wet;
    }
    return failures;
}

double carriedWater(const AggregateCorrection& agg, const PlanValues& r, const PlanValues& dry) {
    double water = 0;
    for (int g = 1; g <= agg.GradingGravelCount && g <= kKinds; ++g) {
        water += r[kGravelBlock + g] - dry[kGravelBlock + g];
    }
    for (int s = 1; s <= agg.GradingSandCount && s <= kKinds; ++s) {
        water += r[kSandBlock + s] - dry[kSandBlock + s];
    }
    return water;
}

void reduceWater(const AggregateCorrection& agg, const PlanValues& q, const PlanValues& dry, PlanValues& r) {
    constexpr int kW1 = 16, kW2 = 17, kW3 = 18;
    const double w = carriedWater(agg, r, dry);
    const int bins[] = {kW1, kW2, kW3};

    int positive = 0, zero = 0;
    for (int b : bins) {
        if (q[b] > 0) ++positive;
        if (q[b] == 0) ++zero;
    }

    if (positive == 1 && zero == 2) {
        for (int b : bins) r[b] = q[b] > 0 ? wholeKg(q[b] - w) : 0.0;
    } else if (positive == 2 && zero == 1) {
        int low = 0, high = 0;
        for (int b : bins) {
            if (q[b] <= 0) continue;
            (low == 0 ? low : high) = b;
        }
        const double total = q[low] + q[high];
        const double net = wholeKg(total - w);
        for (int b : bins) r[b] = 0.0;
        r[low] = wholeKg(net * q[low] / total);
        r[high] = wholeKg(net - r[low]);
    } else if (positive == 3) {
        const double total = q[kW1] + q[kW2] + q[kW3];
        const double net = wholeKg(total - w);
        r[kW1] = wholeKg(net * q[kW1] / total);
        r[kW2] = wholeKg(net * q[kW2] / total);
        r[kW3] = wholeKg(net - r[kW1] - r[kW2]);
    }
    // Any other combination (a negative quantity among them) keeps the design's water.
}

}  // namespace kelmar
