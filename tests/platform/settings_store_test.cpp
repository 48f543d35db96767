/*
 * Tests SettingsStore, which keeps values by app, section and key in a file of bracketed headings
 * and key=value lines, in a fresh temporary folder for each test. Reads with no file return the
 * given default and create nothing. The first set creates the file with owner-only permissions and
 * leaves no temporary behind, and later rewrites keep whatever mode the file has. Values with
 * blanks, separators, line breaks, control bytes and non-UTF-8 bytes must come back unchanged, and
 * names match without regard to case. Damaged lines read as defaults, and the damaged file is
 * copied aside before its first rewrite. A ScopedDiagLog sends the process log to the fixture, so
 * tests can check its messages.
 */
#include "platform/settings_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "platform/diag_log.h"

namespace kelmar {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Reads the whole file as raw bytes, so exact contents, null bytes included, can be compared.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep each test in its own folder.
        dir_ = fs::temp_directory_path() / ("kelmar-settings-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        // The base folder exists but config/kelmar below it does not, so the store must create
        // that path on its first write.
        fs::create_directories(dir_);
        // Log files go in a subfolder apart from the settings folder that filesBeside lists.
        log_.setDirectory(dir_ / "log");
        file_ = dir_ / "config" / "kelmar" / "settings.ini";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Sorted names in the settings file's folder, used to catch a stray temporary or an extra
    // copy.
    std::vector<std::string> filesBeside() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(file_.parent_path())) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    fs::path file_;
    DiagLog log_;
    // Declared after log_, so by the member order of the language it is built after the log and
    // destroyed before it.
    ScopedDiagLog scoped_{log_};
};

TEST_F(SettingsStoreTest, MissingFileReadsDefaultsAndFirstSetCreatesItPrivately) {
    SettingsStore store(file_);
    // A missing key yields the default passed in; with no default, the empty string, as the next
    // line shows.
    EXPECT_EQ(store.get("QuPanel", "SetG", "BunPass", "6392"), "6392");
    EXPECT_EQ(store.get("QuPanel", "SetG", "PrLine"), "");
    EXPECT_FALSE(fs::exists(file_));  // reading never creates anything

    ASSERT_TRUE(store.set("QuPanel", "SetG", "SetupDate", "2024-03-05").ok());
    // A second store on the same file sees the value, so set wrote it to disk.
    EXPECT_EQ(SettingsStore(file_).get("QuPanel", "SetG", "SetupDate", "x"), "2024-03-05");
    EXPECT_EQ(store.get("QuPanel", "SetG", "BunPass", "6392"), "6392");
    // A key of the same name in another section stays separate.
    EXPECT_EQ(store.get("QuPanel", "Other", "SetupDate", "none"), "none");
    struct stat info {};
    ASSERT_EQ(::stat(file_.c_str(), &info), 0);
    // 0600 means read and write for the owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_THAT(filesBeside(), ::testing::ElementsAre("settings.ini"));  // no temporary left behind
}

