#pragma once
// The running production sheet on the line printer. Each finished batch prints one to
// three lines; the program keeps its own line count per page (66 lines, a new page
// after line 58) and prints a column heading at the top of every page. Lines are not
// written to the port here: they are queued on the plant's OutQueue in pieces of at
// most 50 characters, and the scan sends one piece per tick, so a long line never
// holds up a scan.
//
// Texts stay in UTF-8 on the queue and are converted to code page 949 by the print
// port; piece lengths and the cut of the design name count characters.
#include <string>
#include <vector>

#include "core/plant.h"

namespace kelmar {

inline constexpr int kPageLines = 66;      // lines of one sheet
inline constexpr int kPageLastLine = 58;   // a page is fed out once this many lines are on it
inline constexpr int kPrintPieceChars = 50;

/// The mark of a hand-entered batch on its weighed-values line: in the unit column
/// (blank on a weighed batch's line) or, when that column is not printed, after the
/// last value. Its values were set by hand, not measured.
inline constexpr char kHandEnteredMark = 'M';

/// The lines of the printout. The values are the kinds the plant numbers them by.
enum class PrintLineKind {
    SetValues = 1,      // set value of every material
    WeighedValues = 2,  // the full line: date, time, numbers, moisture, grading, weighed values
    Tolerance = 3,      // deviation of each weighed value from its set value, percent
    TruckTotal = 4,     // "Car'T": volume and weighed values summed over the order
    EmptyLine = 5,      // a line feed, not printed directly under a heading
};

/// Which records a line is printed from.
enum class PrintSelector {
    FinishedBatch = 1,  // finished[1] (SetKg, ActKg, MOS, LpG, LpS); totals finished[3] (ActKg)
    Delivery = 2,       // printRecord (SetKgB, AuxKg, MOS2, LpG2, LpS2); totals deliveryTotals (AuxKg)
};

/// Builds TitleLine (the column heading) and ZeroLine (zero values under the heading)
/// from the layout options, the bins and the material slots. Called at start-up once
/// the bins are loaded and composed, and whenever the print layout options change.
void titleSet(Plant& plant);

/// Formats one line of `kind` from the records chosen by `selector` and queues it for
/// the printer, with the heading when a page starts (and the zero line under it when
/// option 99 is on and the day has no production yet) and the feed to the next sheet
/// when the page is full. Called by the end of batch and by the hand entry of
/// deliveries, once per line kind.
void printBatchLine(Plant& plant, PrintLineKind kind, PrintSelector selector);

/// The line kinds printed for one batch: by option 86 — 0: weighed values; 1: set and
/// weighed values; 2: set, weighed values and tolerance; any other value: none; and
/// after the last batch of an order the truck total (option 87 = 1) and an empty line.
/// Used by the end of batch and the hand entry of deliveries.
std::vector<PrintLineKind> batchPrintKinds(const Plant& plant, bool lastBatchOfOrder);

/// Prints every line of batchPrintKinds in order. Called by the end of batch (selector
/// FinishedBatch) and by the hand entry of deliveries (selector Delivery).
void printBatch(Plant& plant, PrintSelector selector, bool lastBatchOfOrder);

/// Queues `text` as three print entries: characters 1..50, 51..100 and 101 to the end
/// (the last two may be empty). Used by the printout, and by other printouts that share
/// the printer queue.
void queuePrintText(Plant& plant, const std::string& text);

/// Queues `text` as one print entry, whatever its length. Used for line feeds.
void queuePrintWhole(Plant& plant, std::string text);

}  // namespace kelmar
