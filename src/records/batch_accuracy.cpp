/*
 * Compares a batch's packed set texts with its weighed texts bin by bin and picks the largest
 * relative miss.
 */
#include "records/batch_accuracy.h"

#include <cmath>

#include "core/format.h"
#include "core/plant.h"

namespace kelmar {

namespace {
// Characters per bin in the packed SVal and AVal texts, as passed to packedValue.
constexpr int kValueWidth = 5;
}

std::vector<BinError> batchErrors(std::string_view sval, std::string_view aval) {
    std::vector<BinError> errors;
    for (int b = 1; b <= kBinCount; ++b) {
        const double set = packedValue(sval, b, kValueWidth);
        if (set <= 0) continue;
        errors.push_back(BinError{b, set, packedValue(aval, b, kValueWidth)});
    }
    return errors;
}

BinError worstBinError(const std::vector<BinError>& errors) {
    BinError worst;
    for (const BinError& e : errors) {
        // The comparison is in percent, not kg; on a tie the earlier bin is kept.
        if (worst.bin == 0 || std::abs(e.errorPct()) > std::abs(worst.errorPct())) worst = e;
    }
    return worst;
}

}  // namespace kelmar
