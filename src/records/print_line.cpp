#include "records/print_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "core/format.h"
#include "records/print_layout.h"

namespace kelmar {

namespace {

// The records one line is printed from.
struct PrintSource {
    const BatchRecord& record;
    const BinValues& set;
    const BinValues& weighed;
    const std::string& moisture;
    const std::string& gravelGrading;
    const std::string& sandGrading;
    const BatchRecord& totals;
    const BinValues& totalWeighed;
    bool handEntered;  // a hand-entered delivery: nothing on the line was weighed
};

PrintSource sourceOf(const Plant& plant, PrintSelector selector) {
    switch (selector) {
        case PrintSelector::FinishedBatch: {
            const BatchRecord& r = plant.finished[1];
            const BatchRecord& t = plant.finished[3];
            return PrintSource{r, r.SetKg, r.ActKg, r.MOS, r.LpG, r.LpS, t, t.ActKg, false};
        }
        case PrintSelector::Delivery: {
            const BatchRecord& r = plant.printRecord;
            const BatchRecord& t = plant.deliveryTotals;
            return PrintSource{r, r.SetKgB, r.AuxKg, r.MOS2, r.LpG2, r.LpS2, t, t.AuxKg, true};
        }
    }
    const BatchRecord& r = plant.finished[1];
    return PrintSource{r, r.SetKg, r.ActKg, r.MOS, r.LpG, r.LpS, plant.finished[3], plant.finished[3].ActKg, false};
}

std::string blanks(int count) { return std::string(static_cast<std::size_t>(std::max(0, count)), ' '); }

std::size_t nextCharStart(std::string_view text, std::size_t at) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    return at;
}

// Characters first..first+count-1 (1-based, counted in characters, not bytes); cut short
// at the end of the text. A negative count means "to the end".
std::string midChars(std::string_view text, int first, int count) {
    std::size_t at = 0;
    for (int skipped = 1; skipped < first && at < text.size(); ++skipped) at = nextCharStart(text, at);
    std::size_t end = at;
    for (int taken = 0; (count < 0 || taken < count) && end < text.size(); ++taken) end = nextCharStart(text, end);
    return std::string(text.substr(at, end - at));
}

std::string rightChars(std::string_view text, int count) {
    const int length = textLength(text);
    return midChars(text, std::max(1, length - count + 1), count);
}

// Padded with blanks and cut to `width` characters.
std::string padCut(std::string_view text, int width) {
    std::string out = midChars(text, 1, width);
    return out + blanks(width - textLength(out));
}

std::string formatted(double value, std::string_view pattern, std::string_view at) {
    return alignRight(formatNumber(value, pattern), at);
}

// A weight in the set and weighed lines, by the decimals of its scale.
std::string weightText(float value, int pnt) {
    switch (pnt) {
        case 0: return formatted(decimalOf(value), "0", "@@@@");
        case 1: return formatted(decimalOf(value), "0.0", "@@@@@");
        default: return formatted(decimalOf(value), "0.00", "@@@@@");
    }
}

// The columns before the materials, blank: the set, tolerance and truck total lines
// leave them empty so that the values stand under their headings.
std::string blankColumn(const PrintColumn& c) { return blanks(c.gap + c.width); }

std::string blankPart(const std::vector<PrintColumn>& columns) {
    std::string out;
    for (const PrintColumn& c : columns) {
        if (c.kind != PrintColumnKind::Material) out += blankColumn(c);
    }
    return out;
}

// Moisture of gravel bin j is field j of the moisture text, sand bin j field 5 + j; a
// grading cell (j, i) is the 4 characters at 20j + 4i - 23, i.e. field 5(j - 1) + i.
double aggregateValue(const PrintColumn& c, const PrintSource& src) {
    switch (c.kind) {
        case PrintColumnKind::GravelMoisture: return packedValue(src.moisture, c.row, 5);
        case PrintColumnKind::SandMoisture: return packedValue(src.moisture, 5 + c.row, 5);
        case PrintColumnKind::GravelGrading: return packedValue(src.gravelGrading, 5 * (c.row - 1) + c.cell, 4);
        case PrintColumnKind::SandGrading: return packedValue(src.sandGrading, 5 * (c.row - 1) + c.cell, 4);
        case PrintColumnKind::Unit:
        case PrintColumnKind::Date:
        case PrintColumnKind::Time:
        case PrintColumnKind::BatchNo:
        case PrintColumnKind::DesignNo:
        case PrintColumnKind::Type:
        case PrintColumnKind::TruckNo:
        case PrintColumnKind::Volume:
        case PrintColumnKind::Material: return 0;
    }
    return 0;
}

std::string weighedLine(Plant& plant, const std::vector<PrintColumn>& columns, const PrintSource& src) {
    const BatchRecord& r = src.record;
    std::string out;
    for (const PrintColumn& c : columns) {
        if (c.kind != PrintColumnKind::Unit) out += blanks(c.gap);
        switch (c.kind) {
            // The unit column is blank on a batch line; a hand-entered batch carries
            // its mark there, under the unit letter of the heading.
            case PrintColumnKind::Unit: out += src.handEntered ? std::string(" ") + kHandEnteredMark : "  "; break;
            case PrintColumnKind::Date:
                // Only the first line under a heading carries the date ("mm-dd" printed " 3-30").
                out += plant.HeadingJustPrinted
                           ? formatted(val(midChars(r.PrD, 1, 2)), "0", "@@") + rightChars(r.PrD, 3)
                           : blanks(5);
                break;
            case PrintColumnKind::Time:
                out += formatted(val(midChars(r.PTm, 1, 2)), "0", "@@") + ":" + midChars(r.PTm, 3, 2);
                if (plant.option(94) == 1) out += ":" + midChars(r.PTm, 5, 2);
                break;
            case PrintColumnKind::BatchNo: out += formatted(plant.BatchNo, "0", "@@@@"); break;
            case PrintColumnKind::DesignNo: out += formatted(r.SN, "0", "@@@@"); break;
            case PrintColumnKind::Type: out += padCut(r.Tp, 11); break;
            case PrintColumnKind::TruckNo: out += formatted(decimalOf(r.CN), "0", "@@@@"); break;
            case PrintColumnKind::Volume: out += formatNumber(decimalOf(r.M3), "0.00"); break;
            case PrintColumnKind::GravelMoisture:
            case PrintColumnKind::SandMoisture:
            case PrintColumnKind::GravelGrading:
            case PrintColumnKind::SandGrading: out += formatted(aggregateValue(c, src), "0.0", "@@@@"); break;
            case PrintColumnKind::Material: out += weightText(src.weighed[c.bin], c.pnt); break;
        }
    }
    plant.HeadingJustPrinted = false;
    // Without the unit column the mark follows the last value, where no column of a
    // weighed batch's line stands.
    const bool unitPrinted = std::any_of(columns.begin(), columns.end(),
                                         [](const PrintColumn& c) { return c.kind == PrintColumnKind::Unit; });
    if (src.handEntered && !unitPrinted) out += std::string(" ") + kHandEnteredMark;
    return out + "\n";
}

std::string setLine(const std::vector<PrintColumn>& columns, const PrintSource& src) {
    std::string out = blankPart(columns);
    for (const PrintColumn& c : columns) {
        if (c.kind == PrintColumnKind::Material) out += blanks(c.gap) + weightText(src.set[c.bin], c.pnt);
    }
    return out + "\n";
}

bool hasMaterialColumn(const std::vector<PrintColumn>& columns, int bin) {
    return std::any_of(columns.begin(), columns.end(),
                       [bin](const PrintColumn& c) { return c.kind == PrintColumnKind::Material && c.bin == bin; });
}

std::string toleranceLine(const std::vector<PrintColumn>& columns, const PrintSource& src) {
    // The label takes the last eight places of the blank columns; on a layout narrower
    // than that it is cut, so that the values still stand under their headings.
    std::string out = blankPart(columns);
    const std::string label = "TOL.(%) ";
    const std::size_t keep = out.size() > label.size() ? out.size() - label.size() : 0;
    out = out.substr(0, keep) + label.substr(0, out.size() - keep);

    OneBased<double, kBinCount> set{}, weighed{};
    for (int b = 1; b <= kBinCount; ++b) {
        set[b] = decimalOf(src.set[b]);
        weighed[b] = decimalOf(src.weighed[b]);
    }
    // The two water bins are one water: their sums are judged in the W2 column. A plant
    // without W2 on paper keeps the W1 deviation in its own column rather than losing it.
    if (hasMaterialColumn(columns, 17)) {
        set[17] += set[16];
        weighed[17] += weighed[16];
        set[16] = 0;
        weighed[16] = 0;
    }

    for (const PrintColumn& c : columns) {
        if (c.kind != PrintColumnKind::Material) continue;
        const double e = set[c.bin];
        const double f = weighed[c.bin];
        if (e > 0) {
            const double error = roundWith((f - e) / e * 1000.0, "0") / 10.0;
            out += blanks(c.pnt == 0 ? c.gap - 1 : c.gap);
            out += error >= 0 ? "+" : "-";
            out += formatted(std::fabs(error), "0.0", "@@@@");
        } else {
            out += blanks(c.gap + (c.pnt == 0 ? 4 : 5));
        }
    }
    return out + "\n";
}

std::string truckTotalLine(const std::vector<PrintColumn>& columns, const PrintSource& src) {
    std::string out;
    for (const PrintColumn& c : columns) {
        switch (c.kind) {
            // A hand-entered delivery's total is marked as its batch lines are.
            case PrintColumnKind::Unit: out += src.handEntered ? std::string(" ") + kHandEnteredMark : "  "; break;
            case PrintColumnKind::Date: out += blanks(c.gap) + "Car'T"; break;
            case PrintColumnKind::Volume: out += blanks(c.gap) + formatNumber(decimalOf(src.totals.M3), "0.00"); break;
            case PrintColumnKind::Material: {
                // One place wider than the weighed value: an order's sum outgrows a batch.
                const double total = decimalOf(src.totalWeighed[c.bin]);
                out += blanks(c.gap - 1);
                out += c.pnt == 0 ? formatted(total, "0", "@@@@@")
                                  : formatted(total, c.pnt == 1 ? "0.0" : "0.00", "@@@@@@");
                break;
            }
            case PrintColumnKind::Time:
            case PrintColumnKind::BatchNo:
            case PrintColumnKind::DesignNo:
            case PrintColumnKind::Type:
            case PrintColumnKind::TruckNo:
            case PrintColumnKind::GravelMoisture:
            case PrintColumnKind::SandMoisture:
            case PrintColumnKind::GravelGrading:
            case PrintColumnKind::SandGrading: out += blankColumn(c); break;
        }
    }
    return out + "\n";
}

}  // namespace