TEST_F(SettingsStoreTest, ARewriteKeepsThePermissionsTheFileHad) {
    SettingsStore store(file_);
    ASSERT_TRUE(store.set("QuPanel", "SetG", "SetupDate", "2024-03-05"));
    // Widens the mode by hand, so the next set must keep 0640 and not put back 0600.
    ASSERT_EQ(::chmod(file_.c_str(), 0640), 0);
    ASSERT_TRUE(store.set("QuPanel", "SetG", "PrLine", "12"));
    struct stat info {};
    ASSERT_EQ(::stat(file_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(SettingsStore(file_).get("QuPanel", "SetG", "PrLine"), "12");
}

TEST_F(SettingsStoreTest, AwkwardNamesAndValuesRoundTrip) {
    struct Case {
        const char* app;
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"QuPanel", "SetG", "StgMeS1", "점심 시간입니다"},
        {"QuPanel", "SetG", "SpanEd", "     0   1.5     0"},  // leading blanks are part of the value
        {"QuPanel", "SetG", "Trailing", "value   "},
        {"QuPanel", "SetG", "Empty", ""},
        {"QuPanel", "SetG", "Equals", "a=b==c"},
        {"QuPanel", "SetG", "Lines", "line 1\nline 2\r\n"},
        {"QuPanel", "SetG", "Backslash", "D:\\ZiRever\\x41\\n"},
        {"QuPanel", "SetG", "Control", "a\x01\x7F" "b"},
        {"QuPanel", "SetG", "CodePage949", "\xB0\xA1 \xB3\xAA"},  // bytes that are not UTF-8
        {"QuPanel", "SetG", "Looks like a heading", "[Other/Section]"},
        {"QuPanel", "SetG", "#not a comment", "; nor this"},
        {"QuPanel", "SetG", "k=ey", "v"},
        {"Qu/Panel]", "Se[t]G/", "[key", "v2"},
    };
    SettingsStore store(file_);
    // Every set rewrites the file, so each case passes through a full write.
    for (const Case& c : cases) ASSERT_TRUE(store.set(c.app, c.section, c.key, c.value).ok()) << c.key;
    // A new store reads from disk, so every value must survive the file's encoding.
    SettingsStore reread(file_);
    for (const Case& c : cases) EXPECT_EQ(reread.get(c.app, c.section, c.key, "default"), c.value) << c.key;
    // Every value stays on one line of its own.
    const std::string text = readBytes(file_);
    // Thirteen values give sixteen newlines; a value whose line break was written raw would add
    // more.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(std::size(cases)) + 3);
}

TEST_F(SettingsStoreTest, NamesMatchWithoutRegardToCaseAndRemoveForgets) {
    SettingsStore store(file_);
    ASSERT_TRUE(store.set("QuPanel", "SetG", "ChehaOnOff", "1").ok());
    // The same names in another case overwrite the entry made just before.
    ASSERT_TRUE(store.set("qupanel", "SETG", "CHEHAONOFF", "0").ok());
    ASSERT_TRUE(store.set("QuPanel", "SetG", "PrLine", "12").ok());
    EXPECT_EQ(store.get("QUPANEL", "setg", "chehaonoff"), "0");
    EXPECT_THAT(readBytes(file_), ::testing::Not(HasSubstr("CHEHAONOFF")));  // one entry, first spelling kept

    // Removal also matches without regard to case.
    ASSERT_TRUE(store.remove("QuPanel", "SetG", "chehaonoff").ok());
    EXPECT_EQ(store.get("QuPanel", "SetG", "ChehaOnOff", "gone"), "gone");
    EXPECT_EQ(store.get("QuPanel", "SetG", "PrLine"), "12");
    // Removing a key that was never there still succeeds.
    EXPECT_TRUE(store.remove("QuPanel", "SetG", "NeverThere").ok());
}

TEST_F(SettingsStoreTest, DamagedFileReadsDefaultsWhereUnreadableAndIsCopiedAsideBeforeRewrite) {
    fs::create_directories(file_.parent_path());
    // One good line followed by a line without '=', the escapes \q and \x4, an embedded null byte
    // and an unclosed heading, so each kind of damage is checked.
    const std::string damaged = std::string("[QuPanel/SetG]\nPrLine=7\n\xFF\xFE garbage without equals\n") +
                                "Bad=\\q\\x4\n" + std::string("Nul=a\0b\n", 8) + "[broken\\]\nUnder=broken\n";
    {
        // Binary mode keeps the bytes exactly as given.
        std::ofstream out(file_, std::ios::binary);
        out << damaged;
    }
    SettingsStore store(file_);
    // The readable line before the damage still reads.
    EXPECT_EQ(store.get("QuPanel", "SetG", "PrLine", "0"), "7");
    EXPECT_EQ(store.get("QuPanel", "SetG", "Bad", "default"), "default");
    EXPECT_EQ(store.get("QuPanel", "SetG", "Nul", "default"), "default");
    // A key under the broken heading is not taken into the section before it.
    EXPECT_EQ(store.get("QuPanel", "SetG", "Under", "default"), "default");
    // Reading logs that part of the file could not be read.
    EXPECT_THAT(log_.recent().back(), HasSubstr("unreadable"));

    // The first write after a damaged read sets the original aside before it rewrites the file.
    ASSERT_TRUE(store.set("QuPanel", "SetG", "BunPass", "6392").ok());
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(file_.parent_path())) {
        // rfind at position 0 tests only the prefix, so the suffix after damaged- can be anything.
        if (entry.path().filename().string().rfind("settings.ini.damaged-", 0) == 0) copies.push_back(entry.path());
    }
    ASSERT_EQ(copies.size(), 1u);
    // The copy holds the damaged bytes unchanged.
    EXPECT_TRUE(readBytes(copies[0]) == damaged);
    EXPECT_EQ(store.get("QuPanel", "SetG", "PrLine"), "7");
    EXPECT_EQ(store.get("QuPanel", "SetG", "BunPass"), "6392");

    // The rewritten file is clean: the next write sets nothing more aside.
    ASSERT_TRUE(store.set("QuPanel", "SetG", "PrLine", "8").ok());
    // settings.ini and the one damaged copy; the second set made no further copy.
    EXPECT_EQ(filesBeside().size(), 2u);
}

