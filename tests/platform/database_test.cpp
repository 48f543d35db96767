/*
 * Exercises the database layer over SQLite. It opens or creates a file with the tables and unique
 * key indexes a schema names, and does seek, add, update and remove by multi-column keys. It
 * covers typed column storage, lenient row readers, and Jet-style SQL (DELETE *, Val, Mid, Left,
 * Right, Len, Int) translated for SQLite. It also checks bound parameters, nested all-or-nothing
 * transactions, and requests that are refused and logged without changing the file. Each test gets
 * its own temporary folder with the diagnostic log inside, and DatabaseQueryTest seeds five rows
 * of packed set values before each of its tests.
 */
#include "platform/database.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "platform/diag_log.h"

namespace kelmar {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

// The production table keyed on (WkD, TN) and the slump table keyed on three columns.
DbSchema plantSchema() {
    // S keys on a text and a real column and SL on three columns, so key matching is tested across
    // mixed types and key lengths.
    return DbSchema{{
        TableDef{"S",
                 {{"WkD", ColumnType::Text},
                  {"TN", ColumnType::Real},
                  {"BN", ColumnType::Integer},
                  {"SN", ColumnType::Double},
                  {"Na", ColumnType::Text},
                  {"M3", ColumnType::Real},
                  {"SVal", ColumnType::Memo}},
                 {"WkD", "TN"}},
        TableDef{"SL",
                 {{"SN", ColumnType::Double}, {"HCo", ColumnType::Text}, {"SeQ", ColumnType::Integer},
                  {"P11", ColumnType::Real}},
                 {"SN", "HCo", "SeQ"}},
    }};
}

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the process id and the test, so separate runs and tests never
        // share a file. It is emptied first in case an earlier run left one.
        dir_ = fs::temp_directory_path() / ("kelmar-db-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        log_.setDirectory(dir_ / "log");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Opens or creates the same file on each call, so a second handle within a test sees what the
    // first one wrote.
    Database openDb() {
        auto db = Database::open(dir_ / "MzSvD03.Mdb", plantSchema());
        EXPECT_TRUE(db.ok()) << (db.ok() ? "" : db.error().message);
        return std::move(db).value();
    }

    fs::path dir_;
    DiagLog log_;
    ScopedDiagLog scoped_{log_};
};

TEST_F(DatabaseTest, CreatesMissingFileWithTablesUniquePrimaryIndexAndDurableSettings) {
    {
        Database db = openDb();
        auto objects = db.query("SELECT type, name FROM sqlite_master ORDER BY name");
        ASSERT_TRUE(objects.ok());
        std::vector<std::string> names;
        for (const DbRow& row : *objects) names.push_back(row.text("type") + ":" + row.text("name"));
        // Exactly two tables with one index each, the index named after its table with _Primary.
        EXPECT_THAT(names, UnorderedElementsAre("table:S", "index:S_Primary", "table:SL", "index:SL_Primary"));
        auto unique = db.query("SELECT \"unique\" AS u FROM pragma_index_list('S')");
        ASSERT_TRUE(unique.ok());
        ASSERT_EQ(unique->size(), 1u);
        // The key index is unique, which is what makes a duplicate add fail.
        EXPECT_EQ((*unique)[0].integer("u"), 1);
        EXPECT_EQ((*db.query("PRAGMA synchronous"))[0].integer("synchronous"), 2);  // FULL
        EXPECT_EQ((*db.query("PRAGMA journal_mode"))[0].text("journal_mode"), "delete");
        ASSERT_TRUE(db.add("S", {{"WkD", "20240305"}, {"TN", 1.0}}).ok());
    }
    // Reopening an existing file keeps its rows and creates nothing twice.
    Database db = openDb();
    // The row added before the first handle went out of scope is still there.
    auto rows = db.rows("S");
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(rows->size(), 1u);
}

TEST_F(DatabaseTest, SeekAddUpdateRemoveOnTwoColumnKey) {
    Database db = openDb();
    ASSERT_TRUE(db.add("S", {{"WkD", "20240305"}, {"TN", 1.0}, {"BN", 1LL}, {"Na", "25-210-15"}, {"M3", 3.0}}).ok());
    ASSERT_TRUE(db.add("S", {{"WkD", "20240305"}, {"TN", 2.0}, {"BN", 2LL}, {"Na", "25-240-12"}, {"M3", 6.0}}).ok());
    ASSERT_TRUE(db.add("S", {{"WkD", "20240306"}, {"TN", 1.0}, {"BN", 1LL}, {"Na", "다음날"}, {"M3", 1.5}}).ok());

    // TN is a real column: a whole-number key given as an integer or as text finds it as well.
    for (const DbValue& serial : {DbValue{2.0}, DbValue{2LL}, DbValue{std::string("2")}}) {
        auto found = db.seek("S", {"20240305", serial});
        ASSERT_TRUE(found.ok());
        ASSERT_TRUE(found->has_value());
        EXPECT_EQ((*found)->text("Na"), "25-240-12");
        EXPECT_EQ((*found)->integer("BN"), 2);
    }
    auto missing = db.seek("S", {"20240305", 3.0});
    ASSERT_TRUE(missing.ok());
    // A key with no row is not an error: seek succeeds with an empty optional.
    EXPECT_FALSE(missing->has_value());

    // Edit and update: only the named columns change.
    ASSERT_TRUE(db.update("S", {"20240305", 2.0}, {{"M3", 5.5}, {"Na", "수정"}}).ok());
    auto edited = db.seek("S", {"20240305", 2.0});
    ASSERT_TRUE(edited.ok() && edited->has_value());
    EXPECT_EQ((*edited)->text("Na"), "수정");
    EXPECT_DOUBLE_EQ((*edited)->real("M3"), 5.5);
    EXPECT_EQ((*edited)->integer("BN"), 2);
    // Updating a key that has no row is reported as a failure, not as zero rows changed.
    EXPECT_FALSE(db.update("S", {"20240305", 9.0}, {{"M3", 1.0}}).ok());

    ASSERT_TRUE(db.remove("S", {"20240305", 1.0}).ok());
    EXPECT_FALSE(db.seek("S", {"20240305", 1.0})->has_value());
    EXPECT_TRUE(db.seek("S", {"20240306", 1.0})->has_value());
    // The other day's TN 1 survived the first removal, and removing the same key again fails.
    EXPECT_FALSE(db.remove("S", {"20240305", 1.0}).ok());
    EXPECT_EQ(db.rows("S")->size(), 2u);
}

TEST_F(DatabaseTest, SeekOnThreeColumnKeyMatchesAllThree) {
    Database db = openDb();
    for (long long seq = 1; seq <= 3; ++seq) {
        for (const char* hco : {"A", "B"}) {
            // P11 encodes SeQ and HCo: SeQ 2 with HCo B gives 2 × 10 + 1 = 21, so all six rows
            // hold distinct values.
            ASSERT_TRUE(db.add("SL", {{"SN", 101.0}, {"HCo", hco}, {"SeQ", seq}, {"P11", seq * 10.0 + (hco[0] - 'A')}}).ok());
        }
    }
    auto found = db.seek("SL", {101.0, "B", 2LL});
    ASSERT_TRUE(found.ok() && found->has_value());
    EXPECT_DOUBLE_EQ((*found)->real("P11"), 21.0);
    // Changing any single key part misses, even when the other two match a row.
    EXPECT_FALSE(db.seek("SL", {101.0, "C", 2LL})->has_value());
    EXPECT_FALSE(db.seek("SL", {102.0, "B", 2LL})->has_value());
    ASSERT_TRUE(db.update("SL", {101.0, "A", 3LL}, {{"P11", 99.0}}).ok());
    EXPECT_DOUBLE_EQ((*db.seek("SL", {101.0, "A", 3LL}))->real("P11"), 99.0);
    // Only the HCo A row changed; the B row with the same SN and SeQ keeps 3 × 10 + 1 = 31.
    EXPECT_DOUBLE_EQ((*db.seek("SL", {101.0, "B", 3LL}))->real("P11"), 31.0);
}

TEST_F(DatabaseTest, DuplicateKeyAddFailsCleanlyAndIsLogged) {
    Database db = openDb();
    ASSERT_TRUE(db.add("S", {{"WkD", "20240305"}, {"TN", 1.0}, {"Na", "first"}}).ok());
    const Status duplicate = db.add("S", {{"WkD", "20240305"}, {"TN", 1.0}, {"Na", "second"}});
    ASSERT_FALSE(duplicate.ok());
    EXPECT_THAT(duplicate.error().message, HasSubstr("UNIQUE"));
    // The refusal is the log's last line, tagged [db] and naming the file.
    EXPECT_THAT(log_.recent().back(), HasSubstr("[db]"));
    EXPECT_THAT(log_.recent().back(), HasSubstr("MzSvD03.Mdb"));
    auto rows = db.rows("S");
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].text("Na"), "first");
    // The connection is still usable after the refusal.
    EXPECT_TRUE(db.add("S", {{"WkD", "20240305"}, {"TN", 2.0}, {"Na", "second"}}).ok());
}

