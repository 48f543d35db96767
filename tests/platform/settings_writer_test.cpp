/*
 * Tests SettingsWriter, which takes values for a SettingsStore through submit and stores them
 * itself. waitUntilWritten reports whether they were stored. Each test gets a fresh folder and a
 * log routed through ScopedDiagLog, so its lines can be counted. Many quick values for one key
 * must end as the last of them, and values still pending when the writer is destroyed must be
 * written then. A refused value must be logged once, kept, and stored with a second log line once
 * the store works again.
 */
#include "platform/settings_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/diag_log.h"

namespace kelmar {
namespace {
namespace fs = std::filesystem;

// Long enough for any disk; the writer answers as soon as it has tried.
constexpr std::chrono::seconds kWriteLimit{10};

class SettingsWriterTest : public ::testing::Test {
protected:
    SettingsWriterTest() {
        // Clears what an earlier run with the same process id and test name left behind.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~SettingsWriterTest() override { fs::remove_all(dir_); }

    // Reads through a new store on the same file, so the value must be on disk; "(none)" marks a
    // missing key.
    std::string stored(const fs::path& file, const char* key) const {
        return SettingsStore(file).get("QuPanel", "SetG", key, "(none)");
    }
    // Counts recent log lines that contain text, so a test can check that a message appears
    // exactly once.
    int linesWith(const std::string& text) const {
        int lines = 0;
        for (const std::string& line : log_.recent()) lines += line.find(text) != std::string::npos ? 1 : 0;
        return lines;
    }

    fs::path dir_ = fs::temp_directory_path() /
                    ("kelmar-settings-writer-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Declared after dir_, so the log's path is built from a folder name already set.
    DiagLog log_{dir_ / "log"};
    ScopedDiagLog scoped_{log_};
};

TEST_F(SettingsWriterTest, TheLatestOfManyQuickValuesIsStoredAndNothingIsLostAtTheEnd) {
    SettingsStore store(dir_ / "settings.ini");
    {
        SettingsWriter writer(store);
        // 200 values for one key; only the last must reach the file.
        for (int n = 1; n <= 200; ++n) writer.submit("QuPanel", "SetG", "SpanEd", std::to_string(n), "zero offsets");
        writer.submit("QuPanel", "SetG", "Other", "kept", "other value");
        // True here means everything handed over so far was stored.
        ASSERT_TRUE(writer.waitUntilWritten(kWriteLimit));
        EXPECT_EQ(stored(store.file(), "SpanEd"), "200");
        EXPECT_EQ(stored(store.file(), "Other"), "kept");

        // Handed over just before the end, without waiting: the writer's end stores them.
        for (int n = 201; n <= 400; ++n) writer.submit("QuPanel", "SetG", "SpanEd", std::to_string(n), "zero offsets");
    }
    // The writer's destructor stored the values submitted just before it.
    EXPECT_EQ(stored(store.file(), "SpanEd"), "400");
    EXPECT_EQ(stored(store.file(), "Other"), "kept");
}

TEST_F(SettingsWriterTest, ARefusedValueIsLoggedOnceKeptAndStoredWhenTheStoreWorksAgain) {
    const fs::path blocker = dir_ / "not-a-folder";
    std::ofstream(blocker) << "x";
    SettingsStore store(blocker / "settings.ini");
    {
        // A retry interval of one hour means no retry happens on a timer before the writer ends.
        SettingsWriter writer(store, std::chrono::hours(1));  // no retry on a timer during the test
        for (int n = 1; n <= 3; ++n) {
            writer.submit("QuPanel", "SetG", "SpanEd", std::to_string(n), "zero offsets");
            // Each wait reports that the value could not be stored.
            EXPECT_FALSE(writer.waitUntilWritten(kWriteLimit));
        }
        // Three refusals give one log line.
        EXPECT_EQ(linesWith("zero offsets not stored in \"SpanEd\""), 1);

        // Replaces the blocking file with a folder, so the store can write again.
        fs::remove(blocker);
        fs::create_directory(blocker);
    }
    // Nothing new was handed over: the kept value is written as the writer ends.
    EXPECT_EQ(stored(store.file(), "SpanEd"), "3");
    // The recovery is logged once.
    EXPECT_EQ(linesWith("zero offsets stored in \"SpanEd\" again"), 1);
}

}  // namespace
}  // namespace kelmar
