// The Modbus card against the simulated plant behind a loopback server: one exchange
// per scan in as few requests as the map allows, and a bad link (exceptions, a closed
// connection, no answer, a late answer) taken down within the timeout and brought
// back with the whole image written before anything is read.
#include <gtest/gtest.h>

#include <chrono>

#include "io/io_image.h"
#include "modbus/modbus_card.h"
#include "support/plant_server_thread.h"

namespace kelmar {
namespace {

using testing::LockedClock;
using testing::PlantServerThread;

IoMap documentedMap() {
    Result<IoMap> map = loadIoMap(std::filesystem::path(KELMAR_DOCS_DIR) / "io-map-simulated.ini");
    EXPECT_TRUE(map) << map.error().message;
    return map ? *map : IoMap{};
}

Plant typicalPlant() {
    Plant plant;
    configureTypicalPlant(plant);
    return plant;
}

ModbusEndpoint loopback(int port, int timeoutMs) {
    ModbusEndpoint e;
    e.host = "127.0.0.1";
    e.port = port;
    e.timeoutMs = timeoutMs;
    return e;
}

void writeAllRows(ModbusCard& card) {
    for (int row = 1; row <= kOutputRows; ++row) ASSERT_TRUE(card.writeByte(outputRowOffset(row), 0, kModeNormal));
    for (int row = 1; row <= 5; ++row) ASSERT_TRUE(card.writeByte(kKeypadFirstOffset - 1 + row, 0, kModeNormal));
}

TEST(ModbusAddress, ReadsHostPortUnitAndTimeout) {
    const Result<ModbusEndpoint> full = ModbusEndpoint::parse("modbus://10.0.0.7:1502?unit=3&timeout_ms=20");
    ASSERT_TRUE(full) << full.error().message;
    EXPECT_EQ(full->host, "10.0.0.7");
    EXPECT_EQ(full->port, 1502);
    EXPECT_EQ(full->unit, 3);
    EXPECT_EQ(full->timeoutMs, 20);
    EXPECT_FALSE(full->loopback());
    const Result<ModbusEndpoint> plain = ModbusEndpoint::parse("modbus://localhost");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->port, 502);
    EXPECT_EQ(plain->unit, 1);
    EXPECT_TRUE(plain->loopback());
    for (const char* bad : {"tcp://host", "modbus://", "modbus://host:0", "modbus://host:99999", "modbus://host?unit=256",
                            "modbus://host?speed=2", "modbus://a b"}) {
        EXPECT_FALSE(ModbusEndpoint::parse(bad)) << bad;
    }
}

TEST(AddressSpans, MergeOnlyWhereOneEndsAndTheNextBeginsWithinTheLimit) {
    const std::vector<AddressSpan> merged = mergeSpans(
        {{ModbusTable::Coils, 16, 8}, {ModbusTable::Coils, 0, 8}, {ModbusTable::Coils, 8, 8},
         {ModbusTable::Coils, 32, 8}, {ModbusTable::HoldingRegisters, 1, 1}, {ModbusTable::HoldingRegisters, 2, 1},
         {ModbusTable::HoldingRegisters, 3, 1}},
        16, 2);
    ASSERT_EQ(merged.size(), 5u);
    EXPECT_EQ(merged[0].address, 0);
    EXPECT_EQ(merged[0].count, 16);  // 0..15; 16..23 would pass the limit
    EXPECT_EQ(merged[1].address, 16);
    EXPECT_EQ(merged[2].address, 32);  // a gap keeps them apart
    EXPECT_EQ(merged[3].count, 2);
    EXPECT_EQ(merged[4].address, 3);
}

TEST(ModbusCard, ExchangesTheImageOncePerScanInAsFewRequestsAsTheMapAllows) {
    LockedClock clock;
    const Plant plant = typicalPlant();
    PlantServerThread server(clock, plant, documentedMap());
    ASSERT_TRUE(server.listening());
    ModbusCard card(loopback(server.port(), 200), documentedMap(), clock);
    ASSERT_TRUE(card.initialize());
    writeAllRows(card);

    // Nothing goes out before the scan's exchange; then every row in one write (outputs
    // and lamps sit on adjacent coils), and the inputs in one read per table.
    EXPECT_EQ(card.requests(), 0);
    ASSERT_TRUE(card.beginScan());
    EXPECT_EQ(card.requests(), 3);
    // The plant's inputs as the plant has them: every scale switched to automatic, the
    // load cells at their zero counts.
    server.inspect([&](SimulatedCard& sim, PlantServer&) {
        EXPECT_EQ(card.readByte(70, kModeNormal).valueOr(-1), sim.readByte(70, kModeNormal).valueOr(-2));
        for (int s = 1; s <= 8; ++s) {
            EXPECT_EQ(card.readAdc(2 * s - 2, kModeNormal).valueOr(-1), sim.readAdc(2 * s - 2, kModeNormal).valueOr(-2));
        }
    });
    EXPECT_EQ(card.readByte(70, kModeNormal).valueOr(0), 0xFF);

    struct Case {
        const char* why;
        std::vector<std::pair<int, int>> rows;  // (row, byte)
        int requests;
    };
    const Case cases[] = {
        {"nothing changed: nothing written", {}, 0},
        {"one row", {{8, 0x61}}, 1},
        {"rows on adjacent coils go in one request", {{1, 0x01}, {2, 0x02}}, 1},
        {"rows apart go in two", {{3, 0x04}, {17, 0x80}}, 2},
        {"the same byte again is no change", {{8, 0x61}}, 0},
    };
    for (const Case& c : cases) {
        const long long before = card.requests();
        for (const auto& [row, byte] : c.rows) ASSERT_TRUE(card.writeByte(outputRowOffset(row), byte, kModeNormal));
        ASSERT_TRUE(card.endScan());
        EXPECT_EQ(card.requests() - before, c.requests) << c.why;
        server.inspect([&](SimulatedCard& sim, PlantServer&) {
            for (const auto& [row, byte] : c.rows) EXPECT_EQ(sim.outputRow(row), byte) << c.why << ", row " << row;
        });
    }
}

TEST(ModbusCard, ABadLinkIsLostAfterTheSetTimeWithoutAGoodExchangeAndComesBackWritingTheImageFirst) {
    constexpr int kTimeoutMs = 25;
    for (const LinkFault fault : {LinkFault::Exceptions, LinkFault::Drop, LinkFault::Silent, LinkFault::Slow}) {
        SCOPED_TRACE(static_cast<int>(fault));
        LockedClock clock;
        PlantServerThread server(clock, typicalPlant(), documentedMap());
        ModbusCard card(loopback(server.port(), kTimeoutMs), documentedMap(), clock);
        ASSERT_TRUE(card.initialize());
        writeAllRows(card);
        ASSERT_TRUE(card.writeByte(outputRowOffset(8), 0x61, kModeNormal));  // scale 1 feeding
        ASSERT_TRUE(card.beginScan());
        ASSERT_TRUE(card.linkUp());

        server.setLinkFault(fault);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(card.beginScan());
        const auto took = std::chrono::steady_clock::now() - start;
        // Bounded by the request's timeout, not by the library's half second.
        EXPECT_LT(took, std::chrono::milliseconds(10 * kTimeoutMs));
        EXPECT_FALSE(card.readByte(64, kModeNormal));
        // Not lost until link_lost_ms (100 ms) has passed without a good exchange;
        // every scan until then tries again.
        int sinceGoodMs = 0;
        while (card.linkUp() && sinceGoodMs < 1000) {
            const long long attempts = card.requests();
            clock.advanceMs(30);
            sinceGoodMs += 30;
            EXPECT_FALSE(card.beginScan());
            EXPECT_GT(card.requests(), attempts);
        }
        EXPECT_FALSE(card.linkUp());
        EXPECT_GE(sinceGoodMs, kDefaultLinkLostMs);
        EXPECT_LT(sinceGoodMs, kDefaultLinkLostMs + 30);
        EXPECT_FALSE(card.readByte(64, kModeNormal));
        // Until the pause is over the card does not try again.
        const long long attempts = card.requests();
        EXPECT_FALSE(card.beginScan());
        EXPECT_EQ(card.requests(), attempts);

        // The program closes the feed while the link is down; the plant hears of it
        // before it is asked for anything once the link is back.
        ASSERT_TRUE(card.writeByte(outputRowOffset(8), 0x01, kModeNormal));
        server.setLinkFault(LinkFault::None);
        server.inspect([](SimulatedCard&, PlantServer& s) { s.recordRequests(true); });
        clock.advanceMs(static_cast<std::int64_t>(kReconnectLastS * 1000));
        const Status back = card.beginScan();
        ASSERT_TRUE(back) << back.error().message;
        EXPECT_TRUE(card.linkUp());
        EXPECT_EQ(card.reconnections(), 1);
        server.inspect([&](SimulatedCard& sim, PlantServer& s) {
            EXPECT_EQ(sim.outputRow(8), 0x01);
            ASSERT_FALSE(s.requests().empty());
            const PlantServer::Request& first = s.requests().front();
            EXPECT_EQ(first.function, 0x0F);  // write multiple coils
            EXPECT_EQ(first.address, 0);
            EXPECT_EQ(first.count, 296);  // 32 output rows and 5 lamp rows
        });
    }
}

TEST(ModbusCard, OneLateAnswerCostsOnlyItsScanAndTheRowsOfThatScanStillGoOut) {
    constexpr int kTimeoutMs = 25;
    LockedClock clock;
    PlantServerThread server(clock, typicalPlant(), documentedMap());
    ModbusCard card(loopback(server.port(), kTimeoutMs), documentedMap(), clock);
    ASSERT_TRUE(card.initialize());
    writeAllRows(card);
    ASSERT_TRUE(card.writeByte(outputRowOffset(8), 0x61, kModeNormal));  // scale 1 feeding
    ASSERT_TRUE(card.beginScan());
    ASSERT_TRUE(card.endScan());

    server.answerLate(1);
    clock.advanceMs(30);
    EXPECT_FALSE(card.beginScan());
    EXPECT_TRUE(card.linkUp());
    EXPECT_EQ(card.missedExchanges(), 1);
    EXPECT_FALSE(card.readByte(64, kModeNormal));  // no input of this scan
    server.inspect([](SimulatedCard&, PlantServer&) {});  // the late answer is out

    // The scan closes the feed; it reaches the plant at the scan's end on a new connection.
    ASSERT_TRUE(card.writeByte(outputRowOffset(8), 0x01, kModeNormal));
    const Status end = card.endScan();
    ASSERT_TRUE(end) << end.error().message;
    server.inspect([](SimulatedCard& sim, PlantServer&) { EXPECT_EQ(sim.outputRow(8), 0x01); });

    clock.advanceMs(30);
    const Status next = card.beginScan();
    ASSERT_TRUE(next) << next.error().message;
    EXPECT_TRUE(card.readByte(64, kModeNormal));
    EXPECT_TRUE(card.linkUp());
    EXPECT_EQ(card.reconnections(), 0);  // never lost
    EXPECT_EQ(card.missedExchanges(), 1);

    // The controller itself stalled for 150 ms, then its exchange is late: the link had
    // one chance, not the three scans of link_lost_ms, so it is not lost.
    server.answerLate(1);
    clock.advanceMs(150);
    EXPECT_FALSE(card.beginScan());
    EXPECT_TRUE(card.linkUp());
    server.inspect([](SimulatedCard&, PlantServer&) {});
    clock.advanceMs(30);
    EXPECT_TRUE(card.beginScan());
    EXPECT_EQ(card.reconnections(), 0);
}

}  // namespace
}  // namespace kelmar