TEST_F(DatabaseTest, RefusesMalformedRequestsWithoutChangingTheFile) {
    Database db = openDb();
    ASSERT_TRUE(db.add("S", {{"WkD", "20240305"}, {"TN", 1.0}}).ok());
    struct Case {
        const char* name;
        Status status;
    };
    // Every request runs here while the array is built, so all seven have reached the database
    // before the single-row check below.
    const Case cases[] = {
        {"one key value for a two-column key", db.update("S", {"20240305"}, {{"M3", 1.0}})},
        {"NULL key", db.add("S", {{"WkD", DbValue{}}, {"TN", 5.0}})},
        {"unknown column", db.add("S", {{"WkD", "20240305"}, {"TN", 6.0}, {"Nope", 1LL}})},
        {"text that is no number into a real column", db.update("S", {"20240305", 1.0}, {{"M3", "abc"}})},
        {"table outside the schema", db.add("Zz", {{"Co", 1LL}})},
        {"two statements in one text", db.execute("DELETE FROM S; DROP TABLE S")},
        {"parameter count", db.execute("DELETE FROM S WHERE SN = ?", {})},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.status.ok()) << c.name;
    auto rows = db.rows("S");
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 1u);
    // M3 is still NULL and the row count is still one, so neither the rejected update nor the
    // two-statement text changed anything.
    EXPECT_TRUE((*rows)[0].isNull("M3"));
}

