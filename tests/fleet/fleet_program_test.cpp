// The kelmar program itself with the fleet mirror on: two simulated plants on a fast
// clock mirror into one central database that is stopped in the middle and started
// again; and one plant killed at random moments and at the mirror's own points while it
// mirrors. Afterwards the central rows equal each plant's month files, row for row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "app/seed_plant.h"
#include "pg_cluster.h"
#include "plant_rows.h"
#include "platform/clock.h"
#include "support/eventually.h"
#include "support/program_run.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

#ifdef KELMAR_PROGRAM

namespace fs = std::filesystem;
using test::CentralDb;
using test::PgServer;

std::vector<std::string> plantArgs(const fs::path& data, const std::string& runFor) {
    std::vector<std::string> args{"--data-dir", data.string(), "--io", "sim", "--operator", "auto", "--demo",
                                  "--speed", "100", "--headless"};
    if (!runFor.empty()) args.insert(args.end(), {"--run-for", runFor});
    return args;
}

void seedPlant(const fs::path& data, const CentralDb& central, const std::string& code) {
    ASSERT_TRUE(seedDataFolder(data, SystemClock()));
    test::writeSite(data, central.mirrorConninfo(), code);
}

int centralBatches(const CentralDb& central, const std::string& code) {
    return static_cast<int>(val(central.value("SELECT count(*) FROM batches WHERE plant = $1", {code})));
}

TEST(FleetProgram, TwoPlantsMirrorIntoOneDatabaseThatIsStoppedAndStartedOnTheWay) {
    test::ScratchDataFolder folder;
    PgServer server = PgServer::own();
    const CentralDb central(server, folder.path());
    const fs::path dataA = folder / "a/data";
    const fs::path dataB = folder / "b/data";
    seedPlant(dataA, central, "PLANT-A");
    seedPlant(dataB, central, "PLANT-B");

    test::ProcessRun a(KELMAR_PROGRAM, folder / "a", "kelmar", plantArgs(dataA, "3000"));
    test::ProcessRun b(KELMAR_PROGRAM, folder / "b", "kelmar", plantArgs(dataB, "3000"));
    ASSERT_TRUE(test::eventually([&] { return centralBatches(central, "PLANT-A") > 0 && centralBatches(central, "PLANT-B") > 0; },
                                 std::chrono::seconds(120)))
        << a.err() << b.err();

    // The database goes away while both plants go on weighing.
    server.stop();
    const std::size_t before = test::plantRows(dataA).size() + test::plantRows(dataB).size();
    ASSERT_TRUE(test::eventually([&] { return test::plantRows(dataA).size() + test::plantRows(dataB).size() >= before + 4; },
                                 std::chrono::seconds(120)));
    server.start();

    EXPECT_EQ(a.wait(300), 0) << a.err();
    EXPECT_EQ(b.wait(300), 0) << b.err();
    EXPECT_GE(test::plantRows(dataA).size(), 3u);
    test::expectCentralMatchesPlant(dataA, central, "PLANT-A");
    test::expectCentralMatchesPlant(dataB, central, "PLANT-B");
    std::printf("plant A %zu batches, plant B %zu batches\n", test::plantRows(dataA).size(), test::plantRows(dataB).size());
    // The plants' mixing seconds came after their rows and reached the copies too.
    EXPECT_NE(central.value("SELECT count(*) FROM batches WHERE mixing_s IS NOT NULL"), "0");
}

TEST(FleetProgram, KilledAtAnyMomentWhileMirroringTheCentralRowsEqualThePlantsRows) {
    test::ScratchDataFolder folder;
    const PgServer server = PgServer::shared();
    const CentralDb central(server, folder.path());
    const fs::path data = folder / "p/data";
    seedPlant(data, central, "KILLED");
    const char* roundsText = std::getenv("KELMAR_FLEET_KILL_ROUNDS");
    const int rounds = roundsText && *roundsText ? std::atoi(roundsText) : 9;
    const std::vector<std::string> aimed{"fleet-after-commit", "fleet-before-commit", "after-commit",
                                         "fleet-after-commit:3", "fleet-before-commit:2"};
    std::mt19937 random(2812);
    int aimedHits = 0;
    for (int round = 0; round < rounds; ++round) {
        const std::string name = "run" + std::to_string(round);
        if (round % 2 == 1) {
            // The child inherits the point; this process never passes one.
            ::setenv("KELMAR_KILL_AT", aimed[random() % aimed.size()].c_str(), 1);
            test::ProcessRun run(KELMAR_PROGRAM, folder / "p", name, plantArgs(data, ""));
            ::unsetenv("KELMAR_KILL_AT");
            if (run.wait(20)) ++aimedHits;
            run.kill(SIGKILL);
        } else {
            test::ProcessRun run(KELMAR_PROGRAM, folder / "p", name, plantArgs(data, ""));
            run.wait(0.5 + (random() % 2500) / 1000.0);
            run.kill(SIGKILL);
        }
    }
    // A last run completes what the kills left and ends its work as usual.
    test::ProcessRun last(KELMAR_PROGRAM, folder / "p", "last", plantArgs(data, "120"));
    EXPECT_EQ(last.wait(300), 0) << last.err();
    EXPECT_GT(aimedHits, 0);
    EXPECT_GT(test::plantRows(data).size(), 0u);
    test::expectCentralMatchesPlant(data, central, "KILLED");
    std::printf("kills %d (aimed points reached %d), batches %zu\n", rounds, aimedHits, test::plantRows(data).size());
}

#endif

}  // namespace
}  // namespace kelmar
