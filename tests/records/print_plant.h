#pragma once
// A plant laid out as the set-up utility ships it, for the printout and log tests:
// gravel scales 1 and 2, sand 3..5, cement 6 and 7 (scale 7 weighs in tenths), water 8,
// admixture 9 and 10 (hundredths), with the shipped bin assignment and print options.
#include <array>
#include <string>
#include <string_view>

#include "core/composition.h"
#include "core/format.h"
#include "core/plant.h"

namespace kelmar::test {

/// Setting text 12 as the plant ships it.
inline constexpr std::string_view kShippedOptions =
    "1111111111011110001100000000000000000000000000000000000000000000000000000000000000110000000000000000";

inline void setOptions(Plant& plant, std::string_view text) {
    for (int i = 1; i <= kOptionCount; ++i) plant.settings.Options[i] = text[static_cast<std::size_t>(i - 1)] - '0';
}

inline Plant shippedPlant() {
    Plant p;
    p.ScaleCount = 10;
    const std::array<int, 10> pnt{0, 0, 0, 0, 0, 0, 1, 0, 2, 2};
    const std::array<int, 10> soJa{1, 1, 2, 2, 2, 3, 3, 4, 5, 5};
    for (int s = 1; s <= 10; ++s) {
        p.scales[s].Pnt = pnt[static_cast<std::size_t>(s - 1)];
        p.scales[s].SoJa = soJa[static_cast<std::size_t>(s - 1)];
    }
    const std::array<std::array<int, 2>, 13> binScale{
        {{1, 1}, {2, 2}, {6, 3}, {7, 4}, {8, 5}, {11, 6}, {12, 7}, {13, 7}, {16, 8}, {17, 8}, {21, 9}, {22, 10}, {23, 10}}};
    for (const auto& [bin, scale] : binScale) {
        p.bins[bin].BnSe = 1;
        p.bins[bin].BnSc = scale;
    }
    composePlant(p);
    setOptions(p, kShippedOptions);
    return p;
}

/// A moisture text as setting text 19 holds it: gravel 1..5, then sand 1..5, five places each.
inline std::string moistureText(std::array<double, 5> gravel, std::array<double, 5> sand) {
    std::string text;
    for (double v : gravel) text += alignRight(formatNumber(v, "0.0"), 5);
    for (double v : sand) text += alignRight(formatNumber(v, "0.0"), 5);
    return text;
}

/// A grading text as setting texts 20 and 21 hold it: cell (row, column) in four places
/// at 20 row + 4 column - 23; every other cell blank.
inline std::string gradingText(std::initializer_list<std::array<double, 3>> cells) {
    std::string text(100, ' ');
    for (const auto& [row, column, value] : cells) {
        const int index = 5 * (static_cast<int>(row) - 1) + static_cast<int>(column);
        text = setPackedField(text, index, 4, alignRight(formatNumber(value, "0.0"), 4));
    }
    return text;
}

/// Set and weighed values of one batch on the shipped plant; `n` varies the weighed ones.
struct BinPair {
    int bin;
    float set;
    float weighed;
};

inline std::array<BinPair, 13> batchValues(int n) {
    const float d = static_cast<float>(n - 1);
    return {{{1, 820, 823 - d},
             {2, 410, 408 + d},
             {6, 560, 561},
             {7, 240, 240 + 2 * d},
             {8, 0, 0},
             {11, 300, 301 - d},
             {12, 45.5f, 45.6f - 0.2f * d},
             {13, 0, 0},
             {16, 100, 102},
             {17, 50, 49},
             {21, 3.15f, 3.16f},
             {22, 1.2f, 1.18f + 0.01f * d},
             {23, 0, 0}}};
}

/// Everything queued for the printer, in order, as the printer would receive it.
inline std::string printed(const Plant& plant) {
    std::string out;
    for (const OutItem& item : plant.OutQueue) {
        if (item.kind == OutKind::PrintPiece) out += item.text;
    }
    return out;
}

}  // namespace kelmar::test
