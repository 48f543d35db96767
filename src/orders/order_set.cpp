#include "orders/order_set.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <string>
#include <system_error>

#include "core/composition.h"
#include "core/format.h"
#include "designs/design_store.h"
#include "orders/moisture_replan.h"
#include "orders/plan_steps.h"

namespace kelmar {
namespace planning {

Result<int> pntOfBin(const Plant& plant, int bin) {
    if (!OneBased<BinRecord, kBinCount>::contains(bin)) return makeError("bin " + std::to_string(bin));
    const int scale = plant.bins[bin].BnSc;
    if (!OneBased<ScaleRecord, kScaleRows>::contains(scale)) {
        return makeError("bin " + binName(bin) + " feeds no scale of the table (" + std::to_string(scale) + ")");
    }
    return plant.scales[scale].Pnt;
}

double batchQuantity(double perM3, int hundredths) {
    // perM3 × hundredths is exact for the quantities designs hold; dividing once
    // by 100 gives the nearest double to the true product, and the clean-up to six
    // decimals removes what little noise a fractional quantity leaves.
    return roundDecimals(perM3 * hundredths / 100.0, 6);
}

double widen(float value) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double wide = value;
    if (written.ec == std::errc()) std::from_chars(text, written.ptr, wide);
    return wide;
}

// 1. The first design row whose number equals the order's.
Result<const DesignRow*> findDesign(const Plant& plant) {
    const double wanted = plant.orders[1].SN;
    const int row = findDesignRow(plant, wanted);
    if (row < 1) return makeError("design " + formatNumber(wanted, "0000") + " is not in the design table");
    return &plant.designTable[static_cast<std::size_t>(row - 1)];
}

// 2. Quantities per m³ of the bins in use, from the design's packed text.
Status designQuantities(const Plant& plant, PlanRun& run) {
    PlanValues q{};
    for (int b = 1; b <= kPlannedBins; ++b) {
        if (plant.bins[b].BnSe != 0 && plant.bins[b].BnSc != 0) q[b] = packedValue(run.design->SoJa, b, 5);
    }
    run.Q = q;
    return {};
}

// 3. A design that asks for it shares its water between W1 and W2 by the
// plant's water 1 share.
Status splitWater(const Plant& plant, PlanRun& run) {
    constexpr int kW1 = 16, kW2 = 17;
    if (val(run.design->Wr) != 1 || plant.bins[kW1].BnSe < 1 || plant.bins[kW2].BnSe < 1) return {};
    const double total = run.Q[kW1] + run.Q[kW2];
    const double share = plant.limit(Limit::WaterShare);
    if (share == 100) {
        run.Q[kW1] = total;
        run.Q[kW2] = 0;
    } else if (share == 0) {
        run.Q[kW1] = 0;
        run.Q[kW2] = total;
    } else {
        const Result<int> pnt = pntOfBin(plant, kW1);
        if (!pnt) return pnt.error();
        const double first = roundWith(total * share / 100.0, *pnt == 0 ? "0" : "0.0");
        run.Q[kW1] = first;
        run.Q[kW2] = total - first;
    }
    return {};
}

// 4. The volume as the order grid shows it, split into the fewest batches no
// larger than the design's mixer capacity; the first batches take the
// hundredths left over.
std::optional<PlanRefusal> batchSizes(const Plant& plant, PlanRun& run) {
    return splitVolume(val(formatNumber(plant.orders[1].M3, "0.00")), run);
}

std::optional<PlanRefusal> splitVolume(double shown, PlanRun& run) {
    // Whole hundredths: 0.29 × 100 is 28.999… in binary and must still be 29.
    const long long volume = intFloor(roundWith(shown * 100.0, "0"));
    const double capacity = val(run.design->Capa);
    if (capacity <= 0) return PlanRefusal::CapacityNotPositive;
    if (volume <= 0) return PlanRefusal::NoVolume;
    // Capacities carry at most two decimals; clean 0.7 × 100 = 70.00000000000001
    // so that an order of exactly n capacities does not get n + 1 batches, and one
    // just above does not get too few.
    const double perBatch = roundDecimals(capacity * 100.0, 6);
    const long long batches = intFloor(static_cast<double>(volume - 1) / perBatch) + 1;
    if (batches > kPlannedRows) return PlanRefusal::TooManyBatches;

    const int n = static_cast<int>(batches);
    const long long base = volume / n;
    const long long extra = volume - base * n;
    run.sizes = {};
    for (int i = 1; i <= n; ++i) run.sizes[i] = static_cast<int>(base + (i <= extra ? 1 : 0));
    run.batchCount = n;
    return std::nullopt;
}

// 6. Every scale starts the order at its first batch. The order is planned as soon as
// the last batch of the one before is weighed, so the C.W.A scales may have that batch
// still to discharge: their counter says 1 before they have begun batch 1, and they are
// marked until they begin it.
Status batchCounters(Plant& plant, const PlanRun& run) {
    if (plant.ScaleCount < 0 || plant.ScaleCount > kScaleRows) {
        return makeError("scale count " + std::to_string(plant.ScaleCount) + " outside the scale table");
    }
    for (int j = 1; j <= plant.ScaleCount; ++j) {
        ScaleRecord& scale = plant.scales[j];
        scale.PreviousOrder = scale.step != Step::Idle && scale.step != Step::StartBatch && scale.step != Step::HeldStart;
        scale.CurBatch = 1;
        scale.BatchTotal = run.batchCount;
    }
    return {};
}

// 7. Order header of every batch record; set points cleared until step 10.
Status batchHeaders(Plant& plant, const PlanRun& run) {
    const OrderEntry& order = plant.orders[1];
    const auto& texts = plant.settings.Texts;
    for (int i = 1; i <= run.batchCount; ++i) {
        BatchRecord& rec = plant.planned[i];
        for (int b = 1; b <= kPlannedBins; ++b) rec.SetKg[b] = 0;
        rec.SN = order.SN;
        rec.Tp = run.design->Na;
        rec.Na = run.design->Na;
        rec.CN = order.CarNo;
        rec.MOS = rec.MOS2 = texts[19];
        rec.LpG = rec.LpG2 = texts[20];
        rec.LpS = rec.LpS2 = texts[21];
        rec.CwaGo = 0;
        rec.Site = order.Site;
        rec.LimitCopy = plant.limit(Limit::BatchCopy);
    }
    return {};
}

// 8. Grading and moisture of the aggregates that take part.
Status aggregateCorrections(Plant& plant, PlanRun& run, std::vector<Error>& skipped) {
    run.R = run.Q;
    run.Dry = {};
    AggregateCorrection& agg = plant.aggregates;
    const MoistureFormula formula = plant.option(Option::MoistureDivide) == 0 ? MoistureFormula::Multiply : MoistureFormula::Divide;
    // A bin whose probe measured its moisture is planned with that; a measured value the
    // formula cannot apply gives way to the typed one, and the operator is told.
    AggregateCorrection applied = agg;
    for (int bin = 1; bin <= 10; ++bin) {
        const bool gravel = bin <= 5;
        const int i = gravel ? bin : bin - 5;
        MeasuredMoisture& m = gravel ? applied.GravelMeasured[i] : applied.SandMeasured[i];
        if (m.valid && !waterShare(m.percent, formula)) {
            m.valid = false;
            raiseAlarm(plant.AlarmQueue, AlarmEntry{kAlarmMoistureProbe, bin, kMoistureNotApplied, true});
        }
        (gravel ? applied.GravelMoisture[i] : applied.SandMoisture[i]) = static_cast<float>(appliedMoisture(applied, bin));
        run.moisture[bin] = plannedMoisture(applied, bin);
    }
    // Each batch keeps what it was planned with (replanning may change it later).
    for (int i = 1; i <= std::min(run.batchCount, kPlannedRows); ++i) plant.planned[i].Moisture = run.moisture;
    agg.GravelMoistureUsed = applied.GravelMoisture;
    agg.SandMoistureUsed = applied.SandMoisture;
    for (Error& e : correctAggregates(applied, formula, run.Q, run.R, run.Dry)) skipped.push_back(std::move(e));
    return {};
}

// 9. The water the wet aggregates bring in comes off the mix water.
Status waterReduction(const Plant& plant, PlanRun& run) {
    reduceWater(plant.aggregates, run.Q, run.Dry, run.R);
    return {};
}

// 10. Design quantities of the bins in use, and every batch's set points.
Status setPoints(Plant& plant, const PlanRun& run, std::vector<Error>& skipped) {
    if (plant.MaterialCount < 0 || plant.MaterialCount > static_cast<int>(plant.materialSlots.size())) {
        return makeError("material count " + std::to_string(plant.MaterialCount) + " exceeds the material slots");
    }
    // A bin put on a scale of another material kind is counted among the materials but
    // holds no slot's bin: it has no design quantity, and the other bins plan as usual.
    for (int k = 1; k <= plant.MaterialCount; ++k) {
        const int b = plant.material(k).BinNo;
        if (OneBased<BinRecord, kBinCount>::contains(b)) plant.bins[b].DesignQty = static_cast<float>(run.R[b]);
    }
    for (int i = 1; i <= run.batchCount; ++i) {
        BatchRecord& rec = plant.planned[i];
        for (int b = 1; b <= kPlannedBins; ++b) {
            double set = batchQuantity(run.R[b], run.sizes[i]);
            // A bin in use with BnSe 2 is weighed to the unrounded quantity.
            if (set > 0 && plant.bins[b].BnSe == 1) {
                const Result<int> pnt = pntOfBin(plant, b);
                if (pnt) {
                    set = roundWith(set, weightPattern(*pnt));
                } else if (i == 1) {
                    skipped.push_back(makeError("set point not rounded: " + pnt.error().message));
                }
            }
            rec.DesignPerM3[b] = static_cast<float>(run.Q[b]);
            rec.CorrPerM3[b] = static_cast<float>(run.R[b]);
            rec.SetKg[b] = static_cast<float>(set);
            rec.ActKg[b] = rec.SetKg[b];
            rec.SetKgB[b] = rec.SetKg[b];
            rec.AuxKg[b] = rec.SetKgB[b];
        }
    }
    return {};
}

// 12. The plant's single generator is drawn as many times as the clock's
// seconds plus five, so the hand-entered deliveries that draw from it later do
// not repeat the same sequence every day.
Status randomDraws(PlanningContext& ctx) {
    ctx.plant.random.discard(ctx.time.now.second + 5);
    return {};
}

// 14. Planning is over: the planning lamp goes out, whoever lit it.
void planningDone(PlanningContext& ctx) {
    ctx.plant.panel.lamp(Lamp::Planning) = 0;
    if (ctx.writeLampRow) ctx.writeLampRow(kPlantLampRow);
}

}  // namespace planning

