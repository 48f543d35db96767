#include "screens/sheet_printout.h"

#include <algorithm>
#include <utility>

#include "records/print_line.h"

namespace kelmar {

int printTimerMs(const Plant& plant) { return static_cast<int>(plant.settings.limit(Limit::PrintIntervalS) * 1000.0f + 0.5f); }

bool SheetPrintout::start(std::vector<std::string> lines) {
    if (printing() || lines.empty()) return false;
    lines_ = std::move(lines);
    next_ = 0;
    lastTick_ = -1;
    return true;
}

bool SheetPrintout::poll(Plant& plant, double nowSeconds) {
    if (!printing()) return false;
    if (lastTick_ < 0) {
        lastTick_ = nowSeconds;
        return false;
    }
    const double intervalS = std::max(100, printTimerMs(plant)) / 1000.0;
    // A little slack so that a poll landing on the interval's end is not a period late.
    if (nowSeconds - lastTick_ + 1e-6 < intervalS) return false;
    lastTick_ = nowSeconds;
    return tick(plant);
}

bool SheetPrintout::tick(Plant& plant) {
    if (!printing()) return false;
    queuePrintText(plant, lines_[next_++] + "\n");
    ++plant.PrintLineCount;
    if (!printing()) {
        // The sheet ends its page: the next batch line starts on a fresh sheet.
        const int feed = std::max(0, kPageLines - plant.PrintLineCount);
        queuePrintWhole(plant, std::string(static_cast<std::size_t>(feed), '\n'));
        plant.PrintLineCount = 0;
    }
    return true;
}

}  // namespace kelmar
