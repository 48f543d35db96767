#include "plants/plant_draw.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "config/dosing_store.h"
#include "control/control_rig.h"
#include "core/composition.h"
#include "core/format.h"
#include "sim/sim_config.h"

namespace kelmar::cases {

namespace {

// A portable draw: the standard distributions differ between libraries, and a seed
// kept as a fixture must give the same case everywhere.
class Draw {
public:
    explicit Draw(std::uint32_t seed) : rng_(seed) {}
    double unit() { return static_cast<double>(rng_()) / 4294967296.0; }
    double between(double low, double high) { return low + (high - low) * unit(); }
    int below(int n) { return std::min(n - 1, static_cast<int>(unit() * n)); }
    int from(int low, int high) { return low + below(high - low + 1); }
    bool chance(double p) { return unit() < p; }
    /// A value rounded to `decimals`.
    double rounded(double low, double high, int decimals) {
        const double scale = std::pow(10.0, decimals);
        return std::round(between(low, high) * scale) / scale;
    }

private:
    std::mt19937 rng_;
};

struct KindRange {
    float lowKg, highKg;
    int pnt;
};

KindRange rangeOf(int soJa) {
    switch (soJa) {
        case 1:
        case 2: return {1500, 6000, 0};
        case 3: return {400, 3000, 0};
        case 4: return {200, 1500, 1};
        default: return {5, 60, 2};
    }
}

// The kinds of the scales in use, front to back. Most sites put the aggregate
// scales first and the cement scale after them; a few lay theirs out otherwise,
// which the set-up utility allows as well.
std::vector<int> drawKinds(Draw& d) {
    std::vector<int> kinds;
    if (d.chance(0.08)) {
        for (int s = 1; s <= kScaleCountDefault; ++s) kinds.push_back(d.from(1, 5));
        return kinds;
    }
    const int aggregates = d.from(0, 4);
    for (int s = 0; s < aggregates; ++s) kinds.push_back(d.from(1, 2));
    kinds.push_back(3);
    while (static_cast<int>(kinds.size()) < kScaleCountDefault) kinds.push_back(d.from(3, 5));
    return kinds;
}

void drawScales(Draw& d, DrawnCase& c) {
    const std::vector<int> kinds = drawKinds(d);
    for (int s = 1; s <= kScaleCountDefault; ++s) {
        DrawnScale& scale = c.scales[s];
        // A scale left out has capacity 0, and so division, decimals and kind 0.
        if (d.chance(0.1)) continue;
        scale.soJa = kinds[static_cast<std::size_t>(s - 1)];
        const KindRange r = rangeOf(scale.soJa);
        scale.fuSc = static_cast<float>(std::round(d.between(r.lowKg, r.highKg)));
        scale.pnt = d.chance(0.8) ? r.pnt : d.from(0, 2);
        static constexpr int kDivisions[] = {0, 1, 1, 2, 5};
        scale.enkg = kDivisions[d.below(5)];
        scale.anTm = static_cast<float>(d.rounded(0.5, 2.5, 1));
        scale.dTm = static_cast<float>(d.rounded(0.2, 2, 1));
        scale.dAnTm = static_cast<float>(d.rounded(0.5, 2.5, 1));
        if (d.chance(0.25)) {
            scale.d2m = static_cast<float>(std::round(scale.fuSc * d.between(0.05, 0.3)));
            scale.d2Tm = static_cast<float>(d.rounded(0.5, 3, 1));
        }
        if (d.chance(0.4)) scale.vib = static_cast<float>(std::round(scale.fuSc * d.between(0.01, 0.08)));
        scale.aimSet = d.chance(0.2) ? 1 : 0;
    }
    // Scales 9 and 10 keep the set-up utility's default capacity: bins may be put on
    // them although the controller runs scales 1..8 only.
    c.scales[9].fuSc = 20;
    c.scales[10].fuSc = 20;
}

void drawBins(Draw& d, DrawnCase& c) {
    for (int s = 1; s <= kScaleCountDefault; ++s) {
        const DrawnScale& scale = c.scales[s];
        if (scale.fuSc <= 0) continue;
        const MaterialKind kind = materialKindOf(scale.soJa);
        const int first = firstBinOf(kind);
        const int block = blockSizeOf(kind);
        const int wanted = d.chance(0.1) ? 0 : d.from(1, kind == MaterialKind::Admixture ? 3 : 2);
        for (int k = 0; k < wanted; ++k) {
            const int b = first + d.below(block);
            if (c.bins[b].bnSe == 0) c.bins[b] = DrawnBin{1, s};
        }
        // A bin of another kind on this scale: the set-up utility allows it.
        if (d.chance(0.08)) {
            const int b = d.from(1, 30);
            if (c.bins[b].bnSe == 0) c.bins[b] = DrawnBin{1, s};
        }
    }
    // A bin on a scale the controller does not run.
    if (d.chance(0.08)) {
        const int b = d.from(1, 30);
        if (c.bins[b].bnSe == 0) c.bins[b] = DrawnBin{1, d.from(9, 10)};
    }
}

void drawSettings(Draw& d, DrawnCase& c) {
    for (int option : {77, 81, 82, 83, 84, 85}) c.options[option] = d.chance(0.4) ? 1 : 0;
    c.options[78] = d.chance(0.1) ? 1 : 0;
    c.options[79] = d.chance(0.1) ? 1 : 0;
    c.options[80] = d.chance(0.3) ? 1 : 0;
    c.limits[1] = static_cast<float>(d.from(3, 40));    // belt
    c.limits[2] = static_cast<float>(d.from(2, 12));    // door open
    c.limits[3] = static_cast<float>(d.from(5, 40));    // default mixing time
    c.limits[4] = d.chance(0.5) ? 0.0F : static_cast<float>(d.from(1, 10));  // early discharge hold
    c.limits[5] = static_cast<float>(d.from(2, 12));    // C.W.A loading
    c.limits[6] = static_cast<float>(d.from(3, 60));    // intermediate bin full
    c.limits[10] = d.chance(0.3) ? 1.0F : 0.0F;         // close the door when empty
    c.timers[17] = static_cast<float>(d.from(0, 5));    // truck call delay
    c.timers[20] = d.chance(0.2) ? static_cast<float>(d.from(1, 3)) : 0.0F;  // extra settle
    c.automatic = d.chance(0.8);
    c.autoZero = d.chance(0.3);
}

// kg per m³ that a typical design puts on a bin of each kind.
double typicalPerM3(MaterialKind kind, Draw& d) {
    switch (kind) {
        case MaterialKind::Gravel: return d.between(400, 1000);
        case MaterialKind::Sand: return d.between(300, 900);
        case MaterialKind::Cement: return d.between(150, 450);
        case MaterialKind::Water: return d.between(120, 200);
        case MaterialKind::Admixture: return d.between(0.5, 6);
    }
    return 1;
}

DrawnDesign drawDesign(Draw& d, const DrawnCase& c, int code) {
    DrawnDesign design;
    design.code = code;
    design.name = formatNumber(d.from(10, 40), "00") + "-" + formatNumber(d.from(18, 40), "0") + "-" +
                  formatNumber(d.from(80, 210), "000");
    design.mixSeconds = d.chance(0.3) ? 0 : d.from(5, 60);
    design.capacity = d.rounded(1, 3.5, 2);
    design.waterSplit = d.chance(0.3) ? 1 : 0;
    static constexpr const char* kProfiles[] = {"full", "full", "full", "grout", "no cement", "no water",
                                                "admixture only", "cement only", "nothing", "extremes"};
    design.profile = kProfiles[d.below(10)];
    const std::string& p = design.profile;
    for (int b = 1; b <= 30; ++b) {
        const DrawnBin& bin = c.bins[b];
        const int s = bin.bnSc;
        if (bin.bnSe == 0 || s < 1 || s > kScaleRows || c.scales[s].fuSc <= 0) continue;
        const MaterialKind kind = b <= 5    ? MaterialKind::Gravel
                                  : b <= 10 ? MaterialKind::Sand
                                  : b <= 15 ? MaterialKind::Cement
                                  : b <= 20 ? MaterialKind::Water
                                            : MaterialKind::Admixture;
        const bool aggregate = kind == MaterialKind::Gravel || kind == MaterialKind::Sand;
        if (p == "nothing") continue;
        if (p == "grout" && aggregate) continue;
        if (p == "no cement" && kind == MaterialKind::Cement) continue;
        if (p == "no water" && kind == MaterialKind::Water) continue;
        if (p == "admixture only" && kind != MaterialKind::Admixture) continue;
        if (p == "cement only" && kind != MaterialKind::Cement) continue;
        if (d.chance(0.15)) continue;
        const DrawnScale& scale = c.scales[s];
        const int pnt = scale.pnt == 0 || scale.pnt == 1 ? scale.pnt : 2;
        const double division = std::max(1, scale.enkg) / std::pow(10.0, pnt);
        // The editor takes a quantity only when a batch of the full capacity fits the scale.
        const double most = scale.fuSc / design.capacity - division;
        double q = typicalPerM3(kind, d);
        if (p == "extremes") q = d.chance(0.5) ? division : most;
        q = std::min(q, most);
        const double step = std::pow(10.0, pnt);
        q = std::floor(q * step) / step;
        if (q <= 0) continue;
        design.perM3[b] = q;
    }
    // Designs without cement cannot be saved in the editor; they reach the plant when a
    // cement bin a design was saved with is taken out of use afterwards, so the stored
    // design keeps a quantity for a bin the plant no longer weighs.
    if (p == "no cement" || p == "admixture only" || p == "grout" || p == "nothing") {
        for (int b = 11; b <= 15; ++b) {
            if (c.bins[b].bnSe == 0) {
                design.perM3[b] = 300;
                break;
            }
        }
    }
    return design;
}

}  // namespace

DrawnCase drawCase(std::uint32_t seed) {
    Draw d(seed);
    DrawnCase c;
    c.seed = seed;
    drawScales(d, c);
    drawBins(d, c);
    drawSettings(d, c);
    const int designCount = d.from(1, 3);
    for (int k = 0; k < designCount; ++k) c.designs.push_back(drawDesign(d, c, d.from(1, 9999)));
    for (std::size_t k = 1; k < c.designs.size(); ++k) {
        // Codes are the key of the design store: a repeated code is the same design.
        for (std::size_t j = 0; j < k; ++j) {
            if (c.designs[k].code == c.designs[j].code) c.designs[k].code = c.designs[j].code % 9999 + 1;
        }
    }
    const int orderCount = d.from(1, 3);
    for (int k = 0; k < orderCount; ++k) {
        DrawnOrder order;
        order.design = d.below(designCount);
        // Most loads are one to three batches; a few are the smallest or largest a
        // strip takes (the strip refuses 10 m³ or more).
        const double capacity = c.designs[static_cast<std::size_t>(order.design)].capacity;
        const double m3 = d.chance(0.1)   ? d.rounded(0.01, 0.5, 2)
                          : d.chance(0.1) ? d.rounded(8, 9.99, 2)
                                          : d.rounded(0.5, capacity * 2.5, 2);
        order.m3 = static_cast<float>(m3);
        order.truck = static_cast<float>(d.from(1, 9999));
        c.orders.push_back(order);
    }
    c.continuousWork = d.chance(0.1);
    if (d.chance(0.25)) {
        c.stop.atS = d.between(5, 240);
        c.stop.scale = d.from(1, kScaleCountDefault);
        c.stop.aGoReset = d.chance(0.5);
    }
    return c;
}

void applyPlant(const DrawnCase& c, Plant& p) {
    p.ScaleCount = kScaleCountDefault;
    for (int s = 1; s <= kScaleRows; ++s) {
        const DrawnScale& drawn = c.scales[s];
        ScaleRecord& scale = p.scales[s];
        scale.FuSc = drawn.fuSc;
        scale.Enkg = drawn.fuSc > 0 ? drawn.enkg : 0;
        scale.Pnt = drawn.fuSc > 0 ? drawn.pnt : 0;
        scale.SoJa = drawn.fuSc > 0 ? drawn.soJa : 0;
        if (scale.Enkg == 0) scale.Enkg = 1;  // the controller reads a division of 0 as 1
        scale.Span = defaultSpanOf(drawn.fuSc);
        scale.ZeroG = static_cast<float>(kSimDefaultZeroCount);
        setScaleDosingDefaults(scale);
        scale.AnTm = drawn.anTm;
        scale.DTm = drawn.dTm;
        scale.DAnTm = drawn.dAnTm;
        scale.D2M = drawn.d2m;
        scale.D2Tm = drawn.d2Tm;
        scale.VIB = drawn.vib;
        scale.AimSet = drawn.aimSet;
    }
    for (int b = 1; b <= kBinCount; ++b) {
        p.bins[b].BnSe = c.bins[b].bnSe;
        p.bins[b].BnSc = c.bins[b].bnSc;
        // Dosing that suits the gates of the scale the bin is on.
        const int s = c.bins[b].bnSc;
        if (s < 1 || s > kScaleRows) continue;
        const testing::KindDosing dosing = testing::dosingOfKind(materialKindOf(p.scales[s].SoJa));
        p.dosingSteps[1].Mige[b] = dosing.mige;
        p.dosingSteps[1].Nak[b] = dosing.nak;
        p.bins[b].OverRange = dosing.overPct;
        p.bins[b].UnderRange = dosing.underPct;
    }
    for (const auto& [n, v] : c.options) p.settings.Options[n] = v;
    for (const auto& [n, v] : c.limits) p.settings.Limits[n] = v;
    for (const auto& [n, v] : c.timers) p.settings.Timers[n] = v;
    p.panel.lamp(Lamp::Automatic) = c.automatic ? 1 : 0;
    p.panel.lamp(Lamp::AutoZero) = c.autoZero ? 1 : 0;
    composePlant(p);
}

std::string DrawnCase::describe() const {
    std::string out = "seed " + std::to_string(seed) + "\n  scales:";
    for (int s = 1; s <= kScaleCountDefault; ++s) {
        const DrawnScale& d = scales[s];
        out += " " + std::to_string(s) + ":" + (d.fuSc > 0 ? std::to_string(d.soJa) + "/" + formatNumber(d.fuSc, "0") +
                                                                  "kg/p" + std::to_string(d.pnt) + "/e" + std::to_string(d.enkg)
                                                            : std::string("-"));
    }
    out += "\n  bins:";
    for (int b = 1; b <= kBinCount; ++b) {
        if (bins[b].bnSe > 0) out += " " + binName(b) + "@" + std::to_string(bins[b].bnSc);
    }
    out += "\n  options:";
    for (const auto& [n, v] : options) out += " " + std::to_string(n) + "=" + std::to_string(v);
    out += "; limits:";
    for (const auto& [n, v] : limits) out += " " + std::to_string(n) + "=" + formatGeneral(v);
    out += std::string("; ") + (automatic ? "automatic" : "semi-automatic") + (continuousWork ? ", continuous work" : "");
    for (const DrawnDesign& d : designs) {
        out += "\n  design " + std::to_string(d.code) + " (" + d.profile + ", " + formatNumber(d.capacity, "0.00") +
               " m3, mix " + formatNumber(d.mixSeconds, "0") + " s, Wr " + std::to_string(d.waterSplit) + "):";
        for (const auto& [b, q] : d.perM3) out += " " + binName(b) + "=" + formatGeneral(q);
    }
    for (const DrawnOrder& o : orders) {
        out += "\n  order: design " + std::to_string(designs[static_cast<std::size_t>(o.design)].code) + ", " +
               formatNumber(o.m3, "0.00") + " m3, truck " + formatNumber(o.truck, "0");
    }
    if (stop.scale > 0) {
        out += "\n  stop input of scale " + std::to_string(stop.scale) + " at " + formatNumber(stop.atS, "0.0") + " s, answered " +
               (stop.aGoReset ? "A' GO RESET" : "ALARM GO");
    }
    return out;
}

}  // namespace kelmar::cases
