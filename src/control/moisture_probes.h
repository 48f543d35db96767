#pragma once
// The moisture probes of the aggregate bins, one pass per scan after the scales have
// stepped: each probe is read from the card, follows its bin's gate (a scale feeding
// that bin) and at the end of the feed hands its average to planning, in place of the
// typed moisture, and to the batches of the running order still to be weighed
// (orders/moisture_replan). A faulty probe raises "수분계 이상 - S1"; its bin keeps the
// last good measured moisture for at most `fallbackBatches` more feeds, then the typed
// moisture rules again. A probe switched off leaves the typed moisture in force, as a
// plant without probes has it.
#include <vector>

#include "control/moisture_probe.h"
#include "control/scan_cycle.h"
#include "core/plant.h"
#include "core/scan_time.h"
#include "io/io_card.h"
#include "io/io_map.h"

namespace kelmar {

/// True while water scale `scale` should not begin batch `batch` yet: an aggregate bin
/// of the batch whose probe is on is still being weighed on its scale. The probe's
/// average at the end of that feed corrects the batch's own water, which it can only do
/// while the water is still to be weighed; the aggregate of a batch is weighed wet with
/// whatever the sand holds at that moment, so a batch whose water went ahead of its sand
/// feed would carry the whole moisture change of that feed. A scale not weighing the
/// batch (not started, in manual mode) holds nothing up.
bool waterAwaitsProbedFeed(const Plant& plant, int scale, int batch);

class MoistureProbes final : public ScanPass {
public:
    /// `probes`: the map's moisture items, one per bin.
    MoistureProbes(Plant& plant, const ScanTime& time, CardAccess& access, const std::vector<MapItem>& probes,
                   int fallbackBatches = kDefaultProbeFallbackBatches);

    void pass() override;

    bool hasProbe(int bin) const { return slot(bin) != nullptr; }
    /// The operator's switch of a bin's probe; off: the typed moisture rules and the probe's alarm goes.
    void setSwitchedOn(int bin, bool on);
    bool switchedOn(int bin) const;
    bool faulty(int bin) const;

private:
    struct Slot {
        MoistureProbe probe;
        bool on = true;
        int feedsWithout = 0;  // feeds ended without a reading since the last good one
    };
    Slot* slot(int bin);
    const Slot* slot(int bin) const;
    MeasuredMoisture& measured(int bin);
    bool gateOpen(int bin) const;
    void feedEnded(Slot& slot, const ProbeUpdate& update);
    // Makes `next` the bin's measured moisture and corrects the batches still to be weighed.
    void apply(int bin, MeasuredMoisture next);

    Plant& plant_;
    const ScanTime& time_;
    CardAccess& access_;
    std::vector<Slot> slots_;
    int fallbackBatches_;
};

}  // namespace kelmar
