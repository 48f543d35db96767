#pragma once
// What the simulated mixer really receives. A scale weighs wet aggregate, so its
// weight holds the water on the stones' surface; the concrete is judged by the free
// water over the cement. Every parcel of material the model moves therefore carries
// its make-up (free water, cement, admixture; the rest is dry aggregate) from the bin
// gate through the hopper, the belt, the intermediate bin and the chute into the
// mixer, and the mixer keeps per batch what landed in it, so that a test or a
// benchmark can work out each batch's true water–cement ratio.
#include <cstddef>
#include <deque>

namespace kelmar {

/// What a parcel of material is made of, kg; its mass beyond these is dry aggregate.
struct Makeup {
    double waterKg = 0;
    double cementKg = 0;
    double admixtureKg = 0;

    Makeup& operator+=(const Makeup& m) {
        waterKg += m.waterKg;
        cementKg += m.cementKg;
        admixtureKg += m.admixtureKg;
        return *this;
    }
    Makeup& operator-=(const Makeup& m) {
        waterKg -= m.waterKg;
        cementKg -= m.cementKg;
        admixtureKg -= m.admixtureKg;
        return *this;
    }
    Makeup scaled(double share) const { return {waterKg * share, cementKg * share, admixtureKg * share}; }
};

/// The share `outKg` is of `fromKg`, 0..1: what part of a well-mixed heap's make-up leaves with it.
inline double shareOf(double outKg, double fromKg) {
    if (fromKg <= 0) return 0;
    return outKg >= fromKg ? 1.0 : outKg / fromKg;
}

/// Everything that landed in the mixer between two door openings.
struct MixedBatch {
    double totalKg = 0;  // wet mass, as the scales weighed it
    Makeup makeup;

    double dryAggregateKg() const { return totalKg - makeup.waterKg - makeup.cementKg - makeup.admixtureKg; }
    /// Free water over cement; 0 without cement.
    double waterCementRatio() const { return makeup.cementKg > 0 ? makeup.waterKg / makeup.cementKg : 0.0; }
};

/// The mixer's batches: material landing adds to the batch in the mixer, the door
/// opening hands it out. The oldest are forgotten beyond `kKept`.
class MixerBatches {
public:
    static constexpr std::size_t kKept = 4096;

    void landed(double kg, const Makeup& makeup) {
        current_.totalKg += kg;
        current_.makeup += makeup;
    }
    /// The door begins to open: the batch in the mixer is complete. A mixer that
    /// holds nothing new (the door opened twice) hands out nothing.
    void doorOpening() {
        if (current_.totalKg <= kEmptyKg) return;
        done_.push_back(current_);
        if (done_.size() > kKept) done_.pop_front();
        ++count_;
        current_ = MixedBatch{};
    }
    /// The batches handed out through the door, oldest first (the last kKept).
    const std::deque<MixedBatch>& done() const { return done_; }
    /// How many batches have gone out since the start.
    std::size_t count() const { return count_; }
    /// What has landed since the door last opened.
    const MixedBatch& current() const { return current_; }

private:
    static constexpr double kEmptyKg = 0.5;
    MixedBatch current_;
    std::deque<MixedBatch> done_;
    std::size_t count_ = 0;
};

}  // namespace kelmar
