// The I/O map of remote I/O: what a site writes, what is refused (with its line), and
// the scaling of a module's reading onto the card's counts.
#include <gtest/gtest.h>

#include "io/io_map.h"
#include "sim/sim_config.h"

namespace kelmar {
namespace {

// The site map in the docs folder must parse, cover every item the typical plant uses and carry
// its timeouts. Output row 13 is checked as one example placement, on coil 96.
TEST(IoMap, TheDocumentedMapPlacesEverythingTheSeededPlantUses) {
    const Result<IoMap> map = loadIoMap(std::filesystem::path(KELMAR_DOCS_DIR) / "io-map-simulated.ini");
    ASSERT_TRUE(map) << map.error().message;
    Plant plant;
    configureTypicalPlant(plant);
    EXPECT_TRUE(checkIoMapCovers(*map, plant));
    EXPECT_EQ(map->timeoutMs, 10);
    EXPECT_EQ(map->linkLostMs, 100);
    const MapItem* row13 = map->find(MapItemKind::Output, 13);
    ASSERT_NE(row13, nullptr);
    EXPECT_EQ(row13->table, ModbusTable::Coils);
    EXPECT_EQ(row13->address, 96);
}

TEST(IoMap, ReadsItemsTablesRangesAndComments) {
    const Result<IoMap> map = parseIoMap(
        "; a site\n"
        "timeout_ms = 15\n"
        "link_lost_ms = 250\n"
        "output 13 = holding 100   # plant row\n"
        "\n"
        "key 2 = input 7\n"
        "analog 3 = input 40 range -10000..10000\n");
    ASSERT_TRUE(map) << map.error().message;
    EXPECT_EQ(map->timeoutMs, 15);
    EXPECT_EQ(map->linkLostMs, 250);
    ASSERT_EQ(map->items.size(), 3u);
    EXPECT_EQ(map->items[0].table, ModbusTable::HoldingRegisters);
    EXPECT_EQ(map->items[0].line, 4);
    EXPECT_EQ(map->items[1].kind, MapItemKind::Key);
    EXPECT_EQ(map->items[2].rangeLow, -10000);
    EXPECT_EQ(map->items[2].rangeHigh, 10000);
    EXPECT_EQ(map->find(MapItemKind::Lamp, 1), nullptr);
}

TEST(IoMap, RefusesABadLineNamingIt) {
    struct Case {
        const char* why;
        const char* text;
        const char* message;
    };
    // Each case carries a reason shown on failure and a message looked for as a substring. An
    // output row spans eight coils, so at 65530 it runs past the last address. Output 1 at coil 0
    // covers 0..7, so output 2 at 4 overlaps it. Output 1 at 8 covers 8..15, where lamp 5 at 15
    // lands.
    const Case cases[] = {
        {"no equals sign", "output 1 coils 0\n", "line 1: expected NAME = VALUE"},
        {"unknown item", "relay 1 = coils 0\n", "line 1: unknown item"},
        {"row past 32", "output 33 = coils 0\n", "line 1: output takes a number from 1 to 32"},
        {"row 0", "# c\nkey 0 = discrete 0\n", "line 2: key takes a number"},
        {"unknown table", "output 1 = relays 0\n", "line 1: unknown table"},
        {"an output cannot be read from inputs", "output 1 = discrete 0\n", "cannot be carried by discrete"},
        {"an input cannot come from coils", "input 1 = coils 0\n", "cannot be carried by coils"},
        {"analogue only from input registers", "analog 1 = holding 0\n", "cannot be carried by holding"},
        {"address not a number", "output 1 = coils x1\n", "line 1: address"},
        {"eight coils past the last address", "output 1 = coils 65530\n", "out of range"},
        {"range on a digital row", "input 1 = discrete 0 range 0..10\n", "only analogue channels take a range"},
        {"empty range", "analog 1 = input 0 range 5..5\n", "range \"5..5\""},
        {"range wider than a register", "analog 1 = input 0 range -1..65535\n", "range"},
        {"timeout zero", "timeout_ms = 0\n", "line 1: timeout_ms takes 1 to 1000"},
        {"timeout twice", "timeout_ms = 5\ntimeout_ms = 6\n", "line 2: timeout_ms is given twice"},
        {"link lost too long", "link_lost_ms = 60001\n", "line 1: link_lost_ms takes 1 to 60000"},
        {"link lost twice", "link_lost_ms = 100\nlink_lost_ms = 200\n", "line 2: link_lost_ms is given twice"},
        {"an item twice", "lamp 1 = coils 0\nlamp 1 = coils 8\n", "line 2: lamp 1 is already mapped on line 1"},
        {"overlapping coils", "output 1 = coils 0\noutput 2 = coils 4\n",
         "line 2: output 2 shares an address with output 1 on line 1"},
        {"a lamp on an output's coil", "output 1 = coils 8\n\nlamp 5 = coils 15\n", "line 3: lamp 5 shares an address"},
        {"a key on an analogue register", "analog 1 = input 3\nkey 1 = input 3\n", "line 2: key 1 shares an address"},
    };
    // Every case must fail. The reason and the actual message are printed when the expected text
    // is not found.
    for (const Case& c : cases) {
        const Result<IoMap> map = parseIoMap(c.text);
        ASSERT_FALSE(map) << c.why;
        EXPECT_NE(map.error().message.find(c.message), std::string::npos) << c.why << ": " << map.error().message;
    }
    // The same address in two tables is two addresses.
    EXPECT_TRUE(parseIoMap("output 1 = coils 0\ninput 1 = discrete 0\nkey 1 = input 0\nlamp 1 = holding 0\n"));
}

// Each case deletes one item from a fresh copy of the full map. Every check therefore starts from
// a map that passes and can fail only for the item taken out.
TEST(IoMap, RefusesAMapThatLeavesOutWhatThePlantUses) {
    Plant plant;
    configureTypicalPlant(plant);
    const Result<IoMap> full = loadIoMap(std::filesystem::path(KELMAR_DOCS_DIR) / "io-map-simulated.ini");
    ASSERT_TRUE(full);
    struct Case {
        MapItemKind kind;
        int number;
        const char* message;
    };
    // Scale 1 weighs through output row 8 and load-cell channel 1; the plant rows,
    // inputs, keys and lamps are used on every plant.
    const Case cases[] = {
        {MapItemKind::Output, 8, "output 8 unmapped"}, {MapItemKind::Output, 14, "output 14 unmapped"},
        {MapItemKind::Input, 7, "input 7 unmapped"},   {MapItemKind::Key, 5, "key 5 unmapped"},
        {MapItemKind::Lamp, 2, "lamp 2 unmapped"},     {MapItemKind::Analog, 8, "analog 8 unmapped"},
    };
    for (const Case& c : cases) {
        IoMap map = *full;
        std::erase_if(map.items, [&](const MapItem& item) { return item.kind == c.kind && item.number == c.number; });
        const Status covered = checkIoMapCovers(map, plant);
        ASSERT_FALSE(covered) << c.message;
        EXPECT_NE(covered.error().message.find(c.message), std::string::npos) << covered.error().message;
    }
    // Rows no scale of this plant uses may be left out.
    IoMap map = *full;
    // Output 9, outputs above 16 and every indicator are unused by the typical plant's scales, so
    // removing all of them together still passes coverage.
    std::erase_if(map.items, [](const MapItem& item) {
        return (item.kind == MapItemKind::Output && (item.number == 9 || item.number > 16)) ||
               item.kind == MapItemKind::Indicator;
    });
    EXPECT_TRUE(checkIoMapCovers(map, plant));
}

// Raw readings are scaled linearly from rangeLow..rangeHigh onto 0..4095. For example, 16000 of
// 0..32000 gives 2047.5, which comes out as count 2048. Readings outside the range clip to 0 or
// 4095.
TEST(IoMap, ScalesAModuleReadingOntoTheCardsCounts) {
    struct Case {
        int low, high, raw, count;
    };
    // With a negative low end the register is taken as signed. 0xFFFF & -10000 is 55536, which
    // reads back as -10000, the range bottom, so count 0. Raw 0 is mid-range: 10000/20000 of 4095
    // gives 2048. A falling range 32000..0 maps raw 0 to the top count.
    const Case cases[] = {
        {0, 4095, 1234, 1234},     {0, 32000, 0, 0},          {0, 32000, 32000, 4095}, {0, 32000, 16000, 2048},
        {0, 32000, 40000, 4095},   // over the range: the top count, as the card's converter clips
        {6400, 32000, 100, 0},     // a 4..20 mA module below 4 mA: count 0
        {-10000, 10000, 0, 2048},  // a ±10 V module reads its register as signed
        {-10000, 10000, 0xFFFF & -10000, 0},
        {32000, 0, 0, 4095},       // a falling range
    };
    for (const Case& c : cases) {
        MapItem item;
        item.kind = MapItemKind::Analog;
        item.table = ModbusTable::InputRegisters;
        item.rangeLow = c.low;
        item.rangeHigh = c.high;
        EXPECT_EQ(countFromRaw(item, c.raw), c.count) << c.low << ".." << c.high << " raw " << c.raw;
    }
    // A range at least as fine as the counts gives every count back unchanged.
    MapItem item;
    // Only rangeHigh is set, and the other fields keep their defaults. With 32000 raw steps over
    // 4096 counts, every count survives the round trip exactly, hence ASSERT_EQ rather than a
    // tolerance.
    item.rangeHigh = 32000;
    for (int count = 0; count <= 4095; ++count) ASSERT_EQ(countFromRaw(item, rawFromCount(item, count)), count);
}

}  // namespace
}  // namespace kelmar
