#pragma once
// A report on its way to the line printer. The printer is slow and shares its queue
// with the batch lines, so a report goes out in small pieces, one per tick of the
// report screen's print timer: the totals at once, the batch list one line per tick,
// the grouped lists and the design list one row per tick. Pages are counted in the
// plant's PrintLineCount, shared with the batch printout: a page that starts gets the
// report's heading, a full page is fed out.
#include <string>

#include "core/plant.h"
#include "reports/report.h"

namespace kelmar {

/// The partial print of the batch list: the point numbers first..last.
struct PointRange {
    int first = 0;
    int last = 0;
};

/// The range typed in the number range dialog: its first five characters are the first
/// point, its last five the last one. Nullopt when either is not above 0 or the first is
/// above the last: nothing is then printed.
std::optional<PointRange> pointRangeOf(const std::string& answer);

class ReportPrintout {
public:
    /// Started by the report screen's print button (or the partial print of the batch
    /// list with `range`). The report is copied; it may be replaced on the screen while
    /// this printout runs.
    explicit ReportPrintout(Report report, std::optional<PointRange> range = std::nullopt);

    /// One print timer tick: queues the next piece on plant.OutQueue. Returns false when
    /// nothing was left to print (the printout is then done).
    bool tick(Plant& plant);

    bool done() const { return done_; }
    /// Progress of the batch list: lines printed and lines to print.
    int printed() const { return next_; }
    int total() const { return static_cast<int>(report_.print.body.size()); }

private:
    void pageHeadIfNew(Plant& plant);
    void line(Plant& plant, const std::string& text);
    void pageEndIfFull(Plant& plant);
    void feedToPageEnd(Plant& plant);

    Report report_;
    bool partial_ = false;
    bool firstPage_ = true;
    int next_ = 0;
    bool footDone_ = false;
    bool done_ = false;
};

/// Everything the printer would get for the report on a fresh page, as one text.
/// Used by kelmar-report's text format and by the golden tests.
std::string printedText(const Plant& layout, const Report& report);

}  // namespace kelmar