namespace {

constexpr std::string_view kCapacityText = "배합의 Mixer 용량이 0 이하라 계량계획 안 됨";
constexpr std::string_view kTooManyText = "30 Batch 초과 Order라 계량계획 안 됨";
constexpr std::string_view kNoVolumeText = "Order 수량이 0 이라 계량계획 안 됨";

// A step that fails is skipped and the next one runs with what it finds; the
// failure goes into the report instead of vanishing.
template <typename Step>
void runStep(PlanReport& report, const char* name, Step&& step) {
    try {
        const Status status = step();
        if (!status) report.skipped.push_back(makeError(std::string(name) + ": " + status.error().message));
    } catch (const std::exception& e) {
        report.skipped.push_back(makeError(std::string(name) + ": " + e.what()));
    }
}

// The operator must see why the order stays unplanned: the text goes on the
// alarm line at once and, as a plant alarm in front of the queue, stays there
// until "ALARM GO" answers it.
void showRefusal(PlanningContext& ctx, PlanRefusal refusal) {
    const int source = static_cast<int>(refusal);
    raiseAlarm(ctx.plant.AlarmQueue, AlarmEntry{source, kAlarmNoBin, 0, true});
    ctx.mimic.alarmMessage.text = std::string(planningAlarmText(source));
}

}  // namespace

