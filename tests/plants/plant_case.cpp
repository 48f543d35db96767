/*
 * Runs one drawn case end to end on the simulated plant. The run stores the drawn designs, reads
 * them back, fills the order queue, plans the head order, then scans until the orders are done,
 * the plant stands still or the time limit passes. On each scan it plays the operator: it presses
 * the start lamps, answers alarms, gives the drawn stop input and deletes orders that planning
 * refused. The invariant checks see every scan, and whatever they report becomes the result's
 * violations, along with the counts of scans, batches, answers and refusals.
 */
#include "plants/plant_case.h"

#include <algorithm>
#include <exception>

#include "control/discharge_rig.h"
#include "core/alarm_queue.h"
#include "core/composition.h"
#include "orders/order_queue.h"
#include "plants/plant_invariants.h"

namespace kelmar::cases {

namespace {

using testing::DischargeRig;

// Planning copies limit 7 into every planned batch record; nothing else writes that
// field. The runner marks the head record once it has taken the planned set values,
// so that the next planning shows itself by writing over the mark.
constexpr float kPlanMark = -7777;

// A lit start lamp is pressed only after it has stayed lit this long; the timer restarts each time
// the lamp goes dark.
constexpr double kStartDelayS = 1.0;
// An alarm is answered only after it has stood at the head of the queue this long.
constexpr double kAlarmDelayS = 3.0;

// Returns the packed quantities text as the design store writes it for the drawn per-m³
// quantities. DesignQty is zeroed before and after so that no quantity leaks in from an earlier
// design or out to the plant the rig runs.
std::string designQuantities(Plant& plant, const DrawnDesign& design) {
    for (int b = 1; b <= kBinCount; ++b) plant.bins[b].DesignQty = 0;
    for (const auto& [b, q] : design.perM3) plant.bins[b].DesignQty = static_cast<float>(q);
    std::string text = buildDesignQuantities(plant);
    // A quantity the design was saved with for a bin now out of use stays in the store.
    for (const auto& [b, q] : design.perM3) {
        if (plant.bins[b].BnSe == 0) text = setPackedField(text, b, 5, alignRight(formatNumber(q, "0"), 5));
    }
    for (int b = 1; b <= kBinCount; ++b) plant.bins[b].DesignQty = 0;
    return text;
}

// Holds a reference to the drawn case, so the case must outlive the run. rig_ is declared before
// checks_ and is therefore built first, which the checks need because they take the rig's plant,
// mimic and card.
class CaseRun {
public:
    CaseRun(const DrawnCase& drawn, std::ostream* trace, double traceEveryS)
        : drawn_(drawn),
          trace_(trace),
          traceEveryS_(traceEveryS),
          rig_([&](Plant& p) { applyPlant(drawn, p); },
               [&](SimPlantConfig& config) {
                   // The belt carries its load to the intermediate bin within the belt time.
                   const float belt = drawn.limits.count(1) ? drawn.limits.at(1) : 40.0F;
                   // Example: a belt limit of 29 s gives a travel of 20.3 s, and the default 40 s
                   // gives 28 s; the travel is never longer than 30 s.
                   config.beltTravelS = std::min(30.0, 0.7 * belt);
               },
               drawn.seed),
          checks_(rig_.plant, rig_.mimic, rig_.card.plant()) {}

    // An exception from any stage becomes a violation rather than a test crash. The batch count is
    // the plant's day serial, so batches stored by earlier planning also count.
    CaseResult run() {
        CaseResult result;
        result.seed = drawn_.seed;
        try {
            prepare();
            loop(result);
            checks_.checkStored();
            checks_.checkReports();
        } catch (const std::exception& e) {
            checks_.report(std::string("an exception escaped: ") + e.what());
        }
        // The batch count is read even after an exception, so a partly run case still reports it.
        result.batches = static_cast<int>(rig_.plant.DaySerial);
        result.violations = checks_.violations();
        return result;
    }

private:
    // Order matters here: the designs must be stored and read back before any order naming them is
    // queued. Continuous work is toggled before the first plan. At most four orders are entered,
    // rows 1 to 4, the first order going to row 1.
    void prepare() {
        Plant& plant = rig_.plant;
        for (const DrawnDesign& design : drawn_.designs) {
            DesignFields fields;
            fields.code = design.code;
            fields.name = design.name;
            fields.mixSeconds = design.mixSeconds;
            fields.waterSplit = design.waterSplit;
            fields.capacity = design.capacity;
            fields.seasonCode = "0";
            fields.quantities = designQuantities(plant, design);
            if (!saveDesign(plant, rig_.clock.now(), fields).ok()) checks_.report("design not stored");
        }
        if (!mfBRead(plant).ok()) checks_.report("designs not read back");
        if (drawn_.continuousWork) rig_.commands.toggleContinuousWork();
        while (entered_ < drawn_.orders.size() && entered_ < 4) enter(static_cast<int>(entered_) + 1);
        plan();
    }

