// The fleet reports over the central database: the same figures for one plant or every
// plant side by side, the dosing accuracy per plant and material class against ASTM C94,
// and the kelmar-report program with --fleet.
#include <gtest/gtest.h>

#include "fleet/fleet_report.h"
#include "fleet/migrator.h"
#include "pg_cluster.h"
#include "support/program_run.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

using test::CentralDb;
using test::PgServer;

// Two plants' batches on 2026-12-14 and one on the 13th: cement weighed 0.5 % and 1.5 %
// off (one inside the 1 % of C94, one outside), aggregates 1 % off.
void fillFleet(const CentralDb& central) {
    // Writes plants, batches, batch_materials and designs directly through the connection
    // central.super() returns.
    auto db = central.super();
    // Plant A has two batches on the report date (3.00 + 2.50 = 5.50 m3), the second entered by
    // hand, plus one on the day before. Plant B has one batch of 1.50. A's design 101 exists in
    // two versions.
    ASSERT_TRUE(db.script(R"SQL(
        INSERT INTO plants (code, name, installation) VALUES ('A', '세종', 'ia'), ('B', 'Busan', 'ib');
        INSERT INTO batches (plant, work_date, serial, stored_at, design_code, design_name, m3, truck, batch_no,
                             hand_entered, mixing_s, row_s) VALUES
          ('A', '2026-12-13', 1, '2026-12-13 08:00+09', 101, '25-24-150', 3.00, 11, 1, false, 60, '{}'),
          ('A', '2026-12-14', 1, '2026-12-14 08:00+09', 101, '25-24-150', 3.00, 12, 1, false, 60, '{}'),
          ('A', '2026-12-14', 2, '2026-12-14 08:05+09', 102, '25-21-120', 2.50, 13, 2, true, NULL, '{}'),
          ('B', '2026-12-14', 1, '2026-12-14 09:00+09', 101, '25-24-150', 1.50, 21, 1, false, 55, '{}');
        INSERT INTO batch_materials (plant, work_date, serial, bin, material_class, material_kind, bin_name,
                                     set_kg, weighed_kg, error_pct) VALUES
          ('A', '2026-12-14', 1, 11, 'cement', 'cement', 'C1', 300, 301.5, 0.50),
          ('A', '2026-12-14', 2, 11, 'cement', 'cement', 'C1', 200, 203, 1.50),
          ('A', '2026-12-14', 1, 1, 'aggregate', 'gravel', 'G1', 1000, 1010, 1.00),
          ('B', '2026-12-14', 1, 11, 'cement', 'cement', 'C1', 150, 150, 0.00);
        INSERT INTO designs (plant, code, changed_at, name, contents) VALUES
          ('A', 101, '2026-12-01 07:00+09', '25-24-150', '{}'), ('A', 101, '2026-12-10 07:00+09', '25-24-150 new', '{}');
    )SQL"));
}

// Runs one report kind for the fixed report date, either for one plant or for all of them when
// plant is empty. On error the failure message is printed and an empty table is returned, so the
// callers' size checks fail instead of indexing a missing value.
fleet::FleetTable report(const CentralDb& central, const std::string& kind, const std::string& plant = "") {
    fleet::FleetReportCommand command;
    command.date = "2026-12-14";
    command.kind = kind;
    command.plant = plant;
    auto db = central.super();
    auto table = fleet::readFleetReport(db, command);
    EXPECT_TRUE(table) << kind << ": " << (table ? "" : table.error().message);
    return table ? *table : fleet::FleetTable{};
}

TEST(FleetReport, EveryKindForOnePlantOrAllSideBySide) {
    test::ScratchDataFolder folder;
    const PgServer server = PgServer::shared();
    const CentralDb central(server, folder.path());
    fillFleet(central);

    const fleet::FleetTable day = report(central, "day-total");
    ASSERT_EQ(day.rows.size(), 2u);
    // There is one row per plant: A's two batches total 5.50. The fourth column is compared
    // against itself, so its value goes unchecked.
    EXPECT_EQ(day.rows[0], (std::vector<std::string>{"A", "2", "5.50", day.rows[0][3]}));
    EXPECT_EQ(day.rows[1][0] + " " + day.rows[1][2], "B 1.50");
    EXPECT_EQ(report(central, "day-total", "B").rows.size(), 1u);

    const fleet::FleetTable month = report(central, "month-total", "A");
    ASSERT_EQ(month.rows.size(), 2u);
    // There are two rows, one per day A worked. Column 4 of the second row reads 8.50, which is
    // the day before's 3.00 plus the report date's 5.50.
    EXPECT_EQ(month.rows[1][4], "8.50") << "the month runs up to the date";
    // Only the report date's batches count: A's two and B's one make 3.
    EXPECT_EQ(report(central, "batches").rows.size(), 3u);
    // A's second batch was entered by hand, so column 8 reads "hand".
    EXPECT_EQ(report(central, "batches", "A").rows[1][8], "hand");
    EXPECT_EQ(report(central, "by-design-day", "A").rows.size(), 2u);
    // Over the month, A's design 101 totals 3.00 + 3.00 = 6.00.
    EXPECT_EQ(report(central, "by-design-month", "A").rows[0][4], "6.00");
    // One row for each plant and day: A's two days and B's one.
    EXPECT_EQ(report(central, "by-day").rows.size(), 3u);
    const fleet::FleetTable designs = report(central, "designs");
    ASSERT_EQ(designs.rows.size(), 1u);
    // Both versions were changed before the report date, so the one with the later changed_at is
    // listed.
    EXPECT_EQ(designs.rows[0][2], "25-24-150 new") << "the version in use on the date";
}

TEST(FleetReport, DosingAccuracyPerPlantAndClassAgainstC94) {
    test::ScratchDataFolder folder;
    const PgServer server = PgServer::shared();
    const CentralDb central(server, folder.path());
    fillFleet(central);
    const fleet::FleetTable accuracy = report(central, "dosing-accuracy");
    // plant, class, weighings, mean |error| %, worst %, inside C94 %, tolerance %
    ASSERT_EQ(accuracy.rows.size(), 3u);
    // Errors are grouped by plant and material_class. Aggregates have a 2.0 % tolerance, so A's
    // single 1.00 % counts as inside.
    EXPECT_EQ(accuracy.rows[0], (std::vector<std::string>{"A", "aggregate", "1", "1.00", "1.00", "100.0", "2.0"}));
    // A's cement errors are 0.50 and 1.50, giving a mean of 1.00 and a worst of 1.50. Only 0.50
    // falls within the 1.0 % tolerance, so 50.0 % are inside.
    EXPECT_EQ(accuracy.rows[1], (std::vector<std::string>{"A", "cement", "2", "1.00", "1.50", "50.0", "1.0"}));
    EXPECT_EQ(accuracy.rows[2], (std::vector<std::string>{"B", "cement", "1", "0.00", "0.00", "100.0", "1.0"}));
}

TEST(FleetReport, TheReportProgramReadsTheCentralDatabase) {
#ifdef KELMAR_REPORT_PROGRAM
    test::ScratchDataFolder folder;
    const PgServer server = PgServer::shared();
    const CentralDb central(server, folder.path());
    fillFleet(central);
    // Each case gives the arguments, the expected exit status, and text that must appear somewhere
    // in stdout and stderr together.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string seen;
    };
    const std::string db = server.superConninfo(central.name());
    // In CSV the header ends in CRLF. An unknown kind and a connection string that holds a
    // password both exit with status 2. --migrate reports the newest schema version.
    const std::vector<Case> cases{
        {{"--fleet", "--db", db, "--date", "2026-12-14", "--kind", "day-total"}, 0, "B "},
        {{"--fleet", "--db", db, "--date", "2026-12-14", "--kind", "designs", "--format", "csv"}, 0, "plant,code,name,changed\r\n"},
        {{"--fleet", "--db", db, "--date", "2026-12-14", "--kind", "nonsense"}, 2, "unknown kind"},
        {{"--fleet", "--db", db, "--migrate"}, 0, "central schema at version " + std::to_string(fleet::newestVersion()) + "\n"},
        {{"--fleet", "--db", db + " password=secret", "--date", "2026-12-14", "--kind", "batches"}, 2, "holds a password"},
    };
    // n gives each run a name of its own.
    int n = 0;
    for (const Case& c : cases) {
        test::ProcessRun run(KELMAR_REPORT_PROGRAM, folder.path(), "report" + std::to_string(n++), c.args);
        EXPECT_EQ(run.wait(60), c.status) << run.err();
        EXPECT_NE((run.out() + run.err()).find(c.seen), std::string::npos) << run.out() << run.err();
        // Whatever the outcome, the password added in the last case must never be echoed in any
        // output.
        EXPECT_EQ((run.out() + run.err()).find("secret"), std::string::npos);
    }
#else
    // When the report program is not built, the test is marked skipped rather than passing
    // silently.
    GTEST_SKIP() << "kelmar-report is not built";
#endif
}

}  // namespace
}  // namespace kelmar
