#pragma once
// How close a stored batch came to its set points, bin by bin, worked out from the
// stored set values (SVal) and weighed values (AVal): the stored columns stay as
// they are, and any report can show the accuracy of any batch ever stored.
#include <string_view>
#include <vector>

namespace kelmar {

struct BinError {
    int bin = 0;          // 1..35
    double setKg = 0;     // the bin's set value
    double actualKg = 0;  // what was weighed
    double errorKg() const { return actualKg - setKg; }
    /// Error in percent of the set value.
    double errorPct() const { return setKg > 0 ? (actualKg - setKg) / setKg * 100.0 : 0.0; }
};

/// Every bin with a set value above 0, in bin order. Fields that do not read as a
/// number count as 0, as the stored texts are read everywhere.
std::vector<BinError> batchErrors(std::string_view sval, std::string_view aval);

/// The bin error of largest magnitude, or a default BinError (bin 0) when none.
BinError worstBinError(const std::vector<BinError>& errors);

}  // namespace kelmar