    // The row is where the order goes in the queue. The order taken is always the next unentered
    // one in drawn order, whatever the row.
    void enter(int row) {
        const DrawnOrder& o = drawn_.orders[entered_++];
        const DrawnDesign& d = drawn_.designs[static_cast<std::size_t>(o.design)];
        rig_.queueOrder(row, d.code, d.name, o.m3, o.truck);
    }

    // Plans the head order as the order strip does; a refusal must say why on the alarm line.
    void plan() {
        const PlanReport report = rig_.planHead();
        if (report.outcome == PlanOutcome::Planned) noteIfPlanned();
    }

    // The plan mark makes each planning count once: the next planning writes limit 7 over the mark
    // and is noted again. With continuous work on, the second noted planning turns continuous work
    // off, so the first order runs twice.
    void noteIfPlanned() {
        Plant& plant = rig_.plant;
        if (plant.planned[1].LimitCopy == kPlanMark) return;
        checks_.notePlanned(plant);
        plant.planned[1].LimitCopy = kPlanMark;
        // Continuous work repeats the first order once, then the operator ends it.
        if (drawn_.continuousWork && checks_.planned().size() == 2 &&
            plant.panel.lamp(Lamp::ContinuousWork) == 1) {
            rig_.commands.toggleContinuousWork();
        }
    }

    // The plant counts as idle only when every scale is at Idle and the mixer's phase, load cycle
    // and after cycle are all 0.
    bool idle() const {
        const Plant& plant = rig_.plant;
        for (int s = 1; s <= plant.ScaleCount; ++s) {
            if (plant.scales[s].step != Step::Idle) return false;
        }
        return plant.mixer.MixerPhase == 0 && plant.mixer.LoadCycle == 0 && plant.mixer.AfterCycle == 0;
    }

    void loop(CaseResult& result) {
        Plant& plant = rig_.plant;
        const double start = rig_.clock.monotonicSeconds();
        double startLit = -1, dischargeLit = -1, alarmSince = -1, unplannedSince = -1;
        // No stop input is drawn when the stop scale is 0, so the stop counts as already given.
        bool stopped = drawn_.stop.scale == 0;
        for (;;) {
            rig_.scanOnce();
            ++result.scans;
            const double now = rig_.clock.monotonicSeconds();
            const double t = now - start;
            checks_.afterScan(now);
            if (trace_ != nullptr && t >= nextTraceS_) {
                traceLine(t);
                nextTraceS_ = t + traceEveryS_;
            }
            if (checks_.stoodStill()) break;
            // A planning made by the plant itself shows by the mark being overwritten while the
            // weighing-start lamp is lit.
            if (plant.planned[1].LimitCopy != kPlanMark && plant.panel.lamp(Lamp::WeighingStart) == 1) noteIfPlanned();

            // The queue is kept full as the office would.
            for (int row = 2; row <= 4 && entered_ < drawn_.orders.size(); ++row) {
                // A row is filled only when the row above it holds an order, so the queue fills
                // from the top with no gaps.
                if (plant.orders[row].SN <= 0 && plant.orders[row - 1].SN > 0) enter(row);
            }
            // The starts the lamps ask for.
            if (plant.panel.lamp(Lamp::WeighingStart) == 1) {
                if (startLit < 0) startLit = now;
                if (now - startLit >= kStartDelayS) rig_.pressWeighingStart();
            } else {
                startLit = -1;
            }
            if (plant.panel.lamp(Lamp::DischargeStart) == 1) {
                if (dischargeLit < 0) dischargeLit = now;
                if (now - dischargeLit >= kStartDelayS) rig_.pressDischargeStart();
            } else {
                dischargeLit = -1;
            }
            // Every alarm is answered once it has been read.
            if (plant.AlarmQueue.empty()) {
                alarmSince = -1;
            } else if (alarmSince < 0) {
                alarmSince = now;
            } else if (now - alarmSince >= kAlarmDelayS) {
                answer();
                ++result.answers;
                // The timer restarts rather than clearing, so the next alarm in the queue also
                // waits 3 s.
                alarmSince = now;
            }
            // The stop input, once the scale feeds or empties.
            if (!stopped && t >= drawn_.stop.atS) {
                const Step step = plant.scales[drawn_.stop.scale].step;
                // The stop input is held back until the drawn scale feeds or empties. If that has
                // not happened 300 s after the drawn time, the stop is dropped.
                if (isFeeding(step) || isEmptying(step)) {
                    rig_.commands.scaleStopInput(drawn_.stop.scale);
                    stopped = true;
                } else if (t > drawn_.stop.atS + 300) {
                    stopped = true;
                }
            }
            // An order planning refused stays at the head, unplanned; the operator reads
            // why and deletes it.
            const bool waiting = plant.orders[1].SN > 0 && plant.panel.lamp(Lamp::WeighingStart) == 0 &&
                                 plant.orders[1].Started.empty() && idle();
            // An order has to wait 10 s with an empty alarm queue before it counts as refused. It
            // is then deleted by shifting the queue, and the new head is planned.
            if (!waiting) {
                unplannedSince = -1;
            } else if (unplannedSince < 0) {
                unplannedSince = now;
            } else if (now - unplannedSince > 10 && plant.AlarmQueue.empty()) {
                // A refusal passes only if a plant alarm was seen at the head of the alarm queue
                // since the last refusal; the flag is cleared for the next one.
                if (!refusalSeen_) checks_.report("an order stays unplanned without an alarm that says why");
                ++result.refused;
                refusalSeen_ = false;
                ShiftQueue(plant, rig_.mimic);
                if (plant.orders[1].SN > 0) plan();
                unplannedSince = -1;
            }
            if (!plant.AlarmQueue.empty() && alarmAt(plant.AlarmQueue, 1)->isPlantAlarm()) refusalSeen_ = true;

            // The case ends once every drawn order has been entered, the queue head is empty, the
            // plant is idle and no alarm stands.
            if (entered_ == drawn_.orders.size() && plant.orders[1].SN <= 0 && idle() && plant.AlarmQueue.empty()) break;
            if (t > kCaseLimitS) {
                checks_.report("the case did not end within " + formatNumber(kCaseLimitS, "0") + " plant seconds");
                break;
            }
        }
        result.plantSeconds = rig_.clock.monotonicSeconds() - start;
    }

