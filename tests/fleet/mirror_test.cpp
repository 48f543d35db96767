// The plant's fleet mirror against a real PostgreSQL server: every batch, its mixing
// seconds and every saved design reach the central database once in effect; a repeated
// round changes nothing; a login the server refuses, a database that is not there and a
// plant code another installation owns are each told once and never cost a row.
#include <gtest/gtest.h>

#include <fstream>

#include "designs/design_store.h"
#include "mirror/fleet_mirror.h"
#include "pg_cluster.h"
#include "plant_rows.h"
#include "support/program_run.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

namespace fs = std::filesystem;
using test::CentralDb;
using test::PgServer;

FleetSite siteOf(const std::string& conninfo, const std::string& code) {
    FleetSite site;
    site.conninfo = conninfo;
    site.code = code;
    site.name = "시험 " + code;
    return site;
}

int countOf(const CentralDb& central, const std::string& sql, const std::string& code) {
    return static_cast<int>(val(central.value(sql, {code})));
}

std::size_t logLinesWith(const test::ScratchDataFolder& folder, const std::string& text) {
    std::size_t n = 0;
    std::ifstream in;
    for (const auto& entry : fs::recursive_directory_iterator(folder / "diag")) {
        std::ifstream file(entry.path());
        std::string line;
        while (std::getline(file, line)) n += line.find(text) != std::string::npos ? 1 : 0;
    }
    return n;
}

TEST(FleetMirror, SendsEveryBatchMixingTimeAndDesignOnceWhateverIsSentAgain) {
    test::ScratchDataFolder folder;
    const PgServer server = PgServer::shared();
    const CentralDb central(server, folder.path());
    const fs::path data = folder / "data";
    test::writeSite(data, central.mirrorConninfo(), "SEJONG1");

    // Two months, a hand-entered delivery, mixing seconds stored later, a design saved.
    test::storeBatch(data, "20261214", 1, test::plantRow(1, 3.0, 12));
    test::storeBatch(data, "20261214", 2, test::plantRow(2, 2.5, 14, /*manual=*/true));
    test::storeBatch(data, "20270105", 1, test::plantRow(1, 1.5, 7));
    {
        auto db = openMonthDatabase(data, "20261214");
        ASSERT_TRUE(db);
        ASSERT_TRUE(storeMixingSeconds(*db, "20261214", 1, "95"));
    }
    Plant plant;
    plant.DataPath = data.string();
    DesignFields design;
    design.code = 101;
    design.name = "25-24-150";
    design.capacity = 3;
    design.quantities = test::packedBins({{1, "01000"}});
    ASSERT_TRUE(saveDesign(plant, DateTime{2026, 12, 14, 7, 30, 0}, design));

    FleetMirror mirror(data, siteOf(central.mirrorConninfo(), "SEJONG1"));
    ASSERT_TRUE(mirror.sendPending());
    EXPECT_FALSE(mirror.failing());
    test::expectCentralMatchesPlant(data, central, "SEJONG1");
    EXPECT_EQ(central.value("SELECT mixing_s::text FROM batches WHERE plant = 'SEJONG1' AND serial = 1 AND work_date = '2026-12-14'"), "95.0");
    EXPECT_EQ(central.value("SELECT error_pct::text FROM batch_materials WHERE plant = 'SEJONG1' AND serial = 1 "
                            "AND work_date = '2026-12-14' AND bin = 1"),
              "1.00");
    EXPECT_EQ(central.value("SELECT material_kind || ' ' || bin_name FROM batch_materials WHERE plant = 'SEJONG1' "
                            "AND serial = 1 AND work_date = '2026-12-14' AND bin = 21"),
              "admixture AD1");
    EXPECT_EQ(countOf(central, "SELECT count(*) FROM designs WHERE plant = $1", "SEJONG1"), 1);
    EXPECT_EQ(central.value("SELECT installation FROM plants WHERE code = 'SEJONG1'"),
              trimmed(test::fileText(data / "fleet.id").substr(0, 32)));
    // Each month got a partition of its own.
    EXPECT_EQ(central.value("SELECT count(*) FROM batches_2026_12"), "2");
    EXPECT_EQ(central.value("SELECT count(*) FROM batches_2027_01"), "1");

    // A serial stored again (the day serial set back) replaces the central row as it
    // replaced the plant's; the round after it and a round sent twice change nothing else.
    test::storeBatch(data, "20261214", 2, test::plantRow(2, 2.0, 31, /*manual=*/true));
    ASSERT_TRUE(mirror.sendPending());
    fs::remove(data / "fleet.cursor");
    FleetMirror again(data, siteOf(central.mirrorConninfo(), "SEJONG1"));
    ASSERT_TRUE(again.sendPending());
    EXPECT_EQ(again.sent(), 6u) << "every outbox row sent once more";
    test::expectCentralMatchesPlant(data, central, "SEJONG1");
    EXPECT_EQ(countOf(central, "SELECT count(*) FROM batch_materials WHERE plant = $1", "SEJONG1"), 15);
    EXPECT_EQ(countOf(central, "SELECT count(*) FROM designs WHERE plant = $1", "SEJONG1"), 1);
    EXPECT_EQ(countOf(central, "SELECT outbox_pending FROM plants WHERE code = $1", "SEJONG1"), 0);
}