TEST_F(DatabaseTest, TypedColumnsKeepPackedTextsAndConvertNumbers) {
    Database db = openDb();
    // A packed text of digits must stay text, with its zeros, in a long-text column.
    ASSERT_TRUE(db.add("S", {{"WkD", "20240305"}, {"TN", 1LL}, {"SVal", "0001200034"}, {"Na", 12.5}, {"BN", 2.5}}).ok());
    // typeof reports the storage class SQLite chose for each value, which the declared column
    // types must steer.
    auto rows = db.query("SELECT typeof(SVal) AS t, SVal, typeof(Na) AS n, Na, BN, typeof(TN) AS tn FROM S");
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 1u);
    const DbRow& row = (*rows)[0];
    EXPECT_EQ(row.text("t"), "text");
    EXPECT_EQ(row.text("sval"), "0001200034");  // column names match without regard to case
    EXPECT_EQ(row.text("n"), "text");
    // A real given to a text column is stored as its text.
    EXPECT_EQ(row.text("Na"), "12.5");
    EXPECT_EQ(row.integer("BN"), 3);  // halves away from zero
    EXPECT_EQ(row.text("tn"), "real");
}

TEST_F(DatabaseTest, LenientRowReaders) {
    const DbRow row{{"a", DbValue{5.0}}, {"b", DbValue{std::string(" 12.5kg")}}, {"c", DbValue{-2.5}},
                    {"d", DbValue{}},    {"e", DbValue{42LL}}};
    // A whole-number real reads as text without a decimal part.
    EXPECT_EQ(row.text("a"), "5");
    EXPECT_DOUBLE_EQ(row.real("b"), 12.5);
    // Text is read by its leading number after spaces, as Val does, giving 12.5. Integer reads
    // round half away from zero: 12.5 gives 13 and -2.5 gives -3.
    EXPECT_EQ(row.integer("b"), 13);
    EXPECT_EQ(row.integer("c"), -3);
    EXPECT_EQ(row.text("d"), "");
    EXPECT_EQ(row.real("d"), 0.0);
    EXPECT_TRUE(row.isNull("d"));
    // A missing column reads like NULL: empty text, zero, and isNull true.
    EXPECT_TRUE(row.isNull("missing"));
    // Column names match regardless of case.
    EXPECT_EQ(row.text("E"), "42");
    EXPECT_EQ(row.integer("missing"), 0);
}

// Rows of table S with the packed set values: field 2 (characters 6..10) is bin 2.
class DatabaseQueryTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        Database db = openDb();
        struct Row {
            const char* wkd;
            double tn;
            double sn;
            const char* sval;
        };
        // Characters 6..10 of SVal hold the field that is summed. The third row's field is no
        // number, and the last row's text ends after five characters.
        const Row rows[] = {
            {"20240305", 1, 7, "0100000250  10"}, {"20240305", 2, 8, "01000 12.5"},
            {"20240306", 1, 7, "01000abcde"},     {"20240306", 2, 7, "0100000100"},
            {"20240307", 1, 9, "01000"},
        };
        for (const Row& r : rows) {
            ASSERT_TRUE(db.add("S", {{"WkD", r.wkd}, {"TN", r.tn}, {"SN", r.sn}, {"SVal", r.sval}, {"M3", 2.0}}).ok());
        }
    }
};