    void answer() {
        const std::optional<AlarmEntry> first = alarmAt(rig_.plant.AlarmQueue, 1);
        // Only forced weighing or forced discharge alarms that are not plant alarms are answered
        // with A' GO RESET, and only when the drawn stop asks for it; any other alarm gets ALARM
        // GO.
        const bool forced = first && !first->isPlantAlarm() &&
                            (first->code == kAlarmForcedWeighing || first->code == kAlarmForcedDischarge);
        if (forced && drawn_.stop.aGoReset) {
            rig_.commands.aGoReset();
        } else {
            rig_.commands.alarmGo();
        }
    }

    void traceLine(double t) {
        const Plant& plant = rig_.plant;
        // Only the first trace line starts with the set points of planned batch 1 for bins 1 to 30
        // and the bin number of each material slot.
        if (nextTraceS_ == 0) {
            *trace_ << "planned batch 1:";
            for (int b = 1; b <= 30; ++b) {
                if (plant.planned[1].SetKg[b] > 0) *trace_ << " " << binName(b) << "=" << plant.planned[1].SetKg[b];
            }
            *trace_ << "; slots";
            for (const MaterialSlot& slot : plant.materialSlots) *trace_ << " " << slot.BinNo;
            *trace_ << "\n";
        }
        *trace_ << formatNumber(t, "0.0") << " steps";
        for (int s = 1; s <= plant.ScaleCount; ++s) {
            *trace_ << " " << formatGeneral(stepValue(plant.scales[s].step)) << "/" << plant.scales[s].CurBatch;
        }
        *trace_ << " kg";
        for (int s = 1; s <= plant.ScaleCount; ++s) *trace_ << " " << formatNumber(plant.Weights[s], "0.#");
        *trace_ << " load " << plant.mixer.LoadCycle << "/" << plant.mixer.LoadBatchNo << " after " << plant.mixer.AfterCycle
                << " mixer " << plant.mixer.MixerPhase << " serial " << plant.DaySerial << " go";
        // For records 1 to 3, prints each planned record's CwaGo next to the discharged record's
        // GsGone, with no space between them.
        for (int n = 1; n <= 3; ++n) *trace_ << " " << plant.planned[n].CwaGo << plant.discharged[n].GsGone;
        *trace_ << " lamps " << plant.panel.lamp(Lamp::WeighingStart) << plant.panel.lamp(Lamp::DischargeStart)
                << " order " << plant.orders[1].SN << " pending " << plant.NextOrderPending << " alarms '" << plant.AlarmQueue
                << "' door " << formatNumber(rig_.card.plant().doorPosition(), "0.0") << " permit "
                << plant.out(Out::LoadingPermit) << " bin " << formatNumber(rig_.card.plant().intermediateBinKg(), "0.#")
                << " belt " << formatNumber(rig_.card.plant().beltKg(), "0.#") << "\n";
    }

    const DrawnCase& drawn_;
    std::ostream* trace_;
    double traceEveryS_;
    double nextTraceS_ = 0;
    DischargeRig rig_;
    PlantInvariants checks_;
    std::size_t entered_ = 0;
    // Set when a plant alarm heads the queue, so that an order refused later is known to have had
    // its reason shown.
    bool refusalSeen_ = false;
};

}  // namespace

// Builds a fresh run for each call, so no state carries over from one case to the next.
CaseResult runCase(const DrawnCase& drawn, std::ostream* trace, double traceEveryS) {
    return CaseRun(drawn, trace, traceEveryS).run();
}

std::string CaseResult::text(const DrawnCase& drawn) const {
    std::string out = "drawn case, " + drawn.describe() + "\n  ran " + formatNumber(plantSeconds, "0") + " plant s, " +
                      std::to_string(batches) + " batches stored, " + std::to_string(answers) + " alarm answers";
    // Each violation goes on a line of its own under the summary line.
    for (const std::string& v : violations) out += "\n  VIOLATION: " + v;
    return out;
}

}  // namespace kelmar::cases
