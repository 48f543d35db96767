/*
 * Tests the batch printout. printBatch and printBatchLine queue pieces of text on the plant's
 * OutQueue, and printed() joins them back so a test can compare against a golden file or a literal
 * string. Most tests start from shippedPlant(), switch settings.Options, call titleSet, and fill a
 * BatchRecord in finished[1] or printRecord. PrintLineCount carries the position on the sheet from
 * one call to the next, so its value before a call decides whether a heading, the zero line or a
 * page feed is queued. queuePrintText and batchPrintKinds are also checked directly.
 */
#include "records/print_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/print_plant.h"
#include "support/golden.h"

namespace kelmar {
namespace {

using test::batchValues;
using test::gradingText;
using test::moistureText;
using test::printed;
using test::shippedPlant;

// Batch n of an order as the end of batch hands it to the printout: counters advanced,
// the order totals grown by the batch.
void finishBatch(Plant& p, int n, int batches) {
    // finished[1] is overwritten for every batch, while finished[3] is only added to, so after
    // batch 3 it holds the order's summed weighed kg and m3.
    BatchRecord& r = p.finished[1];
    r = BatchRecord{};
    r.PrD = "03-30";
    // For n = 1 this gives "081507", and for n = 3 it gives "082507". Since n stays at 3 or below,
    // the minutes stay two digits.
    r.PTm = "08" + std::to_string(10 + 5 * n) + "07";
    r.SN = 25;
    r.Tp = r.Na = "25-18.0-120";
    r.M3 = 2.5f;
    r.CN = 1234;
    // For n = 2 of 3 batches this is "23".
    r.CCt = std::to_string(n) + std::to_string(batches);
    r.MOS = moistureText({4.5, 3.0, 0, 0, 0}, {6.2, 5.5, 0, 0, 0});
    for (const auto& [bin, set, weighed] : batchValues(n)) {
        r.SetKg[bin] = set;
        r.ActKg[bin] = weighed;
        p.finished[3].ActKg[bin] += weighed;
    }
    p.finished[3].M3 += r.M3;
    // The counters are advanced as the end of batch leaves them: BatchNo follows DaySerial, and
    // DayVolume grows by the batch's 2.5 m3.
    p.DaySerial += 1;
    p.BatchNo = static_cast<int>(p.DaySerial);
    p.DayVolume += r.M3;
}

TEST(PrintLine, ShippedLayoutPrintsAThreeBatchOrderWithToleranceAndTruckTotal) {
    Plant p = shippedPlant();
    // Options 86 = 2 and 87 = 1 give set values, weighed values and tolerance for each batch, as
    // the matching case in KindsPrintedForABatch shows.
    p.settings.Options[86] = 2;
    p.settings.Options[87] = 1;
    titleSet(p);
    for (int n = 1; n <= 3; ++n) {
        finishBatch(p, n, 3);
        // Only the third call passes true, which adds the truck total and the closing empty line
        // after that batch.
        printBatch(p, PrintSelector::FinishedBatch, n == 3);
    }
    // heading and empty line, three lines per batch, the truck total and the empty line
    EXPECT_EQ(p.PrintLineCount, 2 + 9 + 1 + 1);
    // The whole queued text must match the stored golden file byte for byte.
    test::expectGolden("print_order_shipped.txt", printed(p));
}

// Every column on, uneven spacing digits, seconds in the time, a Korean design name cut
// to 11 characters, and the zero line of the day's first page; printed from the hand-entry
// records, whose batch fields hold values that must not show.
TEST(PrintLine, EveryColumnFromTheDeliveryRecords) {
    Plant p = shippedPlant();
    for (int option : {11, 94, 99, 24, 30, 50}) p.settings.Options[option] = 1;
    // The delivery layout takes its moisture from MOS2, so turning this column off is part of what
    // the golden file checks.
    p.settings.Options[20] = 0;  // MOS2 off
    p.settings.Options[2] = 2;
    p.settings.Options[3] = 0;
    p.settings.Options[4] = 3;
    p.settings.Options[5] = 2;
    p.settings.Options[86] = 2;
    p.settings.Options[87] = 1;
    // titleSet must follow the option changes so the heading reflects the columns switched on
    // above.
    titleSet(p);

    BatchRecord& r = p.printRecord;
    r.PrD = "11-05";
    r.PTm = "143009";
    r.SN = 7;
    r.Tp = "고강도25-18-120";
    r.M3 = 3.25f;
    r.CN = 88;
    r.MOS2 = moistureText({4.5, 3.0, 0, 0, 0}, {6.2, 5.5, 0, 0, 0});
    r.LpG2 = gradingText({{{1, 1, 12.5}}, {{2, 2, 3.0}}});
    r.LpS2 = gradingText({{{1, 2, 7.5}}});
    // MOS, SetKg and ActKg are filled with 9s. If any 9 shows in the golden text, the delivery
    // print read a batch field instead of its hand-entry copy.
    r.MOS = moistureText({9, 9, 9, 9, 9}, {9, 9, 9, 9, 9});
    for (const auto& [bin, set, weighed] : batchValues(1)) {
        r.SetKgB[bin] = set;
        r.AuxKg[bin] = weighed;
        r.SetKg[bin] = r.ActKg[bin] = 9999;
        // The delivery totals are three times the one batch's AuxKg, matching M3 9.75 = 3 × 3.25.
        // ActKg totals are set to 9999 so they must not show.
        p.deliveryTotals.AuxKg[bin] = 3 * weighed;
        p.deliveryTotals.ActKg[bin] = 9999;
    }
    p.deliveryTotals.M3 = 9.75f;
    p.BatchNo = 41;
    // PrintSelector::Delivery prints from printRecord and deliveryTotals instead of finished[1]
    // and finished[3].
    printBatch(p, PrintSelector::Delivery, true);

    // The first-page heading with its zero line takes four lines, consistent with the zero-line
    // test below, where the following empty line brings the count to five.
    EXPECT_EQ(p.PrintLineCount, 4 + 3 + 1 + 1);
    test::expectGolden("print_every_column_delivery.txt", printed(p));
}

TEST(PrintLine, FirstWeighedLineUnderAHeadingCarriesTheDate) {
    Plant p = shippedPlant();
    // With options 8 to 23 off and only one material slot, the line holds just the unit, the date
    // and G1, as the expected heading shows.
    for (int option = 8; option <= 13; ++option) p.settings.Options[option] = 0;
    for (int option = 14; option <= 23; ++option) p.settings.Options[option] = 0;
    p.materialSlots.resize(1);  // G1 only
    titleSet(p);
    finishBatch(p, 1, 2);
    // The first call also queues the heading and its empty line. The second line, no longer
    // directly under the heading, leaves the date blank with ten spaces.
    printBatchLine(p, PrintLineKind::WeighedValues, PrintSelector::FinishedBatch);
    printBatchLine(p, PrintLineKind::WeighedValues, PrintSelector::FinishedBatch);
    // The date stands under " DATE": unit (2), gap (1), " 3-30".
    EXPECT_EQ(printed(p), " A  DATE  G1 \n\n" "    3-30  823\n" + std::string(10, ' ') + "823\n");
}

// A single call to printBatchLine starting from countBefore, with the count and the queued pieces
// expected afterwards.
struct PageCase {
    const char* name;
    int countBefore;
    PrintLineKind kind;
    int countAfter;
    std::vector<std::string> queued;  // the entries this call queued
};

TEST(PrintLine, PageEndAndEmptyLines) {
    // A weighed line away from the heading carries no date, so it is the ten blank places and 823.
    const std::string weighed = std::string(10, ' ') + "823\n";
    const std::vector<PageCase> cases = {
        {"weighed line on line 56 stays on the page", 56, PrintLineKind::WeighedValues, 57, {weighed, "", ""}},
        {"weighed line reaching 58 feeds 8 lines to the next sheet", 57, PrintLineKind::WeighedValues, 0,
         {weighed, "", "", std::string(8, '\n')}},
        {"empty line reaching 58 feeds too", 57, PrintLineKind::EmptyLine, 0, {"\n", std::string(8, '\n')}},
        {"a count restored past the page end feeds nothing more", 70, PrintLineKind::EmptyLine, 0, {"\n", ""}},
        {"empty line mid-page", 10, PrintLineKind::EmptyLine, 11, {"\n"}},
        {"no empty line directly under a heading", 2, PrintLineKind::EmptyLine, 2, {}},
    };
    // A fresh plant per case keeps the queue and the count from one case out of the next.
    for (const PageCase& c : cases) {
        Plant p = shippedPlant();
        for (int option = 8; option <= 23; ++option) p.settings.Options[option] = 0;
        p.materialSlots.resize(1);
        titleSet(p);
        finishBatch(p, 1, 2);
        // The count is forced directly, so the call behaves as if that many lines were already on
        // the sheet.
        p.PrintLineCount = c.countBefore;
        printBatchLine(p, c.kind, PrintSelector::FinishedBatch);
        EXPECT_EQ(p.PrintLineCount, c.countAfter) << c.name;
        std::vector<std::string> queued;
        for (const OutItem& item : p.OutQueue) {
            // Every entry, page feeds included, must be a print piece, because printed() drops any
            // other kind.
            EXPECT_EQ(item.kind, OutKind::PrintPiece) << c.name;
            queued.push_back(item.text);
        }
        EXPECT_EQ(queued, c.queued) << c.name;
    }
}

TEST(PrintLine, AfterAFullPageTheNextLineStartsWithTheHeading) {
    Plant p = shippedPlant();
    for (int option = 8; option <= 23; ++option) p.settings.Options[option] = 0;
    p.materialSlots.resize(1);
    titleSet(p);
    finishBatch(p, 1, 2);
    // This call prints the heading and the dated line, which leaves the count at 3.
    printBatchLine(p, PrintLineKind::WeighedValues, PrintSelector::FinishedBatch);  // page 1, dated
    // Fifty-five empty lines take the count from 3 to 58, where it wraps to 0.
    for (int line = 3; line < 58; ++line) printBatchLine(p, PrintLineKind::EmptyLine, PrintSelector::FinishedBatch);
    ASSERT_EQ(p.PrintLineCount, 0);
    // Clearing the queue leaves only what the next page produces.
    p.OutQueue.clear();
    // At count 0 the empty line turns into the heading alone, since no empty line is printed
    // directly under a heading.
    printBatchLine(p, PrintLineKind::EmptyLine, PrintSelector::FinishedBatch);  // heading only
    // As the first weighed line under the new heading, it carries the date again.
    printBatchLine(p, PrintLineKind::WeighedValues, PrintSelector::FinishedBatch);
    EXPECT_EQ(printed(p), " A  DATE  G1 \n\n" "    3-30  823\n");
    EXPECT_EQ(p.PrintLineCount, 3);
}

TEST(PrintLine, ZeroLineOnlyOnTheFirstPageOfADayWithOption99) {
    const struct {
        int option99;
        double dayVolume;
        bool zeroLine;
    } cases[] = {{1, 0, true}, {1, 2.5, false}, {0, 0, false}};
    for (const auto& c : cases) {
        Plant p = shippedPlant();
        for (int option = 8; option <= 23; ++option) p.settings.Options[option] = 0;
        p.settings.Options[13] = 1;  // volume: the one column whose zero line shows 0.00
        // Each case sets option 99 to 1 or 0, crossed with a day volume of zero or not.
        p.settings.Options[99] = c.option99;
        titleSet(p);
        finishBatch(p, 1, 2);
        // finishBatch has already added 2.5 to DayVolume, so the value under test is written after
        // it.
        p.DayVolume = c.dayVolume;
        printBatchLine(p, PrintLineKind::EmptyLine, PrintSelector::FinishedBatch);
        const std::string text = printed(p);
        // rfind with position 0 only matches at the start, so this checks that the text begins
        // with the title line.
        EXPECT_EQ(text.rfind(p.TitleLine + "\n", 0), 0u) << text;
        EXPECT_EQ(text.find(p.ZeroLine) != std::string::npos, c.zeroLine) << text;
        // The empty line follows the zero line, but never the heading directly.
        EXPECT_EQ(p.PrintLineCount, c.zeroLine ? 5 : 2);
    }
}

// One cement scale in tenths (C1) and one water scale in whole kg (W1, W2); unit and
// date columns only, so the blank part is exactly the eight places of the label.
Plant tolerancePlant(bool withW2) {
    // Scale 1 shows tenths (Pnt 1) and scale 2 whole kg. Bin 11 is on the first scale and bins 16
    // and 17 on the second, the C1, W1 and W2 columns of the comment above.
    Plant p;
    p.ScaleCount = 2;
    p.scales[1].SoJa = 3;
    p.scales[1].Pnt = 1;
    p.scales[2].SoJa = 4;
    p.scales[2].Pnt = 0;
    p.bins[11] = BinRecord{1, 1};
    p.bins[16] = BinRecord{1, 2};
    if (withW2) p.bins[17] = BinRecord{1, 2};
    composePlant(p);
    // All options go to zero before the three used here are switched on, so no other column widens
    // the line.
    test::setOptions(p, std::string(100, '0'));
    p.settings.Options[2] = 1;
    p.settings.Options[5] = 1;
    p.settings.Options[6] = 1;
    // Starting mid-page at count 10 keeps a heading out of the output, leaving only the tolerance
    // line.
    p.PrintLineCount = 10;
    return p;
}

TEST(PrintLine, ToleranceLine) {
    // Fields: C1 (tenths) d4 + 5 places, W1 and W2 (whole kg) d4 + 4 places each.
    const std::string c1Blank(6, ' '), wBlank(5, ' ');
    const struct {
        const char* name;
        bool withW2;
        float c1Set, c1Act, w1Set, w1Act, w2Set, w2Act;
        std::string fields;
    } cases[] = {
        // The two waters are judged together in the W2 column: 151 against 150.
        {"water 100/102 and 50/49 give +0.7 in W2", true, 0, 0, 100, 102, 50, 49, c1Blank + wBlank + "+ 0.7"},
        {"under-weighed cement", true, 300, 297, 0, 0, 0, 0, " - 1.0" + wBlank + wBlank},
        {"half a tenth of a percent rounds away from zero", true, 2000, 2001, 0, 0, 2000, 1999,
         " + 0.1" + wBlank + "- 0.1"},
        {"exactly on the set value", true, 45.5f, 45.5f, 0, 0, 0, 0, " + 0.0" + wBlank + wBlank},
        {"a plant without W2 keeps the W1 deviation", false, 0, 0, 100, 102, 0, 0, c1Blank + "+ 2.0"},
    };
    for (const auto& c : cases) {
        Plant p = tolerancePlant(c.withW2);
        BatchRecord& r = p.finished[1];
        r.SetKg[11] = c.c1Set;
        r.ActKg[11] = c.c1Act;
        r.SetKg[16] = c.w1Set;
        r.ActKg[16] = c.w1Act;
        r.SetKg[17] = c.w2Set;
        r.ActKg[17] = c.w2Act;
        printBatchLine(p, PrintLineKind::Tolerance, PrintSelector::FinishedBatch);
        EXPECT_EQ(printed(p), "TOL.(%) " + c.fields + "\n") << c.name;
        // Folding the waters together must not write back into SetKg.
        EXPECT_EQ(r.SetKg[16], c.w1Set) << "the record itself is not changed";
    }
}

TEST(PrintLine, ToleranceLabelIsCutOnANarrowLayout) {
    Plant p = tolerancePlant(true);
    // With option 6 off only the six-place date column remains, so the eight-character label is
    // cut to "TOL.(%". W2 still judges both waters: 100 against 100.
    p.settings.Options[6] = 0;  // blank part: the date column alone, 6 places
    p.finished[1].SetKg[16] = 100;
    p.finished[1].ActKg[16] = 100;
    printBatchLine(p, PrintLineKind::Tolerance, PrintSelector::FinishedBatch);
    EXPECT_EQ(printed(p), "TOL.(%      " "     + 0.0\n");
}

// Every text becomes exactly three pieces: the first two hold up to fifty characters each, and the
// third holds the rest, however long it is.
TEST(PrintLine, TextsAreQueuedInPiecesOfFiftyCharacters) {
    const std::string fifty(50, 'x');
    const struct {
        std::string text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"", {"", "", ""}},
        {"short\n", {"short\n", "", ""}},
        {fifty + fifty + "tail\n", {fifty, fifty, "tail\n"}},
        {fifty + fifty + fifty + fifty, {fifty, fifty, fifty + fifty}},
        // Hangul counts one character each, and a piece never ends inside one.
        {std::string(49, 'a') + "보통" + std::string(49, 'b') + "끝", {std::string(49, 'a') + "보", "통" + std::string(49, 'b'), "끝"}},
    };
    for (const auto& c : cases) {
        Plant p;
        // In the Hangul case, 49 letters a plus 보 make fifty characters, so 통 starts the second
        // piece.
        queuePrintText(p, c.text);
        std::vector<std::string> pieces;
        for (const OutItem& item : p.OutQueue) pieces.push_back(item.text);
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
}

// In these cases, option 86 picks the per-batch lines, with 3 giving none of them, and option 87
// brings the tolerance and truck total lines. A last batch always adds the closing empty line.
TEST(PrintLine, KindsPrintedForABatch) {
    using K = PrintLineKind;
    const struct {
        int option86, option87;
        bool last;
        std::vector<PrintLineKind> kinds;
    } cases[] = {
        {0, 0, false, {K::WeighedValues}},
        {1, 0, false, {K::SetValues, K::WeighedValues}},
        {2, 1, false, {K::SetValues, K::WeighedValues, K::Tolerance}},
        {2, 1, true, {K::SetValues, K::WeighedValues, K::Tolerance, K::TruckTotal, K::EmptyLine}},
        {0, 0, true, {K::WeighedValues, K::EmptyLine}},
        {3, 1, true, {K::TruckTotal, K::EmptyLine}},
        {3, 0, false, {}},
    };
    for (const auto& c : cases) {
        Plant p;
        p.settings.Options[86] = c.option86;
        p.settings.Options[87] = c.option87;
        EXPECT_EQ(batchPrintKinds(p, c.last), c.kinds) << c.option86 << "/" << c.option87 << "/" << c.last;
    }
}

}  // namespace
}  // namespace kelmar
