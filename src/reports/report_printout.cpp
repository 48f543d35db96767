/*
 * Sends a Report to the printer queue one piece per tick, counting the lines on the current page
 * in the plant's PrintLineCount. Every piece goes through line(), which queues the text and adds
 * its newlines to the count. When the count is 0, pageHeadIfNew prints the heading first.
 * pageEndIfFull and feedToPageEnd pad the page with newlines and reset the count to 0, so the next
 * piece starts a new page. printedText drives one printout to its end on a copy of the plant and
 * collects what was queued.
 */
#include "reports/report_printout.h"

#include <algorithm>

#include "core/format.h"
#include "records/print_line.h"

namespace kelmar {

namespace {

// The batch list starts a new page once a line passes line 57.
constexpr int kListPageLines = 57;

// Only '\n' is counted, so a text without a trailing newline adds nothing to the page count.
int linesIn(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

std::optional<PointRange> pointRangeOf(const std::string& answer) {
    // The two fields overlap when the answer is shorter than ten characters. For example,
    // "00003000010" gives "00003" and "00010".
    if (answer.size() < 5) return std::nullopt;
    const PointRange range{static_cast<int>(intFloor(val(answer.substr(0, 5)))),
                           static_cast<int>(intFloor(val(answer.substr(answer.size() - 5))))};
    if (range.first <= 0 || range.last <= 0 || range.first > range.last) return std::nullopt;
    return range;
}

ReportPrintout::ReportPrintout(Report report, std::optional<PointRange> range) : report_(std::move(report)) {
    if (range) {
        // A partial print leaves out the zero line of the first page (see pageHeadIfNew).
        partial_ = true;
        std::vector<ReportLine> kept;
        for (ReportLine& l : report_.print.body) {
            // The range is inclusive at both ends, and lines outside it are dropped from the copy.
            if (l.point >= range->first && l.point <= range->last) kept.push_back(std::move(l));
        }
        report_.print.body = std::move(kept);
    }
}

void ReportPrintout::line(Plant& plant, const std::string& text) {
    queuePrintText(plant, text);
    plant.PrintLineCount += linesIn(text);
}

void ReportPrintout::pageHeadIfNew(Plant& plant) {
    // A heading goes out only at a page start, which means a count of 0.
    if (plant.PrintLineCount != 0) return;
    for (const std::string& head : report_.print.pageHead) line(plant, head);
    if (report_.kind == ReportKind::Batches) {
        plant.HeadingJustPrinted = true;
        if (firstPage_ && !partial_ && report_.print.zeroLineOnFirstPage) line(plant, plant.ZeroLine + "\n");
    }
    firstPage_ = false;
}

void ReportPrintout::feedToPageEnd(Plant& plant) {
    // If the page already holds kPageLines or more, max(0, …) queues no newlines at all.
    queuePrintWhole(plant, std::string(static_cast<std::size_t>(std::max(0, kPageLines - plant.PrintLineCount)), '\n'));
    plant.PrintLineCount = 0;
}

void ReportPrintout::pageEndIfFull(Plant& plant) {
    // The test is strictly greater than 57, so a page is fed out once its 58th line is queued.
    if (plant.PrintLineCount > kListPageLines) feedToPageEnd(plant);
}

bool ReportPrintout::tick(Plant& plant) {
    if (done_) return false;
    const ReportPrint& print = report_.print;
    switch (report_.kind) {
        case ReportKind::Title:
            // The batch heading alone, so that the next batch line carries the date.
            queuePrintText(plant, plant.TitleLine + "\n");
            plant.HeadingJustPrinted = true;
            // The count is set outright, not added to, so any count left from earlier lines is
            // dropped.
            plant.PrintLineCount = 2;
            if (plant.option(Option::PrintZeroLine) == 1 && plant.DayVolume == 0) {
                queuePrintText(plant, plant.ZeroLine + "\n");
                plant.PrintLineCount = 4;
            }
            done_ = true;
            return true;
        case ReportKind::DayTotal:
        case ReportKind::MonthTotal:
            pageHeadIfNew(plant);
            for (const ReportLine& l : print.body) line(plant, l.text);
            feedToPageEnd(plant);
            done_ = true;
            return true;
        case ReportKind::Batches:
            // An empty list ends here and prints not even a heading.
            if (next_ >= total()) {
                done_ = true;
                return false;
            }
            pageHeadIfNew(plant);
            line(plant, print.body[static_cast<std::size_t>(next_++)].text);
            pageEndIfFull(plant);
            return true;
        case ReportKind::ByDesignDay:
        case ReportKind::ByDesignMonth:
        case ReportKind::ByDay:
        case ReportKind::Designs:
            if (next_ < total()) {
                pageHeadIfNew(plant);
                line(plant, print.body[static_cast<std::size_t>(next_++)].text);
                pageEndIfFull(plant);
                return true;
            }
            // The foot comes on the tick after the last row. An empty list still gets its heading
            // and foot.
            if (!footDone_) {
                pageHeadIfNew(plant);
                for (const std::string& f : print.foot) line(plant, f);
                if (print.feedToPageEnd && plant.PrintLineCount != 0) feedToPageEnd(plant);
                footDone_ = true;
                done_ = true;
                return true;
            }
            done_ = true;
            return false;
    }
    // Any other kind ends the printout with nothing queued.
    done_ = true;
    return false;
}

std::string printedText(const Plant& layout, const Report& report) {
    // Works on a copy, so the caller's queue and count stay unchanged. A count of 0 starts the
    // printout on a fresh page.
    Plant scratch = layout;
    scratch.OutQueue.clear();
    scratch.PrintLineCount = 0;
    ReportPrintout printout(report);
    // Kinds that finish in one tick return false on the next call, because done_ is set.
    while (printout.tick(scratch)) {
    }
    std::string text;
    for (const OutItem& item : scratch.OutQueue) text += item.text;
    return text;
}

}  // namespace kelmar
