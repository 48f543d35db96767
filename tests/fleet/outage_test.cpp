// The mirror while the central database is away: down when the plant starts, stopped and
// started while batches keep coming, and cut off by a network that silently drops every
// packet. The plant's store never waits for it, the outbox keeps every row, and once the
// database is back the central rows equal the plant's, none missing and none twice.
#include <gtest/gtest.h>

#include "mirror/fleet_mirror.h"
#include "pg_cluster.h"
#include "plant_rows.h"
#include "support/eventually.h"
#include "support/scratch_data_folder.h"
#include "tcp_proxy.h"

namespace kelmar {
namespace {

namespace fs = std::filesystem;
using test::CentralDb;
using test::PgServer;

FleetSite siteOf(const std::string& conninfo, const std::string& code) {
    FleetSite site;
    site.conninfo = conninfo;
    site.code = code;
    site.name = code;
    return site;
}

FleetMirrorOptions quick() {
    FleetMirrorOptions options;
    options.poll = std::chrono::milliseconds(20);
    options.firstRetry = std::chrono::milliseconds(50);
    options.longestRetry = std::chrono::milliseconds(400);
    options.perRound = 7;  // several rounds per catch-up
    return options;
}

TEST(FleetOutage, DownAtStartThenStoppedAndStartedWhileBatchesKeepComing) {
    test::ScratchDataFolder folder;
    PgServer server = PgServer::own();
    const CentralDb central(server, folder.path());
    const fs::path data = folder / "data";
    test::writeSite(data, central.mirrorConninfo(), "P1");

    server.stop();
    FleetMirror mirror(data, siteOf(central.mirrorConninfo(), "P1"), quick());
    mirror.start();
    int serial = 0;
    auto storeSome = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ++serial;
            const auto before = std::chrono::steady_clock::now();
            test::storeBatch(data, "20261214", serial, test::plantRow(serial, 3.0, serial));
            // The store is the plant's own transaction: the database being away never slows it.
            EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
        }
    };
    storeSome(10);
    ASSERT_TRUE(test::eventually([&] { return mirror.failing(); }));
    EXPECT_EQ(mirror.alarmCode(), 0) << "the alarm waits for the site's delay";

    server.start();
    storeSome(10);
    ASSERT_TRUE(test::eventually([&] { return !mirror.failing() && mirror.sent() >= 20; }, std::chrono::seconds(60)));

    // Stopped mid-run (a fast shutdown cuts the mirror's connection) and started again.
    server.stop();
    storeSome(15);
    server.start();
    storeSome(5);
    ASSERT_TRUE(test::eventually([&] { return !mirror.failing() && mirror.sent() >= 40 && mirror.pending() == 0; },
                                 std::chrono::seconds(60)));
    mirror.stop();
    test::expectCentralMatchesPlant(data, central, "P1");
    EXPECT_TRUE(folder.logged("central database reached again"));
}

TEST(FleetOutage, ANetworkThatDropsEveryPacketIsNoticedAndTheRowsFollowWhenItIsBack) {
    test::ScratchDataFolder folder;
    const PgServer server = PgServer::shared();
    const CentralDb central(server, folder.path());
    test::TcpProxy proxy(std::stoi(server.port()));
    const fs::path data = folder / "data";
    const std::string conninfo = central.mirrorConninfo(proxy.port());
    test::writeSite(data, conninfo, "P1");

    FleetMirrorOptions options;
    options.replyTimeout = std::chrono::seconds(3);
    FleetMirror mirror(data, siteOf(conninfo, "P1"), options);
    test::storeBatch(data, "20261214", 1, test::plantRow(1, 3.0, 1));
    ASSERT_TRUE(mirror.sendPending());

    proxy.blackhole(true);
    test::storeBatch(data, "20261214", 2, test::plantRow(2, 3.0, 2));
    const auto cut = std::chrono::steady_clock::now();
    EXPECT_FALSE(mirror.sendPending());
    // A statement the link never answers gives the connection up within the reply timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - cut, std::chrono::seconds(20));
    EXPECT_TRUE(mirror.failing());
    EXPECT_FALSE(mirror.sendPending()) << "a new connection into the black hole times out too";

    proxy.blackhole(false);
    ASSERT_TRUE(mirror.sendPending());
    EXPECT_FALSE(mirror.failing());
    test::expectCentralMatchesPlant(data, central, "P1");
}

}  // namespace
}  // namespace kelmar
