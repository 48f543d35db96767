/*
 * Checks composePlant and binName. composePlant turns each scale's kind (SoJa) and each bin's
 * assignment (BnSe, BnSc) into several derived fields: numbered material slots, per-scale bin
 * lists, the two-digit BinOrder string and GsScaleCount, the number of scales ahead of the first
 * kind-3 scale. binName names bins by fixed blocks of numbers. Each test builds a Plant, assigns
 * bins, composes and reads back the derived fields. Composing again must start clean, so a changed
 * assignment keeps nothing of the old one.
 */
#include "core/composition.h"

#include <gtest/gtest.h>

namespace kelmar {
namespace {

// Marks the bin as in use and places it on the scale; these are the two bin fields the tests set
// before composing.
void assign(Plant& p, int bin, int scale) {
    p.bins[bin].BnSe = 1;
    p.bins[bin].BnSc = scale;
}

// A typical plant: gravel, sand, cement, water, admixture scales.
Plant typicalPlant() {
    Plant p;
    // Scale 4 is the first of kind 3, so scales 1 to 3 lead it and GsScaleCount comes out as 3.
    const int kinds[] = {1, 1, 2, 3, 4, 5, 5, 5};
    for (int s = 1; s <= 8; ++s) p.scales[s].SoJa = kinds[s - 1];
    assign(p, 1, 1);
    assign(p, 2, 2);
    assign(p, 6, 3);
    assign(p, 7, 3);
    assign(p, 11, 4);
    assign(p, 16, 5);
    assign(p, 17, 5);
    assign(p, 21, 6);
    return p;
}

TEST(Composition, BinNamesFollowTheFixedBlocks) {
    const struct { int bin; const char* name; } cases[] = {
        {1, "G1"}, {5, "G5"}, {6, "S1"}, {10, "S5"}, {11, "C1"}, {16, "W1"},
        {20, "W5"}, {21, "AD1"}, {26, "AD6"}, {31, "AD11"}, {35, "AD15"}};
    // Blocks of five numbers per letter prefix, then fifteen AD numbers from 21 to 35. Anything
    // outside 1..35 has no name.
    for (const auto& c : cases) EXPECT_EQ(binName(c.bin), c.name) << c.bin;
    EXPECT_EQ(binName(0), "");
    EXPECT_EQ(binName(36), "");
}

TEST(Composition, ListsSlotsAndGroupsOfATypicalPlant) {
    Plant p = typicalPlant();
    composePlant(p);
    EXPECT_EQ(p.GsScaleCount, 3);
    // Two-digit bin numbers in scale order, then bin order within a scale: 01, 02, 06, 07, 11, 16,
    // 17, 21.
    EXPECT_EQ(p.BinOrder, "0102060711161721");
    EXPECT_EQ(p.MaterialCount, 8);
    ASSERT_EQ(p.materialSlots.size(), 8u);
    EXPECT_EQ(p.material(1).BinNo, 1);
    // Slots follow BinOrder, so slot 3 is bin 6, the first of its block, named S1.
    EXPECT_EQ(p.material(3).Name, "S1");
    EXPECT_EQ(p.material(4).Name, "S2");
    EXPECT_EQ(p.material(8).Name, "AD1");
    EXPECT_EQ(p.scales[3].BinCount, 2);
    // BinList holds each bin's place within its block, not the bin number: bins 6 and 7 give 1 and
    // 2.
    EXPECT_EQ(p.scales[3].BinList[1], 1);
    EXPECT_EQ(p.scales[3].BinList[2], 2);
    EXPECT_EQ(p.scales[8].BinCount, 0);
    // binNames is filled for every bin number, including ones no scale uses.
    EXPECT_EQ(p.binNames[33], "AD13");
}

TEST(Composition, BinsOfOneScaleAreWeighedInBinNumberOrder) {
    Plant p;
    p.scales[1].SoJa = 2;
    assign(p, 9, 1);  // S4 assigned before S2: order of assignment does not matter
    assign(p, 7, 1);
    composePlant(p);
    // Bins 7 and 9 are the second and fourth of their block, listed in bin-number order even
    // though bin 9 was assigned first.
    EXPECT_EQ(p.scales[1].BinList[1], 2);
    EXPECT_EQ(p.scales[1].BinList[2], 4);
    EXPECT_EQ(p.BinOrder, "0709");
}

TEST(Composition, WithoutACementScaleTheAggregateGroupIsEmpty) {
    Plant p;
    for (int s = 1; s <= 8; ++s) p.scales[s].SoJa = s <= 2 ? 1 : 4;
    composePlant(p);
    // With no kind-3 scale at all, the count is 0 rather than every scale.
    EXPECT_EQ(p.GsScaleCount, 0);
}

TEST(Composition, TheFirstCementScaleAloneEndsTheAggregateGroup) {
    // Scale 1 weighing cement leaves no scale before it: a second cement scale further
    // on must not make scales 1 and 2 (cement, admixture) an aggregate group.
    const struct { int kinds[8]; int gs; } cases[] = {
        {{3, 5, 3, 5, 3, 5, 4, 5}, 0},
        {{3, 3, 3, 3, 3, 3, 3, 3}, 0},
        {{1, 2, 3, 4, 3, 5, 5, 5}, 2},
        {{5, 1, 4, 3, 3, 2, 5, 5}, 3},
    };
    for (const auto& c : cases) {
        Plant p;
        for (int s = 1; s <= 8; ++s) p.scales[s].SoJa = c.kinds[s - 1];
        composePlant(p);
        // When scale 1 is kind 3 the count is 0, whatever follows. Otherwise it is the number of
        // scales before the first kind 3, e.g. 2 for {1,2,3,…} and 3 for {5,1,4,3,…}.
        EXPECT_EQ(p.GsScaleCount, c.gs) << c.kinds[0] << c.kinds[1] << c.kinds[2] << c.kinds[3];
    }
}

TEST(Composition, ABinOnAScaleBeyondTheCountIsNeitherSlottedNorCounted) {
    Plant p = typicalPlant();
    // Scale 9 lies past the eight scales composed.
    assign(p, 3, 9);
    composePlant(p);
    EXPECT_EQ(p.MaterialCount, 8);
    EXPECT_EQ(p.BinOrder.find("03"), std::string::npos);
}

TEST(Composition, RecomposingClearsTheOldAssignment) {
    Plant p = typicalPlant();
    composePlant(p);
    // Clearing BnSe of bin 7 and composing again shrinks scale 3 to one bin, and the freed list
    // entry reads 0.
    p.bins[7].BnSe = 0;
    composePlant(p);
    EXPECT_EQ(p.scales[3].BinCount, 1);
    EXPECT_EQ(p.scales[3].BinList[2], 0);
    EXPECT_EQ(p.MaterialCount, 7);
}

TEST(Composition, AdmixtureScaleHoldsAtMostSevenBins) {
    Plant p;
    p.scales[1].SoJa = 9;
    for (int b = 21; b <= 30; ++b) assign(p, b, 1);
    composePlant(p);
    // Of ten bins on one scale the list keeps seven, while MaterialCount still counts all ten.
    EXPECT_EQ(p.scales[1].BinCount, 7);
    EXPECT_EQ(p.scales[1].BinList[7], 7);
    EXPECT_EQ(p.MaterialCount, 10);
    EXPECT_EQ(p.material(10).BinNo, 0);  // counted but without a bin of its own, as the slot rule gives
}

}  // namespace
}  // namespace kelmar
