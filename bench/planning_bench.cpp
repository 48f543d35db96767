// Cost of planning one order: one OrderSet over a full plant (11 materials,
// three batches, grading and moisture on, every mimic field written).
#include <benchmark/benchmark.h>

#include "../tests/orders/planning_fixture.h"

namespace {

void BM_OrderSet(benchmark::State& state) {
    kelmar::testing::PlanningFixture f;
    f.addDesign(25, "3", {{1, 1000}, {2, 200}, {6, 800}, {7, 100}, {11, 330}, {16, 150}, {17, 20}, {21, 1.65}});
    f.headOrder(25, 7.00f);
    f.plant.aggregates.GravelMoisture[1] = 2;
    f.plant.aggregates.SandMoisture[1] = 5;
    f.plant.aggregates.GravelGrading[1][1] = 5;
    f.plant.aggregates.SandGrading[1][1] = 2;
    for (auto _ : state) {
        kelmar::PlanReport report = f.plan();
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_OrderSet);

}  // namespace