TEST(FleetMirror, APlantCodeThatLooksLikeSqlIsStoredAsText) {
    test::ScratchDataFolder folder;
    const PgServer server = PgServer::shared();
    const CentralDb central(server, folder.path());
    const fs::path data = folder / "data";
    const std::string code = "x'); DROP TABLE batches; --";
    test::writeSite(data, central.mirrorConninfo(), code);
    test::storeBatch(data, "20261214", 1, test::plantRow(1, 3.0, 12));
    FleetMirror mirror(data, siteOf(central.mirrorConninfo(), code));
    ASSERT_TRUE(mirror.sendPending());
    EXPECT_EQ(central.value("SELECT code FROM plants"), code);
    EXPECT_EQ(countOf(central, "SELECT count(*) FROM batches WHERE plant = $1", code), 1);
    test::expectCentralMatchesPlant(data, central, code);
}

// A login the server refuses and a database that is not there: the mirror fails, says so
// once in the diagnostic log, shows nothing on the alarm line until the site's delay has
// passed, and sends everything once the fault is mended.
TEST(FleetMirror, ARefusedLoginOrMissingDatabaseIsToldOnceAndCostsNoRow) {
    struct Case {
        const char* name;
        std::function<std::string(const CentralDb&, const fs::path&)> conninfo;
        const char* logged;
    };
    const std::vector<Case> cases{
        {"wrong password",
         [](const CentralDb& c, const fs::path& dir) {
             std::ofstream(dir / "wrong.pgpass") << "*:*:*:" << c.role() << ":not-the-password\n";
             fs::permissions(dir / "wrong.pgpass", fs::perms(0600));
             return c.mirrorConninfo("", "", dir / "wrong.pgpass");
         },
         "password authentication failed"},
        {"unknown database", [](const CentralDb& c, const fs::path&) { return c.mirrorConninfo("", "no_such_db"); },
         "no_such_db"},
    };
    const PgServer server = PgServer::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDataFolder folder;
        const CentralDb central(server, folder.path());
        const fs::path data = folder / "data";
        const std::string bad = c.conninfo(central, folder.path());
        test::writeSite(data, bad, "P1");
        test::storeBatch(data, "20261214", 1, test::plantRow(1, 3.0, 12));

        FleetMirror failing(data, siteOf(bad, "P1"));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(failing.sendPending());
        EXPECT_FALSE(failing.sendPending());
        EXPECT_TRUE(failing.failing());
        EXPECT_EQ(failing.alarmCodeAt(start), 0) << "no alarm before the delay";
        EXPECT_EQ(failing.alarmCodeAt(start + std::chrono::minutes(11)), kFleetMirrorLate);
        EXPECT_EQ(logLinesWith(folder, "central database not reached"), 1u);
        EXPECT_EQ(logLinesWith(folder, c.logged), 1u);
        EXPECT_EQ(logLinesWith(folder, central.password()), 0u);
        EXPECT_EQ(central.value("SELECT count(*) FROM batches"), "0");

        // Mended: the same outbox goes over, and the recovery is one more line.
        FleetMirror mended(data, siteOf(central.mirrorConninfo(), "P1"));
        ASSERT_TRUE(mended.sendPending());
        test::expectCentralMatchesPlant(data, central, "P1");
    }
}

