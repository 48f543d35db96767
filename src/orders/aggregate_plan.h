#pragma once
// The aggregate side of batch planning: the grading correction between gravel
// and sand, the surface moisture, and the mix water the wet aggregates bring in.
// Plain functions over one run's per-m³ quantities so they can be checked alone.
#include <vector>

#include "core/one_based.h"
#include "core/plant.h"
#include "core/result.h"

namespace kelmar {

/// Quantities of one planning run per bin 1..35, kg/m³. Planning fills bins
/// 1..30; bins 31..35 stay 0.
using PlanValues = OneBased<double, kBinCount>;

/// How surface moisture turns a dry quantity into the wet quantity to weigh
/// (option 74: 0 multiply, anything else divide).
enum class MoistureFormula { Multiply, Divide };

/// Corrects gravel bins 1..`GradingGravelCount` and sand bins
/// 6..5+`GradingSandCount` for grading and moisture. `r` must hold the
/// uncorrected quantities (a copy of `q`) on entry; on return it holds the
/// quantities to weigh and `dry` the graded quantities before moisture (0 for bins
/// not corrected). A bin whose correction cannot be computed (a division by zero
/// from grading percents that add up to 100, or 100 % moisture with the divide
/// formula) keeps its uncorrected quantity and carries no water; its failure is
/// returned so the caller can report the skipped part. Called by `OrderSet`.
std::vector<Error> correctAggregates(const AggregateCorrection& agg, MoistureFormula formula,
                                     const PlanValues& q, PlanValues& r, PlanValues& dry);

/// Water the corrected aggregates carry in: the sum of `r` − `dry` over the bins
/// that take part in the correction. Called by `reduceWater` and by tests.
double carriedWater(const AggregateCorrection& agg, const PlanValues& r, const PlanValues& dry);

/// Takes the carried water off water bins W1..W3 (bins 16..18) in proportion
/// to their designed quantities `q`, writing the results into `r`. Called by
/// `OrderSet` after `correctAggregates`.
void reduceWater(const AggregateCorrection& agg, const PlanValues& q, const PlanValues& dry, PlanValues& r);

}  // namespace kelmar