void queuePrintText(Plant& plant, const std::string& text) {
    plant.OutQueue.push_back(OutItem{1, midChars(text, 1, kPrintPieceChars)});
    plant.OutQueue.push_back(OutItem{1, midChars(text, kPrintPieceChars + 1, kPrintPieceChars)});
    plant.OutQueue.push_back(OutItem{1, midChars(text, 2 * kPrintPieceChars + 1, -1)});
}

void queuePrintWhole(Plant& plant, std::string text) { plant.OutQueue.push_back(OutItem{1, std::move(text)}); }

void titleSet(Plant& plant) {
    std::string title, zero;
    for (const PrintColumn& c : printColumns(plant)) {
        title += blanks(c.gap) + c.heading;
        switch (c.kind) {
            case PrintColumnKind::Unit: zero += "  "; break;
            case PrintColumnKind::Volume: zero += blanks(c.gap) + "0.00"; break;
            // The zero line spaces the grading columns with the moisture digit.
            case PrintColumnKind::GravelGrading:
            case PrintColumnKind::SandGrading: zero += blanks(printSpacing(plant).d2 + 4); break;
            case PrintColumnKind::Material:
                zero += blanks(c.gap) + (c.pnt == 0 ? "   0" : c.pnt == 1 ? "  0.0" : " 0.00");
                break;
            case PrintColumnKind::Date:
            case PrintColumnKind::Time:
            case PrintColumnKind::BatchNo:
            case PrintColumnKind::DesignNo:
            case PrintColumnKind::Type:
            case PrintColumnKind::TruckNo:
            case PrintColumnKind::GravelMoisture:
            case PrintColumnKind::SandMoisture: zero += blankColumn(c); break;
        }
    }
    plant.TitleLine = title + "\n";
    plant.ZeroLine = zero + "\n";
}

