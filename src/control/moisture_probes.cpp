#include "control/moisture_probes.h"

#include <algorithm>

#include "core/alarm_queue.h"
#include "core/composition.h"
#include "orders/moisture_replan.h"

namespace kelmar {

bool waterAwaitsProbedFeed(const Plant& plant, int scale, int batch) {
    if (!OneBased<ScaleRecord, kScaleRows>::contains(scale) || !OneBased<BatchRecord, kPlannedRows>::contains(batch)) {
        return false;
    }
    if (materialKindOf(plant.scales[scale].SoJa) != MaterialKind::Water) return false;
    for (int bin = 1; bin <= 10; ++bin) {
        const MeasuredMoisture& m = bin <= 5 ? plant.aggregates.GravelMeasured[bin] : plant.aggregates.SandMeasured[bin - 5];
        if (m.probe != ProbeSwitch::On || plant.planned[batch].SetKg[bin] <= 0) continue;
        const int s = plant.bins[bin].BnSc;
        if (!OneBased<ScaleRecord, kScaleRows>::contains(s)) continue;
        const ScaleRecord& agg = plant.scales[s];
        // Still on an earlier batch (it comes to this one: the bin has a set point), or
        // from the start of this batch until it has weighed its last bin. A scale idle
        // on this batch has finished it.
        if (agg.CurBatch < batch) return true;
        const bool weighing = stepTenths(agg.step) >= stepTenths(Step::StartBatch) &&
                              stepTenths(agg.step) < stepTenths(Step::Weighed);
        if (agg.CurBatch == batch && weighing) return true;
    }
    return false;
}

MoistureProbes::MoistureProbes(Plant& plant, const ScanTime& time, CardAccess& access,
                               const std::vector<MapItem>& probes, int fallbackBatches)
    : plant_(plant), time_(time), access_(access), fallbackBatches_(fallbackBatches) {
    for (const MapItem& item : probes) {
        if (item.kind == MapItemKind::Moisture) slots_.push_back(Slot{MoistureProbe(item)});
    }
    for (Slot& s : slots_) measured(s.probe.bin()).probe = ProbeSwitch::On;
}

MoistureProbes::Slot* MoistureProbes::slot(int bin) {
    for (Slot& s : slots_) {
        if (s.probe.bin() == bin) return &s;
    }
    return nullptr;
}

const MoistureProbes::Slot* MoistureProbes::slot(int bin) const { return const_cast<MoistureProbes*>(this)->slot(bin); }

MeasuredMoisture& MoistureProbes::measured(int bin) {
    return bin <= 5 ? plant_.aggregates.GravelMeasured[bin] : plant_.aggregates.SandMeasured[bin - 5];
}

bool MoistureProbes::gateOpen(int bin) const {
    const int scales = std::clamp(plant_.ScaleCount, 0, kScaleRows);
    for (int s = 1; s <= scales; ++s) {
        // The feed gate itself: shut between the jogs of the fine feed, when the probe
        // looks at a still surface again.
        const ScaleRecord& scale = plant_.scales[s];
        if (scale.CurBinNo == bin && isFeeding(scale.step) && OneBased<BitRow, kOutputRows>::contains(scale.OutRow) &&
            plant_.outputImage[scale.OutRow][kFeedGateBit] == 1) {
            return true;
        }
    }
    return false;
}

bool MoistureProbes::switchedOn(int bin) const {
    const Slot* s = slot(bin);
    return s != nullptr && s->on;
}

bool MoistureProbes::faulty(int bin) const {
    const Slot* s = slot(bin);
    return s != nullptr && s->probe.faulty();
}

void MoistureProbes::setSwitchedOn(int bin, bool on) {
    Slot* s = slot(bin);
    if (s == nullptr || s->on == on) return;
    s->on = on;
    s->feedsWithout = 0;
    measured(bin).probe = on ? ProbeSwitch::On : ProbeSwitch::Off;
    removeAlarm(plant_.AlarmQueue, kAlarmMoistureProbe, bin, kMoistureProbeFault);
    if (!on) apply(bin, MeasuredMoisture{});
}

void MoistureProbes::pass() {
    if (!access_.enabled()) return;
    for (Slot& s : slots_) {
        const int bin = s.probe.bin();
        // The operator's switch on the mimic.
        const ProbeSwitch wanted = measured(bin).probe;
        if (wanted == ProbeSwitch::Off && s.on) setSwitchedOn(bin, false);
        if (wanted != ProbeSwitch::Off && !s.on) setSwitchedOn(bin, true);
        if (!s.on) continue;
        const ProbeReading reading{time_.seconds, gateOpen(bin), true, access_.readAdc(kProbeFirstOffset - 1 + bin)};
        const ProbeUpdate u = s.probe.update(reading);
        // While the probe is faulty a measured value still in force is its last good one.
        if (u.faultBegan) {
            raiseAlarm(plant_.AlarmQueue, AlarmEntry{kAlarmMoistureProbe, bin, kMoistureProbeFault, true});
            measured(bin).fallback = measured(bin).valid;
        }
        if (u.faultEnded) {
            removeAlarm(plant_.AlarmQueue, kAlarmMoistureProbe, bin, kMoistureProbeFault);
            measured(bin).fallback = false;
        }
        if (u.feedEnded) feedEnded(s, u);
    }
}

void MoistureProbes::feedEnded(Slot& s, const ProbeUpdate& u) {
    const int bin = s.probe.bin();
    if (u.average) {
        s.feedsWithout = 0;
        MeasuredMoisture next;
        next.valid = true;
        next.percent = static_cast<float>(*u.average);
        measured(bin).fallback = false;
        apply(bin, next);
        return;
    }
    // A gate open too briefly for a reading (a jog of the fine feed) tells nothing: the
    // bin keeps what it had. A feed the probe could not read costs one of the batches
    // the last good value may still serve.
    if (u.tooShort) return;
    if (++s.feedsWithout > fallbackBatches_) apply(bin, MeasuredMoisture{});
}

void MoistureProbes::apply(int bin, MeasuredMoisture next) {
    MeasuredMoisture& current = measured(bin);
    const MoistureFormula formula =
        plant_.option(Option::MoistureDivide) == 0 ? MoistureFormula::Multiply : MoistureFormula::Divide;
    if (next.valid && !waterShare(next.percent, formula)) {
        raiseAlarm(plant_.AlarmQueue, AlarmEntry{kAlarmMoistureProbe, bin, kMoistureNotApplied, true});
        next = MeasuredMoisture{};
    }
    if (next.valid == current.valid && next.percent == current.percent) return;
    const double before = appliedMoisture(plant_.aggregates, bin);
    current.valid = next.valid;
    current.percent = next.percent;
    current.fallback = false;
    const double after = appliedMoisture(plant_.aggregates, bin);
    const int s = plant_.bins[bin].BnSc;
    if (before == after || !OneBased<ScaleRecord, kScaleRows>::contains(s)) return;
    // The typed value can be one the formula cannot apply; the batches then keep what they have.
    (void)replanMoisture(plant_, bin, before, after, formula, plant_.scales[s].CurBatch);
}

}  // namespace kelmar
