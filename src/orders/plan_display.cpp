// What planning shows on the plant mimic: the batch summary, the material
// table of the planned batch and each scale's first target.
#include <algorithm>
#include <string>

#include "core/composition.h"
#include "core/format.h"
#include "orders/order_set.h"
#include "orders/plan_steps.h"

namespace kelmar {
namespace {

constexpr const char* kEmptyCount = "  회";

// The mimic lays its grids out when it loads; a grid that is smaller (not yet
// laid out) grows without losing what it shows.
void ensureSize(GridView& grid, int rows, int cols) {
    const int r = std::max({grid.rows, rows, static_cast<int>(grid.cells.size())});
    const int c = std::max(grid.cols, cols);
    grid.cells.resize(static_cast<std::size_t>(r));
    for (auto& row : grid.cells) {
        if (static_cast<int>(row.size()) < c) row.resize(static_cast<std::size_t>(c));
    }
    grid.rows = r;
    grid.cols = c;
}

void showSummaryRow(GridView& grid, int row, const std::string& size, const std::string& count) {
    grid.at(row, 0) = size;
    grid.at(row, 1) = count;
    grid.at(row, 2) = count;
}

std::string countText(int batches) { return formatNumber(batches, "0") + " 회"; }

std::string sizeText(int hundredths) { return formatNumber(hundredths / 100.0, "0.00"); }

// The aggregate working text of a gravel or sand slot: graded quantity, the
// bin's moisture and its grading against the five bins of the other kind.
std::string aggregateText(const Plant& plant, const planning::PlanRun& run, int bin) {
    const AggregateCorrection& agg = plant.aggregates;
    const bool gravel = bin <= 5;
    const int index = gravel ? bin : bin - 5;
    std::string text = formatNumber(run.Dry[bin], "@@@@@@");
    text += formatNumber(gravel ? agg.GravelMoisture[index] : agg.SandMoisture[index], "@@@@");
    for (int other = 1; other <= 5; ++other) {
        text += formatNumber(gravel ? agg.GravelGrading[index][other] : agg.SandGrading[index][other], "@@@@");
    }
    return text;
}

}  // namespace

void clearBatchSummary(MimicView& mimic) {
    ensureSize(mimic.batchSummary, 3, 3);
    showSummaryRow(mimic.batchSummary, 1, "", kEmptyCount);
    showSummaryRow(mimic.batchSummary, 2, "", kEmptyCount);
}

namespace planning {

// 5. How many batches of which size, and each planned record's volume.
Status batchSummary(PlanningContext& ctx, const PlanRun& run) {
    const int n = run.batchCount;
    const int first = run.sizes[1];
    int firstCount = 0;
    for (int i = 1; i <= n; ++i) firstCount += run.sizes[i] == first ? 1 : 0;
    const int rest = n - firstCount;

    GridView& grid = ctx.mimic.batchSummary;
    ensureSize(grid, 3, 3);
    showSummaryRow(grid, 1, sizeText(first), countText(firstCount));
    if (rest < 1) {
        showSummaryRow(grid, 2, "", kEmptyCount);
    } else {
        showSummaryRow(grid, 2, sizeText(run.sizes[n]), countText(rest));
    }
    for (int i = 1; i <= n; ++i) {
        ctx.plant.planned[i].M3 = static_cast<float>((i <= firstCount ? first : run.sizes[n]) / 100.0);
    }
    return {};
}

// 11. One column per material slot: per m³ designed and corrected, the
// aggregate working text, and batch 1's set point.
Status materialTable(PlanningContext& ctx, const PlanRun& run) {
    const Plant& plant = ctx.plant;
    const int slots = std::min<int>(plant.MaterialCount, static_cast<int>(plant.materialSlots.size()));
    struct Column {
        std::string designed, corrected, aggregate, batch;
        bool hasAggregate = false;
    };
    std::vector<Column> columns;
    for (int k = 1; k <= slots; ++k) {
        const int b = plant.material(k).BinNo;
        if (!OneBased<BinRecord, kBinCount>::contains(b)) {
            // A bin put on a scale of another kind holds a slot but no scale weighs it.
            columns.emplace_back();
            continue;
        }
        const Result<int> pnt = pntOfBin(plant, b);
        if (!pnt) return pnt.error();
        const std::string_view pattern = weightPattern(*pnt);
        Column col;
        col.designed = formatNumber(run.Q[b], pattern);
        col.corrected = formatNumber(run.R[b], pattern);
        col.batch = formatNumber(widen(plant.planned[1].SetKg[b]), pattern);
        col.hasAggregate = b >= 1 && b <= 10;
        if (col.hasAggregate) col.aggregate = aggregateText(plant, run, b);
        columns.push_back(std::move(col));
    }

    GridView& grid = ctx.mimic.materialGrid;
    ensureSize(grid, 5, slots + 1);
    for (int k = 1; k <= slots; ++k) {
        const Column& col = columns[static_cast<std::size_t>(k - 1)];
        grid.at(1, k) = col.designed;
        grid.at(2, k) = col.corrected;
        if (col.hasAggregate) grid.at(3, k) = col.aggregate;
        grid.at(4, k) = col.batch;
    }
    return {};
}

// 13. Each scale shows its first planned material and that bin's quantity for
// the first batch; its gauge shows the whole scale's planned load.
Status scaleTargets(PlanningContext& ctx, const PlanRun& run) {
    const Plant& plant = ctx.plant;
    if (plant.ScaleCount < 0 || plant.ScaleCount > kScaleRows) return makeError("scale count outside the table");
    for (int j = 1; j <= plant.ScaleCount; ++j) {
        const ScaleRecord& scale = plant.scales[j];
        MimicScaleView& view = ctx.mimic.scales[j];
        const std::string_view pattern = weightPattern(scale.Pnt);
        view.setValue.text = formatNumber(0, pattern);
        // The discharge rules read whether a scale has work from the set value it shows.
        ctx.plant.scales[j].ShownSet = 0;
        view.gaugeValue = 0;
        view.gaugeSecondPointer = 0;
        view.materialName.text.clear();
        view.currentMaterial = "0";

        const int first = firstBinOf(materialKindOf(scale.SoJa));
        double total = 0;
        bool shownFirst = false;
        for (int i = 1; i <= std::min(scale.BinCount, kBinsPerScale); ++i) {
            if (scale.BinList[i] < 1) continue;
            const int b = first + scale.BinList[i] - 1;
            if (!OneBased<BinRecord, kBinCount>::contains(b)) continue;
            const double perM3 = widen(plant.bins[b].DesignQty);
            if (perM3 <= 0) continue;
            const double quantity = batchQuantity(perM3, run.sizes[1]);
            view.currentMaterial = formatNumber(i, "0");
            if (!shownFirst) {
                view.materialName.text = binName(b);
                view.setValue.text = formatNumber(quantity, pattern);
                ctx.plant.scales[j].ShownSet = static_cast<float>(quantity);
                shownFirst = true;
            }
            total += quantity;
            view.gaugeValue = total * widen(scale.GraphRatio);
            view.gaugeSecondPointer = view.gaugeValue;
        }
    }
    return {};
}

}  // namespace planning
}  // namespace kelmar