void printBatchLine(Plant& plant, PrintLineKind kind, PrintSelector selector) {
    if (plant.PrintLineCount == 0) {
        // A new page: the heading and an empty line, and on the first page of a day
        // without production the zero line when option 99 asks for it.
        queuePrintText(plant, plant.TitleLine + "\n");
        plant.HeadingJustPrinted = true;
        plant.PrintLineCount = 2;
        if (plant.option(99) == 1 && plant.DayVolume == 0) {
            queuePrintText(plant, plant.ZeroLine + "\n");
            plant.PrintLineCount = 4;
        }
    }

    const std::vector<PrintColumn> columns = printColumns(plant);
    const PrintSource src = sourceOf(plant, selector);
    switch (kind) {
        case PrintLineKind::SetValues: queuePrintText(plant, setLine(columns, src)); break;
        case PrintLineKind::WeighedValues: queuePrintText(plant, weighedLine(plant, columns, src)); break;
        case PrintLineKind::Tolerance: queuePrintText(plant, toleranceLine(columns, src)); break;
        case PrintLineKind::TruckTotal: queuePrintText(plant, truckTotalLine(columns, src)); break;
        case PrintLineKind::EmptyLine:
            // No empty line directly under a heading.
            if (plant.PrintLineCount == 2) return;
            queuePrintWhole(plant, "\n");
            break;
    }
    ++plant.PrintLineCount;

    if (plant.PrintLineCount >= kPageLastLine) {
        queuePrintWhole(plant, std::string(static_cast<std::size_t>(std::max(0, kPageLines - plant.PrintLineCount)), '\n'));
        plant.PrintLineCount = 0;
    }
}

std::vector<PrintLineKind> batchPrintKinds(const Plant& plant, bool lastBatchOfOrder) {
    std::vector<PrintLineKind> kinds;
    switch (plant.option(86)) {
        case 0: kinds = {PrintLineKind::WeighedValues}; break;
        case 1: kinds = {PrintLineKind::SetValues, PrintLineKind::WeighedValues}; break;
        case 2: kinds = {PrintLineKind::SetValues, PrintLineKind::WeighedValues, PrintLineKind::Tolerance}; break;
        default: break;
    }
    if (lastBatchOfOrder) {
        if (plant.option(87) == 1) kinds.push_back(PrintLineKind::TruckTotal);
        kinds.push_back(PrintLineKind::EmptyLine);
    }
    return kinds;
}

void printBatch(Plant& plant, PrintSelector selector, bool lastBatchOfOrder) {
    for (PrintLineKind kind : batchPrintKinds(plant, lastBatchOfOrder)) printBatchLine(plant, kind, selector);
}

}  // namespace kelmar
