// The kelmar program killed with SIGKILL at many moments of a production day on the
// simulated plant, and started again on the same data folder each time: at seeded random
// moments and at the moments aimed at (between the commit of a row and its log line, in
// the middle of an append to the write-ahead file, during a checkpoint of the month
// database). Afterwards every database must be sound and every batch stored exactly once
// and logged exactly once with the same serial, volume, truck and design.
//
// KELMAR_KILL_ROUNDS raises the number of kills (the long run in bench/ sets it) and
// KELMAR_KILL_SEED picks another sequence of moments.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/database.h"
#include "records/batch_journal.h"
#include "records/batch_log.h"
#include "records/production_store.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

#ifdef KELMAR_PROGRAM

namespace fs = std::filesystem;

long envNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// One run of the program on the shared folders; killPoint arms a named point ("" none).
pid_t launch(const fs::path& folder, const std::string& killPoint) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
    if (killPoint.empty()) {
        ::unsetenv("KELMAR_KILL_AT");
    } else {
        ::setenv("KELMAR_KILL_AT", killPoint.c_str(), 1);
    }
    if (!std::freopen((folder / "stdout.txt").c_str(), "a", stdout) ||
        !std::freopen((folder / "stderr.txt").c_str(), "a", stderr))
        ::_exit(127);
    const std::string data = (folder / "data").string();
    std::vector<const char*> argv{KELMAR_PROGRAM, "--data-dir", data.c_str(), "--io", "sim", "--operator", "auto",
                                  "--demo", "--speed", "100", "--headless", nullptr};
    ::execv(KELMAR_PROGRAM, const_cast<char* const*>(argv.data()));
    ::_exit(127);
}

// Waits up to limitMs for the process to end by itself; kills it otherwise. True when it
// died of SIGKILL (its own kill point or ours).
bool endRun(pid_t pid, int limitMs) {
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < until) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return true;
}

struct Figures {
    int kills = 0;
    int aimedHits = 0;
    std::size_t batches = 0;
};

// The program's records of every batch, by (date, serial).
struct Seen {
    double volume = 0, truck = 0, design = 0;
};

void checkRecords(const fs::path& data, Figures& figures) {
    std::map<std::pair<std::string, double>, Seen> stored;
    std::map<std::pair<std::string, double>, std::vector<LoggedBatch>> logged;
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        const fs::path& path = entry.path();
        const std::string name = path.filename().string();
        if (path.extension() == ".Mdb" && name.rfind("MzSvD", 0) == 0 && name != kProductionTemplate) {
            auto db = Database::open(path, productionSchema());
            ASSERT_TRUE(db) << path;
            auto check = db->query("PRAGMA integrity_check");
            ASSERT_TRUE(check && check->size() == 1) << path;
            EXPECT_EQ(check->front().text("integrity_check"), "ok") << path;
            auto rows = db->rows("S");
            ASSERT_TRUE(rows);
            for (const DbRow& row : *rows) {
                const bool fresh =
                    stored.try_emplace({row.text("WkD"), row.real("TN")}, Seen{row.real("M3"), row.real("CN"), row.real("SN")})
                        .second;
                EXPECT_TRUE(fresh) << "serial stored twice: " << row.text("WkD") << " " << row.real("TN");
            }
        }
        if (path.extension() == ".Txt" && path.parent_path().filename().string().rfind("Data", 0) == 0) {
            const std::string date = path.parent_path().filename().string().substr(4) + path.stem().string();
            auto lines = readLogLines(path);
            ASSERT_TRUE(lines);
            for (const std::string& line : *lines) {
                auto batch = parseLogLine(line);
                ASSERT_TRUE(batch) << line;
                logged[{date, batch->serial}].push_back(*batch);
            }
        }
    }
    for (const auto& [key, batches] : logged) {
        EXPECT_EQ(batches.size(), 1u) << "serial logged " << batches.size() << " times: " << key.first << " " << key.second;
        const auto row = stored.find(key);
        if (row == stored.end()) {
            ADD_FAILURE() << "logged, not stored: " << key.first << " " << key.second;
            continue;
        }
        EXPECT_NEAR(row->second.volume, batches[0].volumeM3, 0.005) << key.second;
        EXPECT_EQ(row->second.truck, batches[0].truck) << key.second;
        EXPECT_EQ(row->second.design, batches[0].design) << key.second;
    }
    for (const auto& [key, seen] : stored) EXPECT_TRUE(logged.count(key)) << "stored, not logged: " << key.second;
    figures.batches = stored.size();
}

