#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include "platform/database.h"
#include "platform/diag_log.h"

namespace kelmar {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr int kRows = 300;

DbSchema productionSchema() {
    return DbSchema{{TableDef{"S",
                              {{"WkD", ColumnType::Text},
                               {"TN", ColumnType::Real},
                               {"Na", ColumnType::Text},
                               {"SVal", ColumnType::Memo}},
                              {"WkD", "TN"}}}};
}

std::string marker(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "ROW-%04d|", n);
    return text;
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Damage written by anyone else moves the file's modification time on. A write within the
// same clock tick as our own close might not, so the time is moved on explicitly.
void writeBytes(const fs::path& path, const std::string& bytes) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(1));
}

class DatabaseRepairTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kelmar-repair-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        log_.setDirectory(dir_ / "log");
        file_ = dir_ / "MzSvD03.Mdb";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // kRows rows of about 200 bytes each: a few dozen pages, each row's text carrying its number.
    void makeDatabase() {
        auto db = Database::open(file_, productionSchema());
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db->transaction([](Database& tx) -> Status {
                          for (int n = 1; n <= kRows; ++n) {
                              std::string packed = marker(n);
                              packed.resize(175, '0');
                              if (auto s = tx.add("S", {{"WkD", "20240305"}, {"TN", double(n)}, {"Na", marker(n)},
                                                        {"SVal", packed}});
                                  !s)
                                  return s;
                          }
                          return {};
                      }).ok());
    }

    std::vector<fs::path> damagedCopies() const {
        std::vector<fs::path> copies;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("MzSvD03.Mdb.damaged-", 0) == 0 && name.find("journal") == std::string::npos)
                copies.push_back(entry.path());
        }
        return copies;
    }

    // The row numbers of the repaired file whose rows are exactly as written; the others are
    // counted in inexactRows_.
    std::set<int> salvagedRows() {
        auto db = Database::open(file_, productionSchema());
        EXPECT_TRUE(db.ok()) << (db.ok() ? "" : db.error().message);
        if (!db.ok()) return {};
        auto rows = db->rows("S");
        EXPECT_TRUE(rows.ok());
        std::set<int> numbers;
        for (const DbRow& row : *rows) {
            const int n = static_cast<int>(row.integer("TN"));
            std::string packed = marker(n);
            packed.resize(175, '0');
            if (row.text("Na") == marker(n) && row.text("SVal") == packed && row.text("WkD") == "20240305") {
                numbers.insert(n);
            } else {
                ++inexactRows_;
            }
        }
        return numbers;
    }

    // Opening the damaged file fails once, leaves a byte-identical copy, and the next
    // operation finds a working file with the schema (its "Primary" index included).
    void expectRepairedOnOpen(const std::string& damagedBytes) {
        auto first = Database::open(file_, productionSchema());
        ASSERT_FALSE(first.ok());
        const auto copies = damagedCopies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_TRUE(readBytes(copies[0]) == damagedBytes) << "the damaged copy must be byte-identical";
        bool logged = false;
        for (const std::string& line : log_.recent()) logged = logged || line.find("copied aside") != std::string::npos;
        EXPECT_TRUE(logged);

        auto next = Database::open(file_, productionSchema());
        ASSERT_TRUE(next.ok()) << next.error().message;
        EXPECT_TRUE(next->add("S", {{"WkD", "20240401"}, {"TN", 1.0}}).ok());
        EXPECT_FALSE(next->add("S", {{"WkD", "20240401"}, {"TN", 1.0}}).ok());
        EXPECT_TRUE(next->remove("S", {"20240401", 1.0}).ok());
    }

    fs::path dir_;
    fs::path file_;
    int inexactRows_ = 0;
    DiagLog log_;
    ScopedDiagLog scoped_{log_};
};

// Scribbles over the header of the table page holding row 150 and returns the rows that
// remain readable (all but those of that page).
std::set<int> damagePageOfRow150(std::string& bytes) {
    const size_t pageSize = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    const size_t hit = bytes.find(marker(150));
    EXPECT_NE(hit, std::string::npos);
    const size_t page = hit / pageSize;
    std::set<int> readable;
    for (int n = 1; n <= kRows; ++n) {
        bool onPage = false;
        for (size_t at = bytes.find(marker(n)); at != std::string::npos; at = bytes.find(marker(n), at + 1)) {
            onPage = onPage || at / pageSize == page;
        }
        if (!onPage) readable.insert(n);
    }
    EXPECT_GT(readable.size(), static_cast<size_t>(kRows - 40));
    for (size_t i = 0; i < 64; ++i) bytes[page * pageSize + i] = static_cast<char>(0xA5 ^ i);
    return readable;
}

TEST_F(DatabaseRepairTest, DamagedMiddlePageLosesOnlyItsOwnRows) {
    makeDatabase();
    std::string bytes = readBytes(file_);
    const std::set<int> readable = damagePageOfRow150(bytes);
    ASSERT_LT(readable.size(), static_cast<size_t>(kRows));
    writeBytes(file_, bytes);

    expectRepairedOnOpen(bytes);
    // Rows behind the damaged page are found again, not only those before it.
    EXPECT_EQ(salvagedRows(), readable);
    EXPECT_EQ(inexactRows_, 0);
}