TEST_F(DatabaseQueryTest, GroupedSumOverPackedTextFieldWithJetSpelling) {
    Database db = openDb();
    // Mid([SVal],6,5) takes characters 6 to 10 and Val reads their number. On the first day 00250
    // gives 250 and " 12.5" gives 12.5, so the sum is 262.5.
    auto sums = db.query("SELECT Sum(Val(Mid([SVal],6,5))) AS T, WkD FROM S GROUP BY WkD ORDER BY WkD");
    ASSERT_TRUE(sums.ok()) << sums.error().message;
    ASSERT_EQ(sums->size(), 3u);
    EXPECT_EQ((*sums)[0].text("WkD"), "20240305");
    EXPECT_DOUBLE_EQ((*sums)[0].real("T"), 250 + 12.5);
    EXPECT_DOUBLE_EQ((*sums)[1].real("T"), 0 + 100);  // a field that is no number reads as 0
    EXPECT_DOUBLE_EQ((*sums)[2].real("T"), 0);         // a text too short for the field
    // Mixed-case keywords and a bound parameter pass through as they are.
    auto totals = db.query("SELECT TN, M3, BN From S WHERE WkD = ? ORDER BY TN", {"20240306"});
    ASSERT_TRUE(totals.ok());
    ASSERT_EQ(totals->size(), 2u);
    EXPECT_DOUBLE_EQ(totals->back().real("TN"), 2.0);
}

TEST_F(DatabaseQueryTest, DeleteStarFromRemovesOnlyTheBoundMatches) {
    Database db = openDb();
    // Jet's DELETE * FROM is accepted. SN 7 is on three of the five rows, leaving SN 8 and 9.
    ASSERT_TRUE(db.execute("DELETE * FROM S WHERE SN = ?", {7.0}).ok());
    EXPECT_EQ(db.changes(), 3);
    auto left = db.query("SELECT SN FROM S ORDER BY SN");
    ASSERT_TRUE(left.ok());
    ASSERT_EQ(left->size(), 2u);
    EXPECT_DOUBLE_EQ((*left)[0].real("SN"), 8.0);
    EXPECT_DOUBLE_EQ((*left)[1].real("SN"), 9.0);
}

TEST_F(DatabaseQueryTest, ValuesAreBoundNeverPastedIntoTheStatement) {
    Database db = openDb();
    // The text holds a quote and a second statement. Bound as a value, it is stored and found
    // exactly as given.
    const std::string hostile = "x'); DELETE FROM S; --";
    ASSERT_TRUE(db.add("S", {{"WkD", hostile}, {"TN", 1.0}}).ok());
    auto found = db.query("SELECT WkD FROM S WHERE WkD = ?", {hostile});
    ASSERT_TRUE(found.ok());
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ((*found)[0].text("WkD"), hostile);
    // The five seeded rows plus this one remain, so no delete ran.
    EXPECT_EQ(db.rows("S")->size(), 6u);
}

TEST_F(DatabaseQueryTest, TransactionIsAllOrNothingAndNests) {
    Database db = openDb();
    const Status failed = db.transaction([](Database& tx) -> Status {
        if (auto s = tx.execute("DELETE * FROM S"); !s) return s;
        if (auto s = tx.add("S", {{"WkD", "20240308"}, {"TN", 1.0}}); !s) return s;
        return makeError("operator cancelled");
    });
    EXPECT_FALSE(failed.ok());
    // The error returned by the body rolls back both its delete of every row and its add.
    EXPECT_EQ(db.rows("S")->size(), 5u);

    // An exception from the body also rolls back, and it reaches the caller as it was thrown.
    EXPECT_THROW(db.transaction([](Database& tx) -> Status {
        (void)tx.execute("DELETE * FROM S");
        throw std::runtime_error("bug in the caller");
    }),
                 std::runtime_error);
    EXPECT_EQ(db.rows("S")->size(), 5u);

    // An inner failure undoes only the inner part.
    const Status outer = db.transaction([](Database& tx) -> Status {
        if (auto s = tx.add("S", {{"WkD", "20240308"}, {"TN", 1.0}}); !s) return s;
        // The inner failure undoes only its add of TN 2. The outer transaction commits its TN 1
        // because it returns success.
        const Status inner = tx.transaction([](Database& in) -> Status {
            (void)in.add("S", {{"WkD", "20240308"}, {"TN", 2.0}});
            return makeError("inner");
        });
        return inner.ok() ? makeError("inner should fail") : Status{};
    });
    EXPECT_TRUE(outer.ok());
    EXPECT_TRUE(db.seek("S", {"20240308", 1.0})->has_value());
    EXPECT_FALSE(db.seek("S", {"20240308", 2.0})->has_value());
}

