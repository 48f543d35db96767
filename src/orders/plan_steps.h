#pragma once
// The numbered steps of one planning run and the working values they hand on.
// Private to the orders folder: callers use `OrderSet`.
#include <optional>

#include "core/one_based.h"
#include "core/plant.h"
#include "core/result.h"
#include "orders/aggregate_plan.h"
#include "orders/order_set.h"

namespace kelmar::planning {

/// Working values of one run, as the steps hand them on.
struct PlanRun {
    const DesignRow* design = nullptr;
    PlanValues Q{};    // per m³ as designed (after the water split)
    PlanValues R{};    // per m³ after grading, moisture and water corrections
    PlanValues Dry{};  // graded, before moisture (0 for bins not corrected)
    OneBased<int, kPlannedRows> sizes{};  // batch volumes in hundredths of m³
    int batchCount = 0;
    OneBased<PlannedMoisture, 10> moisture{};  // aggregate bins 1..10: what the correction applied
};

/// Highest bin whose quantity planning takes from a design.
inline constexpr int kPlannedBins = 30;

/// Decimals (`Pnt`) of the scale that bin `bin` feeds; an error when the bin
/// names no scale of the table.
Result<int> pntOfBin(const Plant& plant, int bin);

/// Quantity of a batch of `hundredths` hundredths of m³ at `perM3` kg/m³,
/// computed on the exact batch volume so that halves round as the operator
/// reckons them.
double batchQuantity(double perM3, int hundredths);

/// A float table value as the decimal it was written as (108.3f is 108.3, not
/// 108.30000305…), so products and halves are not spoiled by single precision.
double widen(float value);

// Steps in the order they run. Each either completes or changes nothing and
// returns why it failed.
Result<const DesignRow*> findDesign(const Plant& plant);                 // 1
Status designQuantities(const Plant& plant, PlanRun& run);                // 2
Status splitWater(const Plant& plant, PlanRun& run);                      // 3
std::optional<PlanRefusal> batchSizes(const Plant& plant, PlanRun& run);  // 4
/// Step 4 for a volume given as the "0.00" text shows it; also used by the hand
/// entry of deliveries, whose volume is not a queued order's.
std::optional<PlanRefusal> splitVolume(double shownVolume, PlanRun& run);
Status batchSummary(PlanningContext& ctx, const PlanRun& run);            // 5
Status batchCounters(Plant& plant, const PlanRun& run);                   // 6
Status batchHeaders(Plant& plant, const PlanRun& run);                    // 7
Status aggregateCorrections(Plant& plant, PlanRun& run, std::vector<Error>& skipped);  // 8
Status waterReduction(const Plant& plant, PlanRun& run);                  // 9
Status setPoints(Plant& plant, const PlanRun& run, std::vector<Error>& skipped);       // 10
Status materialTable(PlanningContext& ctx, const PlanRun& run);           // 11
Status randomDraws(PlanningContext& ctx);                                 // 12
Status scaleTargets(PlanningContext& ctx, const PlanRun& run);            // 13
void planningDone(PlanningContext& ctx);                                  // 14

}  // namespace kelmar::planning
