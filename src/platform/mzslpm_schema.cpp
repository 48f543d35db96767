/*
 * Builds the settings database layout once, as a function-local static, and finds where that file
 * lives in a plant's data folder; each open of the file takes both from here.
 */
#include "platform/mzslpm_schema.h"

#include "core/data_folder.h"

namespace kelmar {

const DbSchema& settingsDbSchema() {
    // Built on the first call and shared after that. SL rows are keyed by SN, HCo and SeQ
    // together, while S and Am are keyed by Co alone.
    static const DbSchema schema{{
        TableDef{kSettingsTable, {{"Co", ColumnType::Integer}, {"Na", ColumnType::Memo}}, {"Co"}},
        TableDef{kAmmeterTable, {{"Co", ColumnType::Integer}, {"Na", ColumnType::Text}}, {"Co"}},
        TableDef{kSlumpTable,
                 {{"SN", ColumnType::Double},
                  {"HCo", ColumnType::Text},
                  {"SeQ", ColumnType::Integer},
                  {"Tp", ColumnType::Text},
                  {"P11", ColumnType::Text},
                  {"P12", ColumnType::Text},
                  {"P21", ColumnType::Text},
                  {"P22", ColumnType::Text},
                  {"P31", ColumnType::Text},
                  {"P32", ColumnType::Text},
                  {"ST1", ColumnType::Text}},
                 {"SN", "HCo", "SeQ"}},
    }};
    return schema;
}

std::filesystem::path settingsDbPath(const Plant& plant) { return dataFile(plant, kSettingsDbName); }

}  // namespace kelmar
