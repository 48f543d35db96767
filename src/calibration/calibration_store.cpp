/*
 * Reads and writes the scale table Sc and bin table Bn of the calibration database against
 * plant.scales and plant.bins. Each entry point opens the database through openCalibration and
 * runs its work in one transaction, and each failure becomes an error tagged "calibration" with
 * the row number. The loaders read existing rows into the plant and create missing rows from the
 * in-memory records, stamped now with Dam1 "init"; saveScaleCalibration writes only Span and ZeroG
 * with the person in charge. calibrationSchema fixes the column names and types that every read
 * and write here relies on.
 */
#include "calibration/calibration_store.h"

#include <charconv>
#include <string>

#include "core/format.h"
#include "platform/diag_log.h"

namespace kelmar {
namespace fs = std::filesystem;

namespace {

constexpr const char* kScaleTable = "Sc";
constexpr const char* kBinTable = "Bn";
constexpr const char* kStampPattern = "yyyymmddhhmmss";

// All failures in this file are wrapped with the "calibration" tag through loggedError.
Error logged(std::string message) { return loggedError("calibration", std::move(message)); }

// Columns this file never reads: the text reserves get a single space and the integer reserves 0,
// so a new row has a value in every column.
DbRow blankReserve() {
    DbRow row;
    for (const char* name : {"ST1", "ST2", "ST3"}) row.set(name, " ");
    for (const char* name : {"Sp1", "Sp2", "Sp3"}) row.set(name, 0LL);
    return row;
}

// Builds a whole Sc row from the in-memory scale; Tm and Dam get a space, which
// saveScaleCalibration overwrites with its stamp and person in charge when it creates the row.
DbRow newScaleRow(const ScaleRecord& scale, int co, const std::string& now) {
    DbRow row = blankReserve();
    row.set("Co", static_cast<long long>(co));
    row.set("FuSc", decimalOf(scale.FuSc));
    row.set("Enkg", static_cast<long long>(scale.Enkg));
    row.set("Pnt", static_cast<long long>(scale.Pnt));
    row.set("SoJa", static_cast<long long>(scale.SoJa));
    row.set("Span", scale.Span);
    row.set("ZeroG", decimalOf(scale.ZeroG));
    row.set("Tm1", now);
    row.set("Dam1", kCreatedByController);
    row.set("Tm", " ");
    row.set("Dam", " ");
    return row;
}

// The operation text prefixes the open error, for example "bin set-up not loaded: " followed by
// the database's message.
Result<Database> openCalibration(const Plant& plant, const std::string& operation) {
    auto db = Database::open(calibrationDatabasePath(plant), calibrationSchema());
    if (!db) return logged(operation + ": " + db.error().message);
    return db;
}

}  // namespace

const DbSchema& calibrationSchema() {
    static const DbSchema schema{{
        TableDef{kScaleTable,
                 {{"Co", ColumnType::Integer},
                  {"FuSc", ColumnType::Real},
                  {"Enkg", ColumnType::Integer},
                  {"Pnt", ColumnType::Integer},
                  {"SoJa", ColumnType::Integer},
                  {"Span", ColumnType::Double},
                  {"ZeroG", ColumnType::Real},
                  {"ST1", ColumnType::Text},
                  {"ST2", ColumnType::Text},
                  {"ST3", ColumnType::Text},
                  {"Sp1", ColumnType::Integer},
                  {"Sp2", ColumnType::Integer},
                  {"Sp3", ColumnType::Integer},
                  {"Tm1", ColumnType::Text},
                  {"Dam1", ColumnType::Text},
                  {"Tm", ColumnType::Text},
                  {"Dam", ColumnType::Text}},
                 {"Co"}},
        TableDef{kBinTable,
                 {{"Co", ColumnType::Integer},
                  {"BnSe", ColumnType::Integer},
                  {"BnSc", ColumnType::Integer},
                  {"Na", ColumnType::Text},
                  {"ST1", ColumnType::Text},
                  {"ST2", ColumnType::Text},
                  {"ST3", ColumnType::Text},
                  {"Sp1", ColumnType::Integer},
                  {"Sp2", ColumnType::Integer},
                  {"Sp3", ColumnType::Integer},
                  {"Tm", ColumnType::Text},
                  {"Dam", ColumnType::Text},
                  {"Tm1", ColumnType::Text},
                  {"Dam1", ColumnType::Text}},
                 {"Co"}},
    }};
    return schema;
}

fs::path calibrationDatabasePath(const Plant& plant) { return fs::path(plant.DataPath) / kCalibrationDatabase; }

double defaultSpan(double fuSc) {
    // A capacity of 0 or less gets span 1 instead of a span of 0. Example: fuSc 1000 gives (1000 +
    // 150) / 4095, about 0.2808302808303 after rounding to 13 decimals.
    if (fuSc <= 0) return 1;
    return roundWith((fuSc + fuSc * 0.15) / 4095, "0.0000000000000");
}

Status loadBinSetup(Plant& plant, const DateTime& now) {
    auto db = openCalibration(plant, "bin set-up not loaded");
    if (!db) return db.error();
    // One stamp for the whole load, so every row created in this run carries the same Tm1.
    const std::string stamp = formatDate(now, kStampPattern);
    // One transaction for the whole table: a first start creates every row with one
    // write to the disk instead of one per row.
    return db->transaction([&](Database& d) -> Status {
        for (int co = 1; co <= kBinCount; ++co) {
            const std::vector<DbValue> key{DbValue{static_cast<long long>(co)}};
            auto found = d.seek(kBinTable, key);
            if (!found) return logged("bin " + std::to_string(co) + " not loaded: " + found.error().message);
            BinRecord& bin = plant.bins[co];
            // An existing row is only read: its Na, stamps and reserve columns are left untouched.
            if (found->has_value()) {
                bin.BnSe = static_cast<int>((*found)->integer("BnSe"));
                bin.BnSc = static_cast<int>((*found)->integer("BnSc"));
                continue;
            }
            // A missing row is created from the bin's in-memory BnSe and BnSc, so those values are
            // what the next start reads back.
            DbRow row = blankReserve();
            row.set("Co", static_cast<long long>(co));
            row.set("BnSe", static_cast<long long>(bin.BnSe));
            row.set("BnSc", static_cast<long long>(bin.BnSc));
            row.set("Na", " ");
            row.set("Tm", " ");
            row.set("Dam", " ");
            row.set("Tm1", stamp);
            row.set("Dam1", kCreatedByController);
            if (Status added = d.add(kBinTable, row); !added)
                return logged("bin " + std::to_string(co) + " row not created: " + added.error().message);
        }
        return {};
    });
}

Status loadScaleCalibration(Plant& plant, const DateTime& now) {
    auto db = openCalibration(plant, "scale calibration not loaded");
    if (!db) return db.error();
    const std::string stamp = formatDate(now, kStampPattern);
    return db->transaction([&](Database& d) -> Status {
        // Rows 1..kScaleRows; each branch below leaves the scale with a span and a zero count
        // before the division check.
        for (int co = 1; co <= kScaleRows; ++co) {
            const std::vector<DbValue> key{DbValue{static_cast<long long>(co)}};
            auto found = d.seek(kScaleTable, key);
            if (!found) return logged("scale " + std::to_string(co) + " not loaded: " + found.error().message);
            ScaleRecord& scale = plant.scales[co];
            if (!found->has_value()) {
                // The in-memory FuSc and other set-up values stay as they are; only span and zero
                // count are reset, and the new row stores all of them.
                scale.Span = defaultSpan(scale.FuSc);
                scale.ZeroG = kDefaultZeroCount;
                if (Status added = d.add(kScaleTable, newScaleRow(scale, co, stamp)); !added)
                    return logged("scale " + std::to_string(co) + " row not created: " + added.error().message);
            } else {
                const DbRow& row = **found;
                scale.FuSc = static_cast<float>(row.real("FuSc"));
                scale.Enkg = static_cast<int>(row.integer("Enkg"));
                scale.Pnt = static_cast<int>(row.integer("Pnt"));
                scale.SoJa = static_cast<int>(row.integer("SoJa"));
                scale.Span = row.real("Span");
                scale.ZeroG = static_cast<float>(row.real("ZeroG"));
                // Only a span of 0 with a positive capacity is replaced; a span of 0 on a scale
                // with FuSc 0 or less is kept as read.
                if (scale.Span == 0 && scale.FuSc > 0) {
                    // A scale set up but never calibrated: start from the theoretical span.
                    scale.Span = defaultSpan(scale.FuSc);
                    scale.ZeroG = kDefaultZeroCount;
                    // Only the changed columns and Tm/Dam are written; FuSc and the other set-up
                    // columns of the row keep their stored values.
                    DbRow changed;
                    changed.set("Span", scale.Span);
                    changed.set("ZeroG", decimalOf(scale.ZeroG));
                    changed.set("Tm", stamp);
                    changed.set("Dam", kCreatedByController);
                    if (Status updated = d.update(kScaleTable, key, changed); !updated)
                        return logged("scale " + std::to_string(co) + " default span not stored: " +
                                      updated.error().message);
                }
            }
            // The weight is cut to whole divisions; a division of 0 would divide by zero.
            if (scale.Enkg == 0) scale.Enkg = 1;
        }
        return {};
    });
}

Status saveScaleCalibration(Plant& plant, const DateTime& now, int scale) {
    // A scale number outside the one-based range of plant.scales is refused before the database is
    // opened.
    if (!OneBased<ScaleRecord, kScaleRows>::contains(scale))
        return logged("calibration of scale " + std::to_string(scale) + " not stored: no such scale");
    auto db = openCalibration(plant, "calibration of scale " + std::to_string(scale) + " not stored");
    if (!db) return db.error();
    const std::string stamp = formatDate(now, kStampPattern);
    // Dam records who confirmed the calibration; the same text goes into both the created and the
    // updated row.
    const std::string& inCharge = plant.settings.text(SettingText::InCharge);
    const ScaleRecord& record = plant.scales[scale];
    const std::vector<DbValue> key{DbValue{static_cast<long long>(scale)}};

    Status saved = db->transaction([&](Database& d) -> Status {
        auto found = d.seek(kScaleTable, key);
        if (!found) return found.error();
        // A missing row is created whole, with Tm and Dam set to this save instead of the blanks
        // newScaleRow puts there.
        if (!found->has_value()) {
            DbRow row = newScaleRow(record, scale, stamp);
            row.set("Tm", stamp);
            row.set("Dam", inCharge);
            return d.add(kScaleTable, row);
        }
        DbRow changed;
        changed.set("Span", record.Span);
        changed.set("ZeroG", decimalOf(record.ZeroG));
        changed.set("Tm", stamp);
        changed.set("Dam", inCharge);
        return d.update(kScaleTable, key, changed);
    });
    // Seek, add and update failures come back from the transaction without the scale's context and
    // are wrapped here with the scale number; an open failure was already wrapped by
    // openCalibration.
    if (!saved) return logged("calibration of scale " + std::to_string(scale) + " not stored: " + saved.error().message);
    return {};
}

}  // namespace kelmar
