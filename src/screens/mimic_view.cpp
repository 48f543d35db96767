/*
 * Places the entry box over a cell from the sizes of the rows or columns before it.
 */
#include "screens/mimic_view.h"

#include <algorithm>
#include <numeric>

namespace kelmar {
namespace {

int sumBefore(const std::vector<int>& sizes, int index) {
    // An index past the end sums all sizes, and a negative index sums none.
    const auto end = sizes.begin() + std::clamp<std::ptrdiff_t>(index, 0, static_cast<std::ptrdiff_t>(sizes.size()));
    return std::accumulate(sizes.begin(), end, 0);
}

}  // namespace

int GridLayout::cellLeft(int col) const { return sumBefore(colWidths, col); }

int GridLayout::cellTop(int row) const { return sumBefore(rowHeights, row); }

}  // namespace kelmar
