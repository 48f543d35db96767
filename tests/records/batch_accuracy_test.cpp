/*
 * Tests how planned and weighed material weights, stored as packed text, become per-bin errors.
 * batchErrors reads both texts as 35 five-character fields and judges only bins whose set value is
 * present and nonzero. worstBinError then picks the bin with the largest error in percent.
 */
#include "records/batch_accuracy.h"

#include <gtest/gtest.h>

#include <string>

namespace kelmar {
namespace {

// A stored value text: 35 fields of five characters, the given bins filled.
std::string packed(std::initializer_list<std::pair<int, const char*>> fields) {
    std::string text(35 * 5, ' ');
    for (const auto& [bin, value] : fields) {
        const std::string v = value;
        // Right-aligns the value in its bin's field: for bin 1 with '1440', the start is (1 − 1) ×
        // 5 + 5 − 4 = 1.
        text.replace(static_cast<std::size_t>((bin - 1) * 5 + 5 - v.size()), v.size(), v);
    }
    return text;
}

TEST(BatchErrors, EveryBinWithASetValueGetsItsErrorAndTheWorstIsFoundByMagnitude) {
    const std::string sval = packed({{1, "1440"}, {3, "1260"}, {16, "900"}, {30, "8.4"}});
    const std::string aval = packed({{1, "1441"}, {2, "12"}, {3, "1250"}, {16, "909"}, {30, "8.5"}});
    const std::vector<BinError> errors = batchErrors(sval, aval);
    ASSERT_EQ(errors.size(), 4u) << "bin 2 has no set value: weighed by hand or left over, not judged";
    const struct {
        int bin;
        double errorKg;
        double errorPct;
    } expected[] = {{1, 1, 100.0 / 1440}, {3, -10, -1000.0 / 1260}, {16, 9, 1.0}, {30, 0.1, 10.0 / 8.4}};
    for (std::size_t i = 0; i < errors.size(); ++i) {
        SCOPED_TRACE(expected[i].bin);
        EXPECT_EQ(errors[i].bin, expected[i].bin);
        EXPECT_NEAR(errors[i].errorKg(), expected[i].errorKg, 1e-9);
        EXPECT_NEAR(errors[i].errorPct(), expected[i].errorPct, 1e-9);
    }
    EXPECT_EQ(worstBinError(errors).bin, 30) << "+1.19 % outweighs -0.79 % and +1.0 %";
}

TEST(BatchErrors, TextsCutShortOrHoldingLettersReadAsZeroAndNothingToJudgeGivesNoWorst) {
    // The weighed text stops after 4 characters, inside bin 1's field, so bin 2 reads 0 kg. Bin
    // 4's letters give a set value of 0, which leaves bin 4 unjudged.
    const std::vector<BinError> errors = batchErrors(packed({{2, "500"}, {4, "abc"}}), "  49");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].bin, 2);
    EXPECT_DOUBLE_EQ(errors[0].actualKg, 0) << "a weighed text cut short reads as 0";
    EXPECT_DOUBLE_EQ(errors[0].errorPct(), -100);
    // With no bins judged, worstBinError returns bin number 0.
    EXPECT_EQ(worstBinError(batchErrors("", "")).bin, 0);
}

}  // namespace
}  // namespace kelmar