TEST(FleetMirror, ACodeAnotherInstallationOwnsIsRefusedAndItsRowsAreNeverOverwritten) {
    test::ScratchDataFolder folder;
    const PgServer server = PgServer::shared();
    const CentralDb central(server, folder.path());
    {
        auto db = central.super();
        ASSERT_TRUE(db.exec("INSERT INTO plants (code, name, installation) VALUES ('P1', 'the first P1', 'elsewhere')"));
        ASSERT_TRUE(db.exec("INSERT INTO batches (plant, work_date, serial, stored_at, design_code, design_name, m3, "
                            "truck, batch_no, hand_entered, row_s) VALUES ('P1', '2026-12-14', 1, now(), 7, 'theirs', "
                            "6, 99, 1, false, '{}')"));
    }
    const fs::path data = folder / "data";
    test::writeSite(data, central.mirrorConninfo(), "P1");
    test::storeBatch(data, "20261214", 1, test::plantRow(1, 3.0, 12));
    FleetMirror mirror(data, siteOf(central.mirrorConninfo(), "P1"));
    EXPECT_FALSE(mirror.sendPending());
    EXPECT_FALSE(mirror.sendPending());
    EXPECT_TRUE(mirror.refused());
    EXPECT_EQ(mirror.alarmCode(), kFleetMirrorRefused) << "told at once, not after the delay";
    EXPECT_EQ(logLinesWith(folder, "from another installation"), 1u);
    EXPECT_EQ(central.value("SELECT truck || ' ' || design_name FROM batches WHERE plant = 'P1'"), "99 theirs");
    EXPECT_EQ(central.value("SELECT name FROM plants WHERE code = 'P1'"), "the first P1");
}

TEST(FleetMirror, ASiteFileWithAnUnknownOptionLeavesTheMirrorOffAndTheOutboxFilling) {
    test::ScratchDataFolder folder;
    const fs::path data = folder / "data";
    test::writeSite(data, "host=127.0.0.1 dbname=fleet user=p1 colour=blue", "P1");
    auto site = readFleetSite(data / kFleetSiteFile);
    ASSERT_FALSE(site);
    EXPECT_NE(site.error().message.find("colour"), std::string::npos) << site.error().message;
    EXPECT_EQ(startFleetMirror(data), nullptr);
    EXPECT_EQ(logLinesWith(folder, "mirror off"), 1u);
    // The batches wait in the outbox for a corrected file.
    test::storeBatch(data, "20261214", 1, test::plantRow(1, 3.0, 12));
    OutboxReader reader(data);
    ASSERT_TRUE(reader.load());
    auto round = reader.next(100);
    ASSERT_TRUE(round);
    EXPECT_EQ(round->batches.size(), 1u);
}

}  // namespace
}  // namespace kelmar

namespace kelmar {
namespace {

// A month file rebuilt after damage (its outbox made anew, numbered from 1 again): the rows
// noted after it are not taken for rows already sent.
TEST(FleetMirror, AnOutboxMadeAnewIsSentFromItsStart) {
    test::ScratchDataFolder folder;
    const test::PgServer server = test::PgServer::shared();
    const test::CentralDb central(server, folder.path());
    const std::filesystem::path data = folder / "data";
    test::writeSite(data, central.mirrorConninfo(), "P1");
    for (int serial = 1; serial <= 3; ++serial) test::storeBatch(data, "20261214", serial, test::plantRow(serial, 3.0, serial));
    FleetSite site;
    site.conninfo = central.mirrorConninfo();
    site.code = "P1";
    site.name = "P1";
    FleetMirror mirror(data, site);
    ASSERT_TRUE(mirror.sendPending());
    {
        auto month = openMonthDatabase(data, "20261214");
        ASSERT_TRUE(month);
        ASSERT_TRUE(month->execute("DROP TABLE FleetOutbox"));
    }
    test::storeBatch(data, "20261214", 4, test::plantRow(4, 2.0, 40));
    FleetMirror restarted(data, site);
    ASSERT_TRUE(restarted.sendPending());
    test::expectCentralMatchesPlant(data, central, "P1");
    EXPECT_TRUE(folder.logged("was made anew"));
}

}  // namespace
}  // namespace kelmar
