#include "orders/hand_delivery.h"

#include <vector>

#include "core/format.h"
#include "designs/design_store.h"
#include "orders/plan_steps.h"
#include "records/print_line.h"
#include "records/production_store.h"

namespace kelmar {
namespace {

using planning::kPlannedBins;

double clockSeconds(const std::string& hhmmss) {
    return val(hhmmss.substr(0, 2)) * 3600 + val(hhmmss.substr(2, 2)) * 60 + val(hhmmss.substr(4, 2));
}

// "m-dd" of the working date as the hand-entered rows carry it: the month without
// its leading zero right-aligned in two, a dash and the day.
std::string deliveryDay(const std::string& workDate) {
    if (workDate.size() < 8) return {};
    return alignRight(formatNumber(val(workDate.substr(4, 2)), "0"), "@@") + "-" + workDate.substr(6, 2);
}

}  // namespace

std::string deliveryClock(double t) {
    const long long whole = intFloor(t);
    constexpr long long kDay = 86400;
    const long long inDay = ((whole % kDay) + kDay) % kDay;
    return formatNumber(static_cast<double>(inDay / 3600), "00") + formatNumber(static_cast<double>(inDay % 3600 / 60), "00") +
           formatNumber(static_cast<double>(inDay % 60), "00");
}

DeliveryResult processDelivery(Plant& plant, const ScanTime& time, MimicView& mimic, const DeliveryEntry& entry,
                               DeliveryMode mode, std::string& carriedSeconds) {
    using namespace planning;
    DeliveryResult result;

    // 1, 2. The design and the split of the volume, as planning would make them.
    const int row = findDesignRow(plant, entry.designCode);
    if (row < 1) return result;
    PlanRun run;
    run.design = &plant.designTable[static_cast<std::size_t>(row - 1)];
    designQuantities(plant, run);
    splitWater(plant, run);
    if (splitVolume(val(formatNumber(entry.volume, "0.00")), run)) return result;
    const int n = run.batchCount;

    // 3. One batch every mixing time plus the mixer gate's open time.
    const double mixing = val(run.design->MTm) > 0 ? val(run.design->MTm) : plant.limit(Limit::MixingS);
    const double interval = mixing + plant.limit(Limit::DoorOpenS);

    // 4, 5. The generator is drawn on as the plant always did, so that later draws
    // do not depend on whether deliveries were typed in; the start time takes the
    // seconds carried from the last delivery.
    const DateTime now = time.now;
    const std::string start = entry.startTime.size() == 4 && val(entry.startTime) > 0
                                  ? entry.startTime
                                  : formatDate(now, "hhmm");
    plant.random.discard(now.second + static_cast<int>(val(start.substr(2, 2))));
    if (carriedSeconds.find_first_not_of(' ') == std::string::npos) carriedSeconds = formatNumber(now.second, "00");
    const double firstTime = clockSeconds(start + carriedSeconds);

    // 6. The truck total's sums.
    BatchRecord& totals = plant.deliveryTotals;
    totals.M3 = static_cast<float>(entry.volume);
    for (int b = 1; b <= kPlannedBins; ++b) {
        totals.ActKg[b] = 0;
        totals.AuxKg[b] = 0;
    }

    // 8, 9. The order header and the corrected quantities per m³.
    std::vector<Error> skipped;
    aggregateCorrections(plant, run, skipped);
    waterReduction(plant, run);

    const std::string day = deliveryDay(plant.WorkDate);
    result.processed = true;
    result.batches = n;
    for (int i = 1; i <= n; ++i) {
        BatchRecord rec{};
        rec.SN = entry.designCode;
        rec.CN = static_cast<float>(entry.truck);
        rec.Tp = entry.designName;
        rec.Na = entry.designName;
        rec.MOS = rec.MOS2 = plant.settings.text(SettingText::Moisture);
        rec.Moisture = run.moisture;
        rec.LpG = rec.LpG2 = plant.settings.text(SettingText::GravelGrading);
        rec.LpS = rec.LpS2 = plant.settings.text(SettingText::SandGrading);
        rec.M3 = static_cast<float>(run.sizes[i] / 100.0);
        rec.PrD = day;
        rec.PTm = deliveryClock(firstTime + (i - 1) * interval);
        rec.CCt = formatNumber(i, "0") + formatNumber(n, "0");

        // 10. Set values; what was batched by hand is the set value, so the weighed
        // fields hold it too.
        for (int b = 1; b <= kPlannedBins; ++b) {
            const BinRecord& bin = plant.bins[b];
            if (run.R[b] <= 0 || bin.BnSc < 1 || bin.BnSe != 1) continue;
            const Result<int> pnt = pntOfBin(plant, b);
            const double set = roundWith(batchQuantity(run.R[b], run.sizes[i]), weightPattern(pnt ? *pnt : 0));
            rec.SetKgB[b] = static_cast<float>(set);
            rec.AuxKg[b] = rec.SetKgB[b];
            totals.AuxKg[b] += rec.AuxKg[b];
        }

        // 11. Counters, the stored row and the day totals.
        plant.printRecord = rec;
        plant.BatchNo += 1;
        if (i == 1) result.firstBatchNo = plant.BatchNo;
        result.lastBatchNo = plant.BatchNo;
        if (mode == DeliveryMode::SaveAndPrint) {
            plant.DaySerial += 1;
            plant.DayVolume += decimalOf(rec.M3);
            if (!saveManualRecord(plant, plant.printRecord, interval)) ++result.failedWrites;
        }
        mimic.dayVolume.text = formatNumber(plant.DayVolume, "0.00");
        mimic.dayBatches.text = formatNumber(plant.BatchNo, "0");

        // 12. The printout, with the truck total after the last batch.
        printBatch(plant, PrintSelector::Delivery, i == n);
    }

    // 13. The next delivery starts where this one ended.
    const std::string next = deliveryClock(firstTime + n * interval);
    result.nextStartTime = next.substr(0, 4);
    carriedSeconds = next.substr(4, 2);
    return result;
}

}  // namespace kelmar