std::string_view planningAlarmText(int source) {
    switch (source) {
        case static_cast<int>(PlanRefusal::CapacityNotPositive): return kCapacityText;
        case static_cast<int>(PlanRefusal::TooManyBatches): return kTooManyText;
        case static_cast<int>(PlanRefusal::NoVolume): return kNoVolumeText;
        default: return {};
    }
}

PlanReport OrderSet(PlanningContext& ctx, PlanMode mode) {
    using namespace planning;
    (void)mode;  // the stored design is the only source of a plan
    PlanReport report;
    Plant& plant = ctx.plant;

    // Until the batch sizes are known nothing outside this run changes, so an
    // order that cannot be planned leaves the previous plan whole.
    const Result<const DesignRow*> design = findDesign(plant);
    if (!design) {
        report.outcome = PlanOutcome::UnknownDesign;
        return report;
    }
    PlanRun run;
    run.design = *design;
    runStep(report, "design quantities", [&] { return designQuantities(plant, run); });
    runStep(report, "water split", [&] { return splitWater(plant, run); });
    if (const std::optional<PlanRefusal> refusal = batchSizes(plant, run)) {
        showRefusal(ctx, *refusal);
        planningDone(ctx);
        report.outcome = PlanOutcome::Refused;
        report.refusal = *refusal;
        return report;
    }

    runStep(report, "batch summary", [&] { return batchSummary(ctx, run); });
    runStep(report, "batch counters", [&] { return batchCounters(plant, run); });
    runStep(report, "batch headers", [&] { return batchHeaders(plant, run); });
    runStep(report, "aggregate corrections", [&] { return aggregateCorrections(plant, run, report.skipped); });
    runStep(report, "water reduction", [&] { return waterReduction(plant, run); });
    runStep(report, "set points", [&] { return setPoints(plant, run, report.skipped); });
    runStep(report, "material table", [&] { return materialTable(ctx, run); });
    runStep(report, "random draws", [&] { return randomDraws(ctx); });
    runStep(report, "scale targets", [&] { return scaleTargets(ctx, run); });
    planningDone(ctx);

    report.outcome = PlanOutcome::Planned;
    report.batchCount = run.batchCount;
    return report;
}

}  // namespace kelmar
