// Files of every kind the program keeps, found empty or cut short: each database is set
// aside unchanged and rebuilt, and the operator is told through a notice; the
// write-ahead file loses only its torn end.
#include <gtest/gtest.h>

#include <fstream>

#include "calibration/calibration_store.h"
#include "config/dosing_store.h"
#include "platform/mzslpm_schema.h"
#include "designs/design_store.h"
#include "platform/notices.h"
#include "records/production_store.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

namespace fs = std::filesystem;

// A database holding many rows of its first table, so that cutting it loses pages.
void fill(const fs::path& path, const DbSchema& schema) {
    auto db = Database::open(path, schema);
    ASSERT_TRUE(db) << path;
    const TableDef& table = schema.tables.front();
    ASSERT_TRUE(db->transaction([&](Database& d) -> Status {
        for (int i = 1; i <= 400; ++i) {
            DbRow row;
            for (const ColumnDef& column : table.columns) {
                switch (column.type) {
                    case ColumnType::Integer: row.set(column.name, static_cast<long long>(i)); break;
                    case ColumnType::Real:
                    case ColumnType::Double: row.set(column.name, static_cast<double>(i)); break;
                    case ColumnType::Text:
                    case ColumnType::Memo: row.set(column.name, std::string(40, 'x') + std::to_string(i)); break;
                }
            }
            if (Status added = d.add(table.name, row); !added) return added;
        }
        return {};
    }));
}

TEST(DamagedFiles, AnEmptyOrCutDatabaseOfEveryKindIsSetAsideRebuiltAndReported) {
    const struct {
        const char* file;
        const DbSchema& schema;
    } kinds[] = {{"Year2026/MzSvD12.Mdb", productionSchema()},
                 {"MzSLpM.Mdb", settingsDbSchema()},
                 {"MzFull.Mdb", calibrationSchema()},
                 {"MzScBn.Mdb", dosingDbSchema()},
                 {"MzBhp.Mdb", designSchema()}};
    const struct {
        const char* name;
        double keep;  // the part of the file that is left
    } cuts[] = {{"zero length", 0.0}, {"cut in half", 0.5}, {"cut to the header", 0.02}};
    for (const auto& kind : kinds) {
        for (const auto& cut : cuts) {
            test::ScratchDataFolder folder;
            const fs::path path = folder / kind.file;
            fs::create_directories(path.parent_path());
            fill(path, kind.schema);
            const auto size = fs::file_size(path);
            fs::resize_file(path, static_cast<std::uintmax_t>(static_cast<double>(size) * cut.keep));
            (void)takeNotices();

            // The open that meets the damage fails; the file is then repaired for the next.
            auto first = Database::open(path, kind.schema);
            EXPECT_FALSE(first) << kind.file << ", " << cut.name;
            first = Result<Database>(makeError("closed"));
            auto second = Database::open(path, kind.schema);
            ASSERT_TRUE(second) << kind.file << ", " << cut.name;
            EXPECT_TRUE(second->rows(kind.schema.tables.front().name)) << kind.file << ", " << cut.name;

            bool setAside = false;
            for (const auto& entry : fs::directory_iterator(path.parent_path())) {
                setAside |= entry.path().filename().string().find(".damaged-") != std::string::npos;
            }
            EXPECT_TRUE(setAside) << kind.file << ", " << cut.name;
            const std::vector<Notice> notices = takeNotices();
            ASSERT_EQ(notices.size(), 1u) << kind.file << ", " << cut.name;
            EXPECT_EQ(notices[0], (Notice{NoticeKind::DatabaseRepaired, path.string()}));
        }
    }
}

}  // namespace
}  // namespace kelmar
