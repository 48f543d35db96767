#pragma once
// The water in the simulated aggregates and the moisture probes that read it. Every
// aggregate bin holds material whose surface moisture wanders slowly around its load's
// own value, steps when a new load is tipped in and is higher in the wet bottom layer
// of a bin that runs low. A probe in the bin's gate reads the material flowing past it
// with a slight lag and some noise; on the still surface of a shut gate it reads
// nonsense, as real probes do. Its loop current reaches the card as a count of a
// 0-20 mA input (4 mA = 0 %, 20 mA = 20 %); a broken loop reads 0.
//
// The moisture is the water on the stones' surface per dry mass, as the plant's
// multiply formula reads it (wet = dry × (1 + m/100)): the share of a wet parcel that
// is free water is m / (100 + m). The simulated card hands that share of every bin to
// the plant model, so the mixer receives the true dry aggregate and the true free water.
#include <array>
#include <cstdint>
#include <random>

#include "sim/plant_model.h"

namespace kelmar {

class WetAggregates {
public:
    /// Bins 1..10 (G1..G5, S1..S5).
    static constexpr int kBins = 10;
    /// Moisture at 20 mA; 4 mA is 0 %.
    static constexpr double kProbeSpanPct = 20.0;

    explicit WetAggregates(std::uint32_t seed = 1);

    /// Bin `bin` sits above gate position `gate` of scale `scale`: its stock drives the
    /// new loads and the wet bottom layer.
    void place(int bin, int scale, int gate);
    /// Places bin `bin` and fits a probe in its gate.
    void fitProbe(int bin, int scale, int gate);
    /// Where bin `bin` sits: its scale (0: not placed) and gate position.
    int scaleOf(int bin) const;
    int gateOf(int bin) const;
    bool hasProbe(int bin) const;
    /// The moisture of the loads in the bin, % (a test's step, or a new stockpile).
    void setMoisture(int bin, double pct);
    /// How far the moisture wanders around the load's value (one standard deviation,
    /// %); 0 keeps it exactly at the load's value.
    void setWander(int bin, double pct);
    /// Moisture of a newly tipped load: the load's value plus a draw in -step..+step.
    void setLoadStep(int bin, double pct);
    /// A broken loop: the probe's channel reads 0.
    void breakProbe(int bin, bool broken);

    /// The moisture of the bin's loads now, %.
    double trueMoisture(int bin) const;
    /// The moisture of the material leaving the bin's gate now (the wet bottom layer
    /// included), % of the dry mass, as of the last `follow`.
    double flowingMoisture(int bin) const;
    /// The share of the wet material leaving the bin now that is free water.
    double waterShare(int bin) const;
    /// Follows the plant up to its time: the wander, new loads, the probes' lag.
    void follow(const PlantModel& model);
    /// `follow` would change nothing: the bins have followed the model to its time.
    bool followed(const PlantModel& model) const { return time_ >= 0 && model.time() <= time_; }
    /// Counts the changes of what the bins hand to their gates: every `follow` that
    /// moved their time and every bin placed. The simulated card hands the water shares
    /// on again only after one.
    std::uint64_t revision() const { return revision_; }
    /// The probe's channel, 0..4095; 0 for a bin without a probe.
    int probeCount(int bin) const;

private:
    struct Bin {
        int scale = 0, gate = 0;  // 0: not placed
        bool probe = false;
        double loadPct = 5;        // the loads' moisture
        double wanderSd = 0.4;
        double wander = 0;         // the slow deviation now
        double loadStep = 1.0;
        bool refilling = false;    // the bin's supply was running at the last look
        double flowing = 0;        // the moisture leaving the gate, %
        double reading = 0;        // the probe's lagged reading, %
        bool broken = false;
        double noise = 0;
    };
    Bin* bin(int b);
    const Bin* bin(int b) const;

    std::array<Bin, kBins + 1> bins_{};
    std::mt19937 rng_;
    double time_ = -1;
    std::uint64_t revision_ = 0;
};

}  // namespace kelmar
