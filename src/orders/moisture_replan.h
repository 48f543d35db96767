#pragma once
// A bin's moisture changed while its order is being weighed (a probe measured it as the
// bin fed, or fell back to the typed value): the batches still to be weighed take the
// new moisture at once instead of waiting for the next order's planning.
//
// The aggregate of the batch just fed was weighed with the old moisture, so its dry
// quantity is what it is; what the new moisture changes for that batch is the water it
// carries. That batch's mix water is corrected too, as long as its water scale has not
// begun the batch, since the water–cement ratio is what the concrete is judged by. The
// later batches take the new moisture for both the aggregate and the water.
#include <optional>

#include "core/plant.h"
#include "core/result.h"
#include "orders/aggregate_plan.h"

namespace kelmar {

/// The moisture planning applies to aggregate bin 1..10 (G1..G5, S1..S5), %: the
/// measured one while valid, else the typed one.
double appliedMoisture(const AggregateCorrection& agg, int bin);

/// What planning applies to aggregate bin 1..10 and where it comes from: measured, the
/// last good measured value of a faulty probe, or typed.
PlannedMoisture plannedMoisture(const AggregateCorrection& agg, int bin);

/// The share of a wet quantity that is water at `pct` % moisture; empty when the
/// formula cannot apply it (100 % or more with the divide formula).
std::optional<double> waterShare(double pct, MoistureFormula formula);

/// Re-corrects the set points of the head order's batches from `fedBatch` on for
/// aggregate bin `bin` whose moisture went from `oldPct` to `newPct`: the carried water
/// of batch `fedBatch` (from the bin's quantity in its record: the set point until the
/// weighed quantity is recorded) and the aggregate and water of every
/// later batch. Water set points never go below 0. An error (nothing changed) when the
/// formula cannot apply one of the two moistures.
Status replanMoisture(Plant& plant, int bin, double oldPct, double newPct, MoistureFormula formula, int fedBatch);

}  // namespace kelmar
