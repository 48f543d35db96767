#include "core/composition.h"

#include <gtest/gtest.h>

namespace kelmar {
namespace {

void assign(Plant& p, int bin, int scale) {
    p.bins[bin].BnSe = 1;
    p.bins[bin].BnSc = scale;
}

// A typical plant: gravel, sand, cement, water, admixture scales.
Plant typicalPlant() {
    Plant p;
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
    for (const auto& c : cases) EXPECT_EQ(binName(c.bin), c.name) << c.bin;
    EXPECT_EQ(binName(0), "");
    EXPECT_EQ(binName(36), "");
}

TEST(Composition, ListsSlotsAndGroupsOfATypicalPlant) {
    Plant p = typicalPlant();
    composePlant(p);
    EXPECT_EQ(p.GsScaleCount, 3);
    EXPECT_EQ(p.BinOrder, "0102060711161721");
    EXPECT_EQ(p.MaterialCount, 8);
    ASSERT_EQ(p.materialSlots.size(), 8u);
    EXPECT_EQ(p.material(1).BinNo, 1);
    EXPECT_EQ(p.material(3).Name, "S1");
    EXPECT_EQ(p.material(4).Name, "S2");
    EXPECT_EQ(p.material(8).Name, "AD1");
    EXPECT_EQ(p.scales[3].BinCount, 2);
    EXPECT_EQ(p.scales[3].BinList[1], 1);
    EXPECT_EQ(p.scales[3].BinList[2], 2);
    EXPECT_EQ(p.scales[8].BinCount, 0);
    EXPECT_EQ(p.binNames[33], "AD13");
}

TEST(Composition, BinsOfOneScaleAreWeighedInBinNumberOrder) {
    Plant p;
    p.scales[1].SoJa = 2;
    assign(p, 9, 1);  // S4 assigned before S2: order of assignment does not matter
    assign(p, 7, 1);
    composePlant(p);
    EXPECT_EQ(p.scales[1].BinList[1], 2);
    EXPECT_EQ(p.scales[1].BinList[2], 4);
    EXPECT_EQ(p.BinOrder, "0709");
}

TEST(Composition, WithoutACementScaleTheAggregateGroupIsEmpty) {
    Plant p;
    for (int s = 1; s <= 8; ++s) p.scales[s].SoJa = s <= 2 ? 1 : 4;
    composePlant(p);
    EXPECT_EQ(p.GsScaleCount, 0);
}

TEST(Composition, ABinOnAScaleBeyondTheCountIsNeitherSlottedNorCounted) {
    Plant p = typicalPlant();
    assign(p, 3, 9);
    composePlant(p);
    EXPECT_EQ(p.MaterialCount, 8);
    EXPECT_EQ(p.BinOrder.find("03"), std::string::npos);
}

TEST(Composition, RecomposingClearsTheOldAssignment) {
    Plant p = typicalPlant();
    composePlant(p);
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
    EXPECT_EQ(p.scales[1].BinCount, 7);
    EXPECT_EQ(p.scales[1].BinList[7], 7);
    EXPECT_EQ(p.MaterialCount, 10);
    EXPECT_EQ(p.material(10).BinNo, 0);  // counted but without a bin of its own, as the slot rule gives
}

}  // namespace
}  // namespace kelmar