TEST_F(DatabaseTest, TextFunctionsKeepTheirOldMeaning) {
    Database db = openDb();
    struct Case {
        const char* expression;
        DbValue expected;
    };
    // Mid, Left, Right and Len count characters, not bytes, so each Hangul syllable counts one.
    // Int rounds down, so -2.5 gives -3.
    const Case cases[] = {
        {"Val('  12.5kg')", 12.5},
        {"Val('abc')", 0.0},
        {"Val('-3')", -3.0},
        {"Val(7)", 7.0},
        {"Mid('0123456789', 6, 5)", std::string("56789")},
        {"Mid('0123456789', 8)", std::string("789")},
        {"Mid('abc', 5, 2)", std::string("")},
        {"Mid('abc', 2, 10)", std::string("bc")},
        {"Mid('가나다라', 2, 2)", std::string("나다")},
        {"Left('가나다', 2)", std::string("가나")},
        {"Left('ab', 5)", std::string("ab")},
        {"Right('가나다', 1)", std::string("다")},
        {"Right('abc', 0)", std::string("")},
        {"Len('가나 다')", 4LL},
        {"Int(2.7)", 2.0},
        {"Int(-2.5)", -3.0},
        {"Mid(NULL, 1, 1)", DbValue{}},
        {"Val(NULL)", DbValue{}},
    };
    // Results are compared as DbValue, so the type counts too: Val and Int give reals, Len an
    // integer, and Mid, Left and Right text. A NULL argument gives NULL.
    for (const Case& c : cases) {
        auto result = db.query(std::string("SELECT ") + c.expression + " AS v");
        ASSERT_TRUE(result.ok()) << c.expression << ": " << result.error().message;
        EXPECT_EQ((*result)[0].cols.at("v"), c.expected) << c.expression;
    }
    // A start below 1 or a negative length makes the query fail rather than return an empty
    // result.
    for (const char* bad : {"Mid('abc', 0)", "Mid('abc', 1, -1)", "Left('abc', -1)"}) {
        EXPECT_FALSE(db.query(std::string("SELECT ") + bad).ok()) << bad;
    }
}

TEST(TranslateJetSql, RewritesOnlyStatementText) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Only a whole-word DELETE * FROM in statement text loses its star; inside a string, a
    // bracketed name, a comment or longer words it stays. Left and Right followed by a parenthesis
    // are quoted as function names, while LEFT JOIN and a bracketed [Left] are left alone.
    const Case cases[] = {
        {"DELETE * FROM S WHERE SN = ?", "DELETE FROM S WHERE SN = ?"},
        {"delete  *\n from [S]", "delete from [S]"},
        {"DELETE FROM S", "DELETE FROM S"},
        {"SELECT 'DELETE * FROM S' AS t", "SELECT 'DELETE * FROM S' AS t"},
        {"SELECT [DELETE * FROM] FROM S", "SELECT [DELETE * FROM] FROM S"},
        {"SELECT * FROM S -- DELETE * FROM S", "SELECT * FROM S -- DELETE * FROM S"},
        {"SELECT undelete * from_x", "SELECT undelete * from_x"},
        {"SELECT Left(Na, 2), RIGHT (Na,1) FROM S LEFT JOIN B", "SELECT \"Left\"(Na, 2), \"RIGHT\" (Na,1) FROM S LEFT JOIN B"},
        {"SELECT [Left](x)", "SELECT [Left](x)"},
    };
    for (const Case& c : cases) EXPECT_EQ(translateJetSql(c.in), c.out) << c.in;
}

TEST_F(DatabaseTest, UnreachableFileIsAnErrorButNeverRepaired) {
    // The folder does not exist, so open fails and the log names the path.
    auto db = Database::open(dir_ / "no-such-folder" / "MzFull.Mdb", plantSchema());
    ASSERT_FALSE(db.ok());
    EXPECT_THAT(log_.recent().back(), HasSubstr("no-such-folder"));
    // Open neither creates the missing folder nor repairs anything there.
    EXPECT_FALSE(fs::exists(dir_ / "no-such-folder"));
}

TEST_F(DatabaseTest, MovedFromHandleFailsInsteadOfCrashing) {
    Database db = openDb();
    Database other = std::move(db);
    // After the move only the new handle holds the connection; the old one refuses the add instead
    // of crashing.
    EXPECT_FALSE(db.add("S", {{"WkD", "20240305"}, {"TN", 1.0}}).ok());  // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(other.add("S", {{"WkD", "20240305"}, {"TN", 1.0}}).ok());
}

}  // namespace
}  // namespace kelmar
