/*
 * Builds the ordered list of printout columns from the plant's options, its bins and its material
 * slots. The order columns come first, then gravel and sand moisture, then the two grading blocks,
 * then one material column per slot. Each column takes its gap from one of the four spacing digits
 * and carries a width and heading. It also carries the row, cell, bin and pnt values the line
 * builders use to pick its value.
 */
#include "records/print_layout.h"

#include <algorithm>

#include "core/composition.h"
#include "core/format.h"

namespace kelmar {

namespace {

// An option is on only when its value is exactly 1; any other value leaves the column out.
bool optionOn(const Plant& plant, Option option) { return plant.option(option) == 1; }

// A moisture or grading column needs the bin it reads to be weighed on this plant.
bool binPrinted(const Plant& plant, int bin) {
    const BinRecord& b = plant.bins[bin];
    // Callers pass j for gravel bin j and 5 + j for sand bin j, so bins 1..5 and 6..10 are the two
    // aggregate blocks.
    return b.BnSe == 1 && b.BnSc >= 1 && b.BnSc <= plant.ScaleCount;
}

// The first `width` characters of a text padded on the left to `width`.
std::string alignAndCut(const std::string& text, int width) {
    const std::string aligned = alignRight(text, width);
    std::string out;
    int taken = 0;
    // Counts characters, not bytes: a byte of the form 10xxxxxx continues the previous UTF-8
    // character, so a multi-byte name is never split, and anything past `width` characters is
    // dropped.
    for (std::size_t i = 0; i < aligned.size() && taken < width;) {
        std::size_t next = i + 1;
        while (next < aligned.size() && (static_cast<unsigned char>(aligned[next]) & 0xC0) == 0x80) ++next;
        out.append(aligned, i, next - i);
        i = next;
        ++taken;
    }
    return out;
}

PrintColumn column(PrintColumnKind kind, int gap, int width, std::string heading) {
    PrintColumn c;
    c.kind = kind;
    c.gap = gap;
    c.width = width;
    c.heading = std::move(heading);
    return c;
}

}  // namespace

PrintSpacing printSpacing(const Plant& plant) {
    // An option value of 12 gives 9 blanks; a negative one gives none.
    auto digit = [&](Option option) { return std::clamp(plant.option(option), 0, 9); };
    return PrintSpacing{digit(Option::PrintSpacingOrders), digit(Option::PrintSpacingMoisture),
                        digit(Option::PrintSpacingGrading), digit(Option::PrintSpacingMaterials)};
}

int pntOfBin(const Plant& plant, int bin) {
    // The bin and scale indexes are checked before they index the tables; a Pnt other than 0 or 1
    // also falls back to 2.
    if (bin < 1 || bin > kBinCount) return 2;
    const int scale = plant.bins[bin].BnSc;
    if (scale < 1 || scale > kScaleRows) return 2;
    const int pnt = plant.scales[scale].Pnt;
    return pnt == 0 || pnt == 1 ? pnt : 2;
}

std::vector<PrintColumn> printColumns(const Plant& plant) {
    const PrintSpacing d = printSpacing(plant);
    std::vector<PrintColumn> out;

    if (optionOn(plant, Option::PrintUnit)) out.push_back(column(PrintColumnKind::Unit, 0, 2, std::string(" ") + kPrintUnitCode));
    // The date is printed whatever its option says: every sheet needs it.
    out.push_back(column(PrintColumnKind::Date, d.d1, 5, " DATE"));
    if (optionOn(plant, Option::PrintTime)) {
        const bool seconds = optionOn(plant, Option::PrintSeconds);
        out.push_back(column(PrintColumnKind::Time, d.d1, seconds ? 8 : 5, seconds ? "  TIME  " : " TIME"));
    }
    if (optionOn(plant, Option::PrintBatchNo)) out.push_back(column(PrintColumnKind::BatchNo, d.d1, 4, "B.NO"));
    if (optionOn(plant, Option::PrintDesignNo)) out.push_back(column(PrintColumnKind::DesignNo, d.d1, 4, "S.NO"));
    if (optionOn(plant, Option::PrintType)) out.push_back(column(PrintColumnKind::Type, d.d1, 11, "    TYPE   "));
    if (optionOn(plant, Option::PrintTruckNo)) out.push_back(column(PrintColumnKind::TruckNo, d.d1, 4, "C.NO"));
    if (optionOn(plant, Option::PrintVolume)) out.push_back(column(PrintColumnKind::Volume, d.d1, 4, " M3 "));

    // Each block holds five bins, so larger counts are cut to 5.
    const int gravels = std::clamp(plant.aggregates.GradingGravelCount, 0, 5);
    const int sands = std::clamp(plant.aggregates.GradingSandCount, 0, 5);
    for (int j = 1; j <= gravels; ++j) {
        // The moisture options are consecutive: j = 3 reads the third one after
        // PrintGravelMoisture1.
        if (!optionOn(plant, optionAfter(Option::PrintGravelMoisture1, j - 1)) || !binPrinted(plant, j)) continue;
        PrintColumn c = column(PrintColumnKind::GravelMoisture, d.d2, 4, "MOG" + std::to_string(j));
        c.row = j;
        out.push_back(c);
    }
    for (int j = 1; j <= sands; ++j) {
        if (!optionOn(plant, optionAfter(Option::PrintSandMoisture1, j - 1)) || !binPrinted(plant, 5 + j)) continue;
        PrintColumn c = column(PrintColumnKind::SandMoisture, d.d2, 4, "MOS" + std::to_string(j));
        c.row = j;
        out.push_back(c);
    }
    for (int j = 1; j <= gravels; ++j) {
        for (int i = 1; i <= sands; ++i) {
            // Each gravel row owns five options whatever the sand count is: j = 2, i = 3 reads
            // offset 7. The column also needs both of its bins to be weighed.
            if (!optionOn(plant, optionAfter(Option::PrintGravelGrading11, 5 * (j - 1) + (i - 1))) || !binPrinted(plant, j) || !binPrinted(plant, 5 + i)) continue;
            PrintColumn c = column(PrintColumnKind::GravelGrading, d.d3, 4,
                                   "G" + std::to_string(j) + "S" + std::to_string(i));
            c.row = j;
            c.cell = i;
            out.push_back(c);
        }
    }
    for (int j = 1; j <= sands; ++j) {
        for (int i = 1; i <= gravels; ++i) {
            // This mirrors the gravel block, with sand j as bin 5 + j and gravel i as bin i.
            if (!optionOn(plant, optionAfter(Option::PrintSandGrading11, 5 * (j - 1) + (i - 1))) || !binPrinted(plant, 5 + j) || !binPrinted(plant, i)) continue;
            PrintColumn c = column(PrintColumnKind::SandGrading, d.d3, 4,
                                   "S" + std::to_string(j) + "G" + std::to_string(i));
            c.row = j;
            c.cell = i;
            out.push_back(c);
        }
    }

    for (const MaterialSlot& slot : plant.materialSlots) {
        // Slots whose bin lies outside 1..kBinCount get no column.
        if (slot.BinNo < 1 || slot.BinNo > kBinCount) continue;
        const int pnt = pntOfBin(plant, slot.BinNo);
        // A whole-number scale prints in 4 places and a decimal one in 5. The heading is the bin
        // name plus a blank, fitted to that width.
        const int width = pnt == 0 ? 4 : 5;
        PrintColumn c = column(PrintColumnKind::Material, d.d4, width, alignAndCut(binName(slot.BinNo) + " ", width));
        c.bin = slot.BinNo;
        c.pnt = pnt;
        out.push_back(c);
    }
    return out;
}

}  // namespace kelmar
