/*
 * Tests DiagLog against a fixed clock and a fresh temporary folder for each test. Each entry must
 * become one stamped line in a file, and the file must rotate into numbered older copies. A folder
 * that cannot be written must still leave lines in memory, and a repeating message must be folded
 * into counted summaries. The fixture sets the fixed time source before every test, so every stamp
 * reads the same and whole lines can be compared. ScopedDiagLog is checked to swap the log that
 * diag() returns and to restore it, and defaultDirectory() is checked to follow XDG_STATE_HOME or
 * else HOME.
 */
#include "platform/diag_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>

namespace kelmar {
namespace {
namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Reads the file as lines with the newline stripped; a missing file gives an empty vector because
// getline fails at once.
std::vector<std::string> linesOf(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// 2024-03-05 06:07:08.009 local time.
std::chrono::system_clock::time_point fixedTime() {
    // tm_year counts from 1900 and tm_mon counts from zero, so 2 is March.
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 6;
    local.tm_min = 7;
    local.tm_sec = 8;
    // -1 lets mktime decide whether daylight saving applies, so the stamp reads 06:07:08 in the
    // local zone.
    local.tm_isdst = -1;
    // mktime gives whole seconds; the 9 ms added here gives the .009 in every expected stamp.
    return std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(9);
}

class DiagLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep separate runs and separate tests out of each
        // other's folders.
        dir_ = fs::temp_directory_path() / ("kelmar-diag-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes what an earlier run left behind, so file contents and rotations start from
        // nothing.
        fs::remove_all(dir_);
        // Every stamp reads 2024-03-05 06:07:08.009 unless a test sets its own source.
        log_.setTimeSource(&fixedTime);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    // Built with an empty path; tests that check files call setDirectory first.
    DiagLog log_{fs::path()};
};

TEST_F(DiagLogTest, AppendsOneStampedLinePerEntryCreatingTheFolder) {
    // Neither folder level exists yet, so the first write must create both.
    log_.setDirectory(dir_ / "state" / "kelmar");
    log_.write("db", "open MzFull.Mdb: file is not a database");
    // The embedded newline is written as a backslash followed by n, so the entry stays on one
    // line, as the second expected line shows.
    log_.write("settings", "two\nlines");
    const fs::path file = dir_ / "state" / "kelmar" / "kelmar-diag.log";
    EXPECT_EQ(log_.filePath(), file);
    EXPECT_THAT(linesOf(file), ElementsAre("2024-03-05 06:07:08.009 [db] open MzFull.Mdb: file is not a database",
                                           "2024-03-05 06:07:08.009 [settings] two\\nlines"));
    // The lines kept in memory match what reached the disk exactly.
    EXPECT_EQ(log_.recent(), linesOf(file));
    EXPECT_EQ(log_.failedWrites(), 0u);
}

TEST_F(DiagLogTest, RotatesToThreeOlderFilesKeepingTheNewestLines) {
    log_.setDirectory(dir_);
    // A line such as "... [db] entry 7" plus 20 dots is 29 bytes of stamp and tag, 27 or 28 bytes
    // of text and a newline, so about 57 bytes.
    log_.setRotateBytes(300);  // about five lines per file
    const int kLines = 60;
    for (int n = 0; n < kLines; ++n) log_.write("db", "entry " + std::to_string(n) + std::string(20, '.'));

    const fs::path file = dir_ / "kelmar-diag.log";
    std::vector<std::string> kept;
    // Walks from the oldest file (.3) to the current one, so kept ends up in write order.
    for (const char* suffix : {".3", ".2", ".1", ""}) {
        fs::path part = file;
        part += suffix;
        ASSERT_TRUE(fs::exists(part)) << part;
        EXPECT_LE(fs::file_size(part), 300u);
        const auto lines = linesOf(part);
        kept.insert(kept.end(), lines.begin(), lines.end());
    }
    fs::path fourth = file;
    fourth += ".4";
    // Only three older files are kept.
    EXPECT_FALSE(fs::exists(fourth));
    // The kept lines are the newest ones, oldest first, with no gap.
    ASSERT_FALSE(kept.empty());
    // Fewer than all 60 lines survive, so rotation really dropped the oldest ones.
    EXPECT_LT(kept.size(), static_cast<size_t>(kLines));
    for (size_t i = 0; i < kept.size(); ++i) {
        // If 18 lines are kept, index 0 must be entry 42 and the last must be entry 59.
        const int expected = kLines - static_cast<int>(kept.size()) + static_cast<int>(i);
        // The trailing dot stops "entry 4" from matching "entry 42".
        EXPECT_THAT(kept[i], ::testing::HasSubstr("entry " + std::to_string(expected) + "."));
    }
}

TEST_F(DiagLogTest, UnwritableFolderNeverFailsTheCallerAndKeepsTheLineInMemory) {
    // A plain file named blocker sits where a folder is needed, so creating kelmar beneath it
    // fails.
    fs::create_directories(dir_);
    std::ofstream(dir_ / "blocker") << "a file where the folder should be";
    log_.setDirectory(dir_ / "blocker" / "kelmar");
    log_.write("db", "cannot be written");
    // The failure is counted and nothing is thrown to the caller.
    EXPECT_EQ(log_.failedWrites(), 1u);
    EXPECT_THAT(log_.recent(), ElementsAre("2024-03-05 06:07:08.009 [db] cannot be written"));

    // The failed line plus kRecentLines+5 more makes kRecentLines+6 lines; dropping the first six
    // (the failed line and 0 to 4) leaves 5 at the front.
    for (size_t n = 0; n < DiagLog::kRecentLines + 5; ++n) log_.write("db", std::to_string(n));
    const auto recent = log_.recent();
    ASSERT_EQ(recent.size(), DiagLog::kRecentLines);
    EXPECT_THAT(recent.front(), ::testing::EndsWith("] 5"));
}

TEST_F(DiagLogTest, ScopedLogReplacesTheProcessLogAndRestoresIt) {
    // Keeps the log diag() returned before the scope, so the test can check that it comes back.
    DiagLog& before = diag();
    {
        ScopedDiagLog scoped(log_);
        diag().write("test", "to the scoped log");
        // While scoped is alive, diag() returns the fixture's own log.
        EXPECT_EQ(&diag(), &log_);
    }
    EXPECT_EQ(&diag(), &before);
    // The one write made through diag() landed in log_.
    EXPECT_EQ(log_.recent().size(), 1u);
}

TEST(DiagLogPath, FollowsXdgStateHomeElseHome) {
    // Captures the current value, or nullopt when the variable is unset, so the environment can be
    // restored exactly.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto xdg = saved("XDG_STATE_HOME");
    const auto home = saved("HOME");
    ::setenv("XDG_STATE_HOME", "/srv/state", 1);
    ::setenv("HOME", "/home/operator", 1);
    // A set XDG_STATE_HOME wins, with kelmar appended.
    EXPECT_EQ(DiagLog::defaultDirectory(), fs::path("/srv/state/kelmar"));
    ::unsetenv("XDG_STATE_HOME");
    // Without XDG_STATE_HOME, the path falls back to HOME/.local/state/kelmar.
    EXPECT_EQ(DiagLog::defaultDirectory(), fs::path("/home/operator/.local/state/kelmar"));
    // Sets back or unsets each variable as it was, so later tests see the original environment.
    xdg ? ::setenv("XDG_STATE_HOME", xdg->c_str(), 1) : ::unsetenv("XDG_STATE_HOME");
    home ? ::setenv("HOME", home->c_str(), 1) : ::unsetenv("HOME");
}

// A printer that refuses every text fails on every scan: the log keeps the first line, one
// summary a minute and the line at recovery, and lines of other faults still get through.
TEST_F(DiagLogTest, ARepeatingFaultIsCountedNotWrittenAgain) {
    // The test moves this clock itself; the lambda captures it by reference, so each write reads
    // its current value.
    auto now = fixedTime();
    log_.setTimeSource([&now] { return now; });
    log_.setDirectory(dir_);
    // 1000 failures 10 ms apart span 10 s, all within one minute, so only the first is written.
    for (int n = 0; n < 1000; ++n) {
        log_.write("serial", "role 1 write failed: Input/output error");
        // A different tag and text in the middle is written at once, not held back by the repeat.
        if (n == 500) log_.write("db", "open MzFull.Mdb: disk I/O error");
        now += std::chrono::milliseconds(10);  // 10 s of failures
    }
    // 10 s plus 55 s puts the clock 65 s after the first failure, past its minute.
    now += std::chrono::seconds(55);
    log_.flushRepeats();  // the minute is over: its summary, without another failure
    // These 20 are counted, not written.
    for (int n = 0; n < 20; ++n) log_.write("serial", "role 1 write failed: Input/output error");
    // recovered writes its line with the count of lines held back and ends the repeat, so the next
    // failure is written as new.
    log_.recovered("serial", "role 1 writes again");
    log_.write("serial", "role 1 write failed: Input/output error");  // a new failure is told at once

    const auto lines = linesOf(dir_ / "kelmar-diag.log");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_THAT(lines[0], ::testing::EndsWith("[serial] role 1 write failed: Input/output error"));
    EXPECT_THAT(lines[1], ::testing::EndsWith("[db] open MzFull.Mdb: disk I/O error"));
    // 999 is the 1000 failures less the first one, which was written; 06:07:08 is when that first
    // one came.
    EXPECT_THAT(lines[2], ::testing::EndsWith("[serial] role 1 write failed: Input/output error (repeated 999 times since 06:07:08)"));
    EXPECT_THAT(lines[3], ::testing::EndsWith("[serial] role 1 writes again (20 repeated lines before it not written)"));
    EXPECT_THAT(lines[4], ::testing::EndsWith("[serial] role 1 write failed: Input/output error"));
}

}  // namespace
}  // namespace kelmar
