// Moisture probes on the I/O map: the line a site writes, what is refused with its
// line, and the probe's 4-20 mA loop on the card's counts.
#include <gtest/gtest.h>

#include "io/io_card.h"
#include "io/io_map.h"
#include "sim/sim_config.h"

namespace kelmar {
namespace {

// A probe line names an aggregate bin, an input register and the raw range, and the percent pair
// is optional. Bins are numbered with G1..G5 first, so S1 is found as moisture 6 and G2 as
// moisture 2.
TEST(IoMapProbe, ReadsAProbeLineWithAndWithoutItsPercents) {
    const Result<IoMap> map = parseIoMap(
        "moisture_fallback_batches = 5\n"
        "moisture S1 = input 20 range 6400..32000 percent 2.5..17.5\n"
        "moisture G2 = input 21 range 4000..20000\n");
    ASSERT_TRUE(map) << map.error().message;
    EXPECT_EQ(map->probeFallbackBatches, 5);
    ASSERT_EQ(map->probes().size(), 2u);
    const MapItem* s1 = map->find(MapItemKind::Moisture, 6);
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1->address, 20);
    EXPECT_DOUBLE_EQ(s1->percentLow, 2.5);
    EXPECT_DOUBLE_EQ(s1->percentHigh, 17.5);
    const MapItem* g2 = map->find(MapItemKind::Moisture, 2);
    ASSERT_NE(g2, nullptr);
    // G2 gave no percents, so its upper percent falls back to 20.
    EXPECT_DOUBLE_EQ(g2->percentHigh, 20.0);
    // readOffset and readItem are inverses: moisture number n sits at kProbeFirstOffset + n - 1,
    // so S1 (number 6) is at the first offset plus 5, and that offset reads back as moisture 6.
    EXPECT_EQ(readOffset(MapItemKind::Moisture, 6), kProbeFirstOffset + 5);
    EXPECT_EQ(readItem(kProbeFirstOffset + 5), (std::pair{MapItemKind::Moisture, 6}));
}

TEST(IoMapProbe, RefusesABadProbeLineNamingIt) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Each message is looked for as a substring of the error, so a case may give the full text or
    // only its telling part. A falling pair (20..5) and a pair reaching 120 are both refused as
    // P1..P2.
    const Case cases[] = {
        {"moisture C1 = input 20 range 6400..32000\n", "line 1: moisture takes an aggregate bin G1..G5 or S1..S5"},
        {"moisture S6 = input 20 range 6400..32000\n", "line 1: moisture takes an aggregate bin"},
        {"moisture S1 = holding 20 range 6400..32000\n", "line 1: moisture S1 is read from an input register"},
        {"moisture S1 = input 20\n", "line 1: expected input ADDRESS range LOW..HIGH"},
        {"moisture S1 = input 20 range 6400..32000 percent 20..5\n", "line 1: percent \"20..5\" is not P1..P2"},
        {"moisture S1 = input 20 range 6400..32000 percent 0..120\n", "is not P1..P2"},
        {"moisture S1 = input 20 range 5..5\n", "range \"5..5\""},
        {"moisture S1 = input 20 range 0..100\nmoisture S1 = input 21 range 0..100\n",
         "line 2: moisture S1 is already mapped on line 1"},
        {"analog 1 = input 20\nmoisture S1 = input 20 range 0..100\n", "line 2: moisture S1 shares an address with analog 1"},
        {"moisture_fallback_batches = 31\n", "line 1: moisture_fallback_batches takes 0 to 30"},
    };
    for (const Case& c : cases) {
        const Result<IoMap> map = parseIoMap(c.text);
        ASSERT_FALSE(map) << c.text;
        EXPECT_NE(map.error().message.find(c.message), std::string::npos) << c.text << " -> " << map.error().message;
    }
}

TEST(IoMapProbe, AProbeOnABinTheMoistureCorrectionLeavesOutIsRefusedWithItsLine) {
    Plant plant;
    configureTypicalPlant(plant);
    const Result<IoMap> site = loadIoMap(std::filesystem::path(KELMAR_DOCS_DIR) / "io-map-simulated.ini");
    ASSERT_TRUE(site);
    IoMap map = *site;
    Result<IoMap> probes = parseIoMap("\n\nmoisture S2 = input 20 range 6400..32000\nmoisture S3 = input 21 range 6400..32000\n");
    ASSERT_TRUE(probes);
    for (const MapItem& p : probes->items) map.items.push_back(p);
    const Status covered = checkIoMapCovers(map, plant);
    ASSERT_FALSE(covered);
    EXPECT_EQ(covered.error().message, "line 4: moisture S3 is on a bin the plant does not correct for moisture");
    // Dropping the last item removes only S3, leaving S2 on a bin the typical plant does correct,
    // so the map passes.
    map.items.pop_back();
    EXPECT_TRUE(checkIoMapCovers(map, plant));
}

TEST(IoMapProbe, TheLoopCurrentReachesTheCountsAndABrokenLoopReadsBelowTheLiveRange) {
    const Result<IoMap> map = parseIoMap("moisture S1 = input 20 range 6400..32000\n");
    ASSERT_TRUE(map);
    const MapItem& probe = map->items[0];
    // The range ends 6400 and 32000 land on the counts for 4 mA and 20 mA. A raw 0 lies below the
    // range and so below the fault threshold, and 65535 clips to the top count 4095.
    EXPECT_EQ(countFromRaw(probe, 6400), kProbeCountAt4mA);
    EXPECT_EQ(countFromRaw(probe, 32000), kProbeCountAt20mA);
    EXPECT_LT(countFromRaw(probe, 0), kProbeFaultBelowCount);  // 0 mA: the loop is open
    EXPECT_EQ(countFromRaw(probe, 65535), 4095);
    // A count sent through rawFromCount and back may move by one, so the round trip is checked
    // within 1.
    for (int count : {0, 100, 819, 2000, 4095}) EXPECT_NEAR(countFromRaw(probe, rawFromCount(probe, count)), count, 1) << count;
}

}  // namespace
}  // namespace kelmar
