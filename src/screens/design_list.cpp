/*
 * Builds the text of the mix design screen's list and input row from the plant's tables: the
 * series filter's entries and test, the specification text joined and split, quantity text in each
 * scale's decimals, and the whole design grid. The functions keep no state of their own;
 * fillDesignList reads the design table and the material slots and uses the filter test and the
 * quantity formats for each row.
 */
#include "screens/design_list.h"

#include <algorithm>

#include "core/format.h"

namespace kelmar {
namespace {

// The material columns start after these, so slot k sits in column 5 + k.
constexpr int kListFixedCols = 6;  // code, name, mixing time, Wr, capacity, an empty column

// Strips spaces only, at both ends; empty text or text of spaces only gives an empty string.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::vector<std::string> designFilterItems() {
    std::vector<std::string> items{" 전   체"};
    // Index 0 plus one entry per series 0..99, 101 entries in all.
    for (int n = 0; n <= 99; ++n) items.push_back(" " + formatNumber(n, "00") + " 번대");
    return items;
}

const char* designFilterCaption(bool back) { return back ? "뒤" : "앞"; }

bool designInSeries(int code, const DesignFilter& filter) {
    if (filter.series < 0) return true;
    // Front takes the hundreds pair, back the last two digits: code 1234 is series 12 on the front
    // side and series 34 on the back side; code 507 is series 5 front and 7 back.
    const int digits = filter.back ? code % 100 : code / 100 % 100;
    return digits == filter.series;
}

std::string joinDesignName(std::string_view size, std::string_view strength, std::string_view slump) {
    return std::string(size) + "-" + std::string(strength) + "-" + std::string(slump);
}

DesignNameParts splitDesignName(std::string_view name) {
    DesignNameParts parts;
    // The fixed layout needs exactly 11 characters with dashes at positions 2 and 7: "25-18.0-120"
    // gives "25", "18.0" and "120", taken untrimmed.
    if (name.size() == 11 && name[2] == '-' && name[7] == '-') {
        parts.size = std::string(name.substr(0, 2));
        parts.strength = std::string(name.substr(3, 4));
        parts.slump = std::string(name.substr(8, 3));
        return parts;
    }
    // Not the editor's layout: take the pieces between the dashes as they are.
    const auto first = name.find('-');
    // substr with npos takes the whole name, so a name without a dash becomes the trimmed size
    // alone, with strength and slump empty.
    parts.size = trimmed(name.substr(0, first));
    if (first == std::string_view::npos) return parts;
    const auto second = name.find('-', first + 1);
    // "25-24-150" splits into "25", "24" and "150"; with only one dash the strength takes the rest
    // and the slump stays empty.
    parts.strength = trimmed(name.substr(first + 1, second == std::string_view::npos ? name.npos : second - first - 1));
    if (second != std::string_view::npos) parts.slump = trimmed(name.substr(second + 1));
    return parts;
}

std::string designQuantityText(double quantity, int pnt) { return formatNumber(quantity, weightPattern(pnt)); }

std::string designQuantityCell(double quantity, int pnt) {
    return alignRight(designQuantityText(quantity, pnt), "@@@@@");
}

int designBinPnt(const Plant& plant, int bin) {
    if (!OneBased<BinRecord, kBinCount>::contains(bin)) return 0;
    const int scale = plant.bins[bin].BnSc;
    // Both the bin and its scale must fall in their one-based ranges, else the quantity shows 0
    // decimals.
    return OneBased<ScaleRecord, kScaleRows>::contains(scale) ? plant.scales[scale].Pnt : 0;
}

void fillDesignList(const Plant& plant, const DesignFilter& filter, GridView& list, std::vector<int>& codes) {
    // Clamped so a MaterialCount that is negative or larger than the slot table never reads past
    // it.
    const int slots = std::clamp(plant.MaterialCount, 0, static_cast<int>(plant.materialSlots.size()));
    codes.clear();
    std::vector<const DesignRow*> shown;
    for (const DesignRow& row : plant.designTable) {
        const int code = static_cast<int>(val(row.SN));
        if (!designInSeries(code, filter)) continue;
        shown.push_back(&row);
        codes.push_back(code);
    }
    // One row per shown design plus the header; codes[r - 1] holds row r's code because both are
    // filled in the same order.
    list.resize(static_cast<int>(shown.size()) + 1, kListFixedCols + slots);
    const char* headings[] = {"코드", "규   격", "시간", "Wr", "용량", ""};
    for (int c = 0; c < kListFixedCols; ++c) list.at(0, c) = headings[c];
    for (int k = 1; k <= slots; ++k) list.at(0, kListFixedCols + k - 1) = plant.material(k).Name;

    for (std::size_t i = 0; i < shown.size(); ++i) {
        const DesignRow& d = *shown[i];
        const int r = static_cast<int>(i) + 1;
        list.at(r, 0) = formatNumber(val(d.SN), "0000");
        list.at(r, 1) = d.Na;
        list.at(r, 2) = alignRight(formatNumber(val(d.MTm), "0"), 3);
        list.at(r, 3) = formatNumber(val(d.Wr), "0");
        list.at(r, 4) = formatNumber(val(d.Capa), "0.00");
        for (int k = 1; k <= slots; ++k) {
            const int bin = plant.material(k).BinNo;
            // A slot whose bin is out of range gets no quantity, and its cell is left as the
            // resize made it.
            if (!OneBased<BinRecord, kBinCount>::contains(bin)) continue;
            list.at(r, kListFixedCols + k - 1) = designQuantityText(packedValue(d.SoJa, bin, 5), designBinPnt(plant, bin));
        }
    }
}

}  // namespace kelmar