TEST_F(SettingsStoreTest, UnwritablePlaceFailsWithoutThrowingAndKeepsDefaults) {
    const fs::path blocker = dir_ / "not-a-folder";
    std::ofstream(blocker) << "a file where the folder should be";
    // The file's folder would have to lie under a plain file, so it cannot be created.
    SettingsStore store(blocker / "settings.ini");
    const Status status = store.set("QuPanel", "SetG", "PrLine", "1");
    EXPECT_FALSE(status.ok());
    // The refused value does not read back as if it had been stored.
    EXPECT_EQ(store.get("QuPanel", "SetG", "PrLine", "0"), "0");
    // The failure is reported in the log.
    EXPECT_THAT(log_.recent().back(), HasSubstr("settings"));
}

TEST_F(SettingsStoreTest, ChangesFromTwoThreadsAndTwoStoresOfOneFileLoseNothing) {
    // Each change reads the file and writes it back: made at the same time, one would
    // write back what it read before the other's change, and that change would be lost.
    constexpr int kChanges = 40;
    // Each call makes its own store on the same file, so two stores in two threads change it at
    // once.
    auto change = [this](const std::string& prefix) {
        SettingsStore store(file_);
        for (int n = 1; n <= kChanges; ++n) EXPECT_TRUE(store.set("QuPanel", "SetG", prefix + std::to_string(n), "1"));
    };
    // Runs beside the main thread's changes, using a different key prefix.
    std::thread other(change, "Writer");
    change("Plant");
    other.join();
    // A fresh store reads the final file; all 80 keys must be present.
    const SettingsStore store(file_);
    for (int n = 1; n <= kChanges; ++n) {
        EXPECT_EQ(store.get("QuPanel", "SetG", "Writer" + std::to_string(n)), "1") << n;
        EXPECT_EQ(store.get("QuPanel", "SetG", "Plant" + std::to_string(n)), "1") << n;
    }
}

TEST(SettingsStorePath, FollowsXdgConfigHomeElseHome) {
    // Captures the current value, or nullopt when the variable is unset, for restoring at the end.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto xdg = saved("XDG_CONFIG_HOME");
    const auto home = saved("HOME");
    ::setenv("XDG_CONFIG_HOME", "/srv/cfg", 1);
    ::setenv("HOME", "/home/operator", 1);
    // An absolute XDG_CONFIG_HOME is used, with kelmar/settings.ini appended.
    EXPECT_EQ(SettingsStore::defaultPath(), fs::path("/srv/cfg/kelmar/settings.ini"));
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    // A relative XDG_CONFIG_HOME is ignored and HOME/.config is used instead.
    EXPECT_EQ(SettingsStore::defaultPath(), fs::path("/home/operator/.config/kelmar/settings.ini"));
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsStore::defaultPath(), fs::path("/home/operator/.config/kelmar/settings.ini"));
    // Sets back or unsets each variable as it was, so later tests see the original environment.
    xdg ? ::setenv("XDG_CONFIG_HOME", xdg->c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
    home ? ::setenv("HOME", home->c_str(), 1) : ::unsetenv("HOME");
}

}  // namespace
}  // namespace kelmar
