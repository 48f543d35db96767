/*
 * Keeps the mimic's order grid in step with the order queue and moves the queue along. Each change
 * of a row ends in a redraw of it, so the grid always shows rows 1..3 of the queue as they stand.
 */
#include "orders/order_queue.h"

#include <algorithm>
#include <string>

#include "core/format.h"

namespace kelmar {
namespace {

// The name column is 11 characters wide; a cleared name is blank, like the
// name of a received design that is not stored.
constexpr int kNameWidth = 11;

void ensureOrderGrid(GridView& grid) {
    // Grows the grid to at least rows 0..3 and 7 columns and never shrinks what the mimic laid
    // out. Row 0 is never written here.
    const int rows = std::max({grid.rows, kShownOrderRows + 1, static_cast<int>(grid.cells.size())});
    const int cols = std::max(grid.cols, kOrderGridCols);
    grid.cells.resize(static_cast<std::size_t>(rows));
    for (auto& r : grid.cells) {
        if (static_cast<int>(r.size()) < cols) r.resize(static_cast<std::size_t>(cols));
    }
    grid.rows = rows;
    grid.cols = cols;
}

}  // namespace

void drawOrderRow(const Plant& plant, MimicView& mimic, int row) {
    // A row outside 1..3 is not on the grid, so the call does nothing.
    if (row < 1 || row > kShownOrderRows) return;
    GridView& grid = mimic.orderGrid;
    ensureOrderGrid(grid);
    const OrderEntry& order = plant.orders[row];
    if (order.empty()) {
        for (int c = 0; c < kOrderGridCols; ++c) grid.at(row, c).clear();
        return;
    }
    // For example, design 12 of 6.5 m³ on truck 7 shows as 0012, 6.50 and 0007.
    grid.at(row, 0) = formatNumber(order.SN, "0000");
    grid.at(row, 1) = order.Na;
    grid.at(row, 2) = formatNumber(order.M3, "0.00");
    grid.at(row, 3) = formatNumber(order.CarNo, "0000");
    grid.at(row, 4).clear();
    grid.at(row, 5) = order.Site;
    grid.at(row, 6).clear();
}

void drawOrderGrid(const Plant& plant, MimicView& mimic) {
    for (int row = 1; row <= kShownOrderRows; ++row) drawOrderRow(plant, mimic, row);
}

void ShiftQueue(Plant& plant, MimicView& mimic) {
    // Stops one short of the last row, which copies nothing and keeps its fields. Every moved row
    // comes out not started, so the new head is planned afresh.
    for (int j = 1; j < kOrderRows; ++j) {
        OrderEntry& to = plant.orders[j];
        const OrderEntry& from = plant.orders[j + 1];
        to.SN = from.SN;
        to.Na = from.Na;
        to.M3 = from.M3;
        to.CarNo = from.CarNo;
        to.Site = from.Site;
        to.Started.clear();
    }
    drawOrderGrid(plant, mimic);
}

void clearHeadOrder(Plant& plant, MimicView& mimic) {
    OrderEntry& head = plant.orders[1];
    head.SN = 0;
    // A blank name of the column's width, the same as an order whose design is not stored.
    head.Na = std::string(kNameWidth, ' ');
    head.M3 = 0;
    head.CarNo = 0;
    head.Started.clear();
    drawOrderRow(plant, mimic, 1);
}

}  // namespace kelmar