Figures killCampaign(const fs::path& folder, int rounds, unsigned seed) {
    // Aimed points and which of their passages to die at.
    const std::vector<std::string> aimed{"after-commit",   "journal-append", "wal-checkpoint", "after-journal",
                                         "log-append",     "after-log",      "journal-done",   "after-commit:2",
                                         "journal-append:3", "wal-checkpoint:2"};
    std::mt19937 random(seed);
    Figures figures;
    fs::create_directories(folder / "config");
    fs::create_directories(folder / "state");
    for (int round = 0; round < rounds; ++round) {
        // Every third kill is aimed; the others come at a random moment of the run.
        if (round % 3 == 1) {
            const std::string point = aimed[random() % aimed.size()];
            const pid_t pid = launch(folder, point);
            // The point is reached within a few batches; a run that does not get there is killed.
            const bool hit = endRun(pid, 15000);
            if (hit) ++figures.aimedHits;
        } else {
            const pid_t pid = launch(folder, "");
            std::this_thread::sleep_for(std::chrono::milliseconds(300 + random() % 2500));
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ++figures.kills;
    }
    // A last start completes what the last kill left; then the work ends as usual.
    const pid_t last = launch(folder, "");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ::kill(last, SIGTERM);
    int status = 0;
    ::waitpid(last, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return figures;
}

TEST(KillPoints, EveryBatchIsStoredAndLoggedExactlyOnceWhateverMomentTheProgramDies) {
    test::ScratchDataFolder folder;
    const int rounds = static_cast<int>(envNumber("KELMAR_KILL_ROUNDS", 30));
    const auto seed = static_cast<unsigned>(envNumber("KELMAR_KILL_SEED", 1213));
    Figures figures = killCampaign(folder.path(), rounds, seed);
    checkRecords(folder / "data", figures);
    EXPECT_GT(figures.batches, 0u);
    std::printf("kills %d (aimed points reached %d), batches %zu\n", figures.kills, figures.aimedHits, figures.batches);
}

// The scan hands a finished batch to the writer and the process dies at once, before the
// writer's thread has seen it: the write-ahead file holds it all the same, and the next
// start stores and logs it.
TEST(KillPoints, ABatchHandedOverIsKeptWhenTheProgramDiesTheNextMoment) {
    test::ScratchDataFolder folder;
    fs::create_directories(folder / "config");
    fs::create_directories(folder / "state");
    ASSERT_TRUE(endRun(launch(folder.path(), "after-handover"), 15000));
    auto left = readJournal(folder / "data" / kBatchJournalName);
    ASSERT_TRUE(left);
    const std::vector<BatchEntry> open = left->unfinished();
    ASSERT_EQ(open.size(), 1u) << "the batch handed over is not in the write-ahead file";
    EXPECT_EQ(open[0].kind, BatchEntry::Kind::Batch);

    const pid_t next = launch(folder.path(), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ::kill(next, SIGTERM);
    int status = 0;
    ::waitpid(next, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Figures figures;
    checkRecords(folder / "data", figures);
    EXPECT_GE(figures.batches, 1u);
    auto path = monthDatabasePath(folder / "data", open[0].workDate);
    ASSERT_TRUE(path);
    auto month = Database::open(*path, productionSchema());
    ASSERT_TRUE(month);
    auto rows = month->rows("S");
    ASSERT_TRUE(rows);
    bool found = false;
    for (const DbRow& row : *rows) found = found || (row.text("WkD") == open[0].workDate && row.real("TN") == open[0].serial);
    EXPECT_TRUE(found) << "serial " << open[0].serial << " of " << open[0].workDate << " not stored";
}

#else

TEST(KillPoints, NotBuilt) { GTEST_SKIP() << "the kelmar program is not built (KELMAR_BUILD_UI off)"; }

#endif

}  // namespace
}  // namespace kelmar