TEST_F(DatabaseRepairTest, DamageMetByAStatementIsRepairedOnTheNextOpen) {
    makeDatabase();
    const auto stamp = fs::last_write_time(file_);
    std::string bytes = readBytes(file_);
    const std::set<int> readable = damagePageOfRow150(bytes);
    {
        std::ofstream out(file_, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Damage that leaves size and time alone (a failing disk) passes the cheap open of a file
    // this process closed itself...
    fs::last_write_time(file_, stamp);
    {
        auto db = Database::open(file_, productionSchema());
        ASSERT_TRUE(db.ok());
        EXPECT_FALSE(db->rows("S").ok());
    }
    // ...but once a statement met it, the next open checks, sets the file aside and repairs it.
    expectRepairedOnOpen(bytes);
    EXPECT_EQ(salvagedRows(), readable);
}

TEST_F(DatabaseRepairTest, FileCutInHalfKeepsTheRowsItStillHolds) {
    makeDatabase();
    std::string bytes = readBytes(file_);
    bytes.resize(bytes.size() / 2);
    writeBytes(file_, bytes);

    expectRepairedOnOpen(bytes);
    const std::set<int> rows = salvagedRows();
    EXPECT_GT(rows.size(), static_cast<size_t>(kRows / 4));
    EXPECT_LT(rows.size(), static_cast<size_t>(kRows));
    // The page torn by the cut reads back as zeros past it: a row there can come back with
    // part of its text missing. Salvage keeps what it reads; no other row may differ.
    EXPECT_LE(inexactRows_, 1);
}

TEST_F(DatabaseRepairTest, FileThatIsNoDatabaseIsReplacedByAnEmptyOne) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> damage;
    };
    const Case cases[] = {
        {"garbage", [](const std::string&) {
             std::mt19937 random(7);
             std::string garbage(8192, '\0');
             for (char& c : garbage) c = static_cast<char>(random());
             return garbage;
         }},
        {"header overwritten", [](const std::string& good) { return std::string(16, 'x') + good.substr(16); }},
        {"truncated header", [](const std::string& good) { return good.substr(0, 60); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        makeDatabase();
        const std::string damaged = c.damage(readBytes(file_));
        writeBytes(file_, damaged);
        fs::permissions(file_, fs::perms(0640));
        expectRepairedOnOpen(damaged);
        EXPECT_TRUE(salvagedRows().empty());
        // The rebuilt file is readable by whoever could read the damaged one.
        EXPECT_EQ(fs::status(file_).permissions(), fs::perms(0640));
    }
}

TEST_F(DatabaseRepairTest, TablesTheCallerDidNotNameAreSalvagedWithTheirOwnLayout) {
    makeDatabase();
    {
        DbSchema ammeters{{TableDef{"Am", {{"Co", ColumnType::Integer}, {"Na", ColumnType::Text}}, {"Co"}}}};
        auto db = Database::open(file_, ammeters);
        ASSERT_TRUE(db.ok());
        for (long long co = 1; co <= 3; ++co) ASSERT_TRUE(db->add("Am", {{"Co", co}, {"Na", "채널"}}).ok());
    }
    ASSERT_TRUE(repairDatabase(file_, productionSchema()).ok());
    EXPECT_EQ(salvagedRows().size(), static_cast<size_t>(kRows));
    DbSchema ammeters{{TableDef{"Am", {{"Co", ColumnType::Integer}, {"Na", ColumnType::Text}}, {"Co"}}}};
    auto db = Database::open(file_, ammeters);
    ASSERT_TRUE(db.ok());
    auto rows = db->rows("Am");
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[2].text("Na"), "채널");
    EXPECT_FALSE(db->add("Am", {{"Co", 2LL}}).ok());  // its unique index came along
}

TEST_F(DatabaseRepairTest, EarlierCopiesAndStaleJournalsAreNeverOverwrittenOrDropped) {
    makeDatabase();
    const std::string original = readBytes(file_);
    fs::path journal = file_;
    journal += "-journal";
    writeBytes(journal, "stale journal of the damaged file");

    ASSERT_TRUE(repairDatabase(file_, productionSchema()).ok());
    ASSERT_TRUE(repairDatabase(file_, productionSchema()).ok());

    const auto copies = damagedCopies();
    ASSERT_EQ(copies.size(), 2u);
    int originals = 0;
    for (const fs::path& copy : copies) originals += readBytes(copy) == original ? 1 : 0;
    EXPECT_EQ(originals, 1);
    EXPECT_FALSE(fs::exists(journal));
    int journals = 0;
    for (const fs::path& copy : copies) {
        fs::path moved = copy;
        moved += "-journal";
        if (fs::exists(moved)) {
            ++journals;
            EXPECT_EQ(readBytes(moved), "stale journal of the damaged file");
        }
    }
    EXPECT_EQ(journals, 1);
    EXPECT_EQ(salvagedRows().size(), static_cast<size_t>(kRows));
    // No temporary file is left behind.
    for (const auto& entry : fs::directory_iterator(dir_)) {
        EXPECT_THAT(entry.path().filename().string(), ::testing::Not(HasSubstr(".repair-")));
    }
}

TEST_F(DatabaseRepairTest, MissingFileIsNotRepaired) {
    EXPECT_FALSE(repairDatabase(file_, productionSchema()).ok());
    EXPECT_TRUE(damagedCopies().empty());
    EXPECT_FALSE(fs::exists(file_));
}

}  // namespace
}  // namespace kelmar
