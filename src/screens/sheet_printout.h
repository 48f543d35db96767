#pragma once
// A settings sheet on the line printer: the screens that print their values
// (dosing, environment) build the whole sheet at the press of the print button
// and send one line per tick of their print timer (limit 15 seconds apart), so
// the slow printer never holds up the plant. The timer runs on the plant thread. The sheet shares the printer's line
// counter with the batch lines: at its end the page is fed out to its 66th line
// and the counter starts again at 0. A second press while a sheet is printing
// does nothing.
#include <string>
#include <vector>

#include "core/plant.h"

namespace kelmar {

/// The print timer's interval in milliseconds: limit 15 × 1000.
int printTimerMs(const Plant& plant);

class SheetPrintout {
public:
    /// The print button: takes the sheet's lines when nothing is printing and
    /// returns true; returns false (and keeps the sheet in progress) otherwise.
    bool start(std::vector<std::string> lines);
    /// One tick of the print timer: the next line goes to the printer queue with
    /// its line feed; after the last line the page is fed out. Returns whether a
    /// line was sent.
    bool tick(Plant& plant);
    /// The print timer run by the plant thread: called often (every scan) with the
    /// clock's monotonic seconds, it ticks once per interval of `printTimerMs`
    /// (at least 100 ms), the first line one interval after the press.
    bool poll(Plant& plant, double nowSeconds);
    bool printing() const { return next_ < lines_.size(); }

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    double lastTick_ = -1;  // seconds of the last tick, or of the first poll after the press
};

}  // namespace kelmar
