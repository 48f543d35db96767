#pragma once
// The pieces of the mix design screen that are plain text work: the design list
// with its series filter, the specification text joined from and split back into
// the input row's fields, and the formats of a design's quantities.
#include <string>
#include <string_view>
#include <vector>

#include "core/plant.h"
#include "core/views.h"

namespace kelmar {

/// The series filter: the drop-down's entries are " 전   체" (all) and " 00 번대"
/// .. " 99 번대"; the check box picks the front or the back two digits of the
/// four-digit code.
struct DesignFilter {
    int series = -1;    // -1: all designs, else 0..99
    bool back = false;  // false "앞" (first two digits), true "뒤" (last two)
};

/// The drop-down's entries in order: index 0 all, index n + 1 series n.
std::vector<std::string> designFilterItems();
/// Caption of the front / back check box.
const char* designFilterCaption(bool back);
/// Whether design code `code` (0..9999) belongs to the filter's series.
bool designInSeries(int code, const DesignFilter& filter);

/// The specification text stored as Tp and Na: size, strength and slump joined by
/// "-" ("25-18.0-120").
std::string joinDesignName(std::string_view size, std::string_view strength, std::string_view slump);

struct DesignNameParts {
    std::string size, strength, slump;
};
/// Splits a stored Na back into the input row's fields: characters 1..2, 4..7 and
/// the last 3 of an editor-made name. A name of another length (written by another
/// program) is split at its dashes instead, and whatever cannot be found is empty.
DesignNameParts splitDesignName(std::string_view name);

/// A quantity per m³ in the pattern of its scale's decimals ("0", "0.0", "0.00").
std::string designQuantityText(double quantity, int pnt);
/// The same right-aligned in five ("@@@@@"), as the quantity column shows it.
std::string designQuantityCell(double quantity, int pnt);

/// Decimals of the scale that bin `bin` feeds; 0 when it names no scale.
int designBinPnt(const Plant& plant, int bin);

/// The design list: a header row, then one row per design of the design table in
/// the filter's series. Columns: code "0000", Na, mixing time (right in 3), Wr,
/// capacity "0.00", an empty column, then one column per material slot with the
/// design's quantity for the slot's bin. `codes` receives each row's code.
void fillDesignList(const Plant& plant, const DesignFilter& filter, GridView& list, std::vector<int>& codes);

}  // namespace kelmar
