#pragma once
// The columns of the batch printout. Every printed line (heading, zero line, set,
// weighed, tolerance and truck total lines) walks the same list of columns, so that
// a column switched off by its option disappears from all of them at once and the
// values stay under their headings.
#include <string>
#include <vector>

#include "core/plant.h"

namespace kelmar {

/// Unit letter of this plant, printed in the heading's first column.
inline constexpr const char* kPrintUnitCode = "A";

enum class PrintColumnKind {
    Unit,            // unit letter (option 6)
    Date,            // always printed
    Time,            // option 8; hh:mm, or hh:mm:ss with option 94
    BatchNo,         // option 9
    DesignNo,        // option 10
    Type,            // design name, option 11
    TruckNo,         // option 12
    Volume,          // option 13
    GravelMoisture,  // options 14..18, gravel bin `row`
    SandMoisture,    // options 19..23, sand bin `row`
    GravelGrading,   // options 24..48, gravel bin `row` / sand bin `cell`
    SandGrading,     // options 49..73, sand bin `row` / gravel bin `cell`
    Material,        // one per material slot, always printed
};

struct PrintColumn {
    PrintColumnKind kind = PrintColumnKind::Date;
    int gap = 0;    // blanks placed before the column
    int width = 0;  // characters of the column's content
    int row = 0;    // moisture and grading columns: the bin number within its block (j)
    int cell = 0;   // grading columns: the other bin number within its block (i)
    int bin = 0;    // material columns: bin number 1..35
    int pnt = 0;    // material columns: decimal places of the bin's scale
    std::string heading;
};

/// The four spacing digits: blanks before each column of the order group (d1), the
/// moisture group (d2), the grading group (d3) and the material group (d4).
struct PrintSpacing {
    int d1 = 0, d2 = 0, d3 = 0, d4 = 0;
};

/// Options 2..5, each kept within 0..9. Used by the line builders.
PrintSpacing printSpacing(const Plant& plant);

/// The printed columns in print order, from the layout options, the bins in use and
/// the material slots. Called by titleSet and by every line builder of the printout.
std::vector<PrintColumn> printColumns(const Plant& plant);

/// Decimal places of the scale that bin `bin` feeds (2 when the bin or its scale is
/// out of range, which prints the widest form). Used by the printout and the log line.
int pntOfBin(const Plant& plant, int bin);

}  // namespace kelmar
