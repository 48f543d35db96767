/*
 * Keeps the designs in table B of the plant's design database, where each design is keyed by its
 * code SN. Each operation opens the database afresh and does its work. On failure it logs the
 * message under "designs" and returns it as a Status for the caller to act on. mfBRead loads the
 * design list into plant.designTable, and findDesignRow searches that list. saveDesign and
 * deleteDesign change one design by code inside a database transaction. When the fleet mirror is
 * on, saveDesign also notes the saved row in the outbox.
 */
#include "designs/design_store.h"

#include <charconv>
#include <utility>
#include <vector>

#include "core/format.h"
#include "platform/diag_log.h"
#include "platform/fleet_outbox.h"
#include "platform/packed_writer.h"

namespace kelmar {
namespace fs = std::filesystem;

namespace {

// This is the only table of the design database; the SQL texts below name it B directly.
constexpr const char* kTable = "B";

Error logged(std::string message) { return loggedError("designs", std::move(message)); }

// Opens the design database with its schema for one operation. A failure to open is logged as
// "operation: reason" and returned, so callers only pass the error on.
Result<Database> openDesigns(const Plant& plant, const std::string& operation) {
    auto db = Database::open(designDatabasePath(plant), designSchema());
    if (!db) return logged(operation + ": " + db.error().message);
    return db;
}

// Design codes are doubles, and messages show them in general format.
std::string codeText(double code) { return formatGeneral(code); }

}  // namespace

const DbSchema& designSchema() {
    // Built once, on the first call. SN is the key, so seek, update and remove below each address
    // one design by its code.
    static const DbSchema schema{{TableDef{kTable,
                                           {{"SN", ColumnType::Double},
                                            {"Tp", ColumnType::Text},
                                            {"Na", ColumnType::Text},
                                            {"MTm", ColumnType::Double},
                                            {"Wr", ColumnType::Double},
                                            {"Capa", ColumnType::Double},
                                            {"Sp1", ColumnType::Integer},
                                            {"Sp2", ColumnType::Integer},
                                            {"Sp3", ColumnType::Integer},
                                            {"ST1", ColumnType::Text},
                                            {"ST2", ColumnType::Text},
                                            {"ST3", ColumnType::Text},
                                            {"SoJa", ColumnType::Text},
                                            {"Tm", ColumnType::Text},
                                            {"Dam", ColumnType::Text},
                                            {"Flg", ColumnType::Integer},
                                            {"Flg1", ColumnType::Integer}},
                                           {"SN"}}}};
    return schema;
}

fs::path designDatabasePath(const Plant& plant) { return fs::path(plant.DataPath) / kDesignDatabase; }

Status mfBRead(Plant& plant) {
    auto db = openDesigns(plant, "design table not read");
    if (!db) return db.error();
    // Only codes under 10000 are listed, in ascending code order, and every column is kept as
    // text.
    auto rows = db->query("SELECT SN, Sp1, Na, MTm, Wr, Capa, SoJa FROM B WHERE SN < 10000 ORDER BY SN;");
    if (!rows) return logged("design table not read: " + rows.error().message);
    std::vector<DesignRow> table;
    table.reserve(rows->size());
    for (const DbRow& row : *rows) {
        table.push_back(DesignRow{row.text("SN"), row.text("Sp1"), row.text("Na"), row.text("MTm"), row.text("Wr"),
                                  row.text("Capa"), row.text("SoJa")});
    }
    // The list is replaced only after the query has succeeded, so a failed read leaves the
    // previous list in place.
    plant.designTable = std::move(table);
    return {};
}

Status saveDesign(const Plant& plant, const DateTime& now, const DesignFields& design) {
    const std::string what = "design " + codeText(design.code) + " not saved";
    auto db = openDesigns(plant, what);
    if (!db) return db.error();
    const std::vector<DbValue> key{DbValue{design.code}};
    DbRow row;
    row.set("Tp", design.name);
    row.set("Na", design.name);
    row.set("MTm", design.mixSeconds);
    row.set("Wr", design.waterSplit);
    row.set("Capa", design.capacity);
    // The season code text is read as a number and floored to fit the integer column.
    row.set("Sp1", static_cast<long long>(intFloor(val(design.seasonCode))));
    row.set("SoJa", design.quantities);
    // Stamps the save with a 14-digit local date and time text.
    row.set("Tm", formatDate(now, "yyyymmddhhmmss"));
    row.set("Dam", " ");

    // Updating an existing design rewrites only the fields set above, so its ST1..ST3, Sp2 and Sp3
    // keep their values. A new design also gets its SN, blank ST texts and zero Sp2 and Sp3.
    Status saved = db->transaction([&](Database& d) -> Status {
        auto found = d.seek(kTable, key);
        if (!found) return found.error();
        if (found->has_value()) {
            if (Status updated = d.update(kTable, key, row); !updated) return updated;
        } else {
            DbRow created = row;
            created.set("SN", design.code);
            for (const char* name : {"ST1", "ST2", "ST3"}) created.set(name, " ");
            created.set("Sp2", 0LL);
            created.set("Sp3", 0LL);
            if (Status added = d.add(kTable, created); !added) return added;
        }
        // The design as saved goes to the central database with this transaction.
        if (!fleetMirrorOn(fs::path(plant.DataPath))) return {};
        // The row is read back after the write, so the outbox gets the stored record, including
        // any columns an update left alone. An error here is returned from the transaction in the
        // same way as a write error.
        auto saved = d.seek(kTable, key);
        if (!saved) return saved.error();
        if (!saved->has_value()) return {};
        return noteDesignInOutbox(d, fs::path(plant.DataPath), **saved);
    });
    if (!saved) return logged(what + ": " + saved.error().message);
    return {};
}

Status deleteDesign(const Plant& plant, double code) {
    const std::string what = "design " + codeText(code) + " not deleted";
    auto db = openDesigns(plant, what);
    if (!db) return db.error();
    const std::vector<DbValue> key{DbValue{code}};
    Status removed = db->transaction([&](Database& d) -> Status {
        auto found = d.seek(kTable, key);
        if (!found) return found.error();
        // A code that is not in the table counts as deleted, with no error and nothing logged.
        if (!found->has_value()) return {};
        return d.remove(kTable, key);
    });
    if (!removed) return logged(what + ": " + removed.error().message);
    return {};
}

Status deleteAllDesigns(const Plant& plant) {
    auto db = openDesigns(plant, "designs not deleted");
    if (!db) return db.error();
    if (Status done = db->execute("DELETE * FROM B WHERE SN > 0;"); !done)
        return logged("designs not deleted: " + done.error().message);
    return {};
}

std::string buildDesignQuantities(const Plant& plant) {
    BinValues quantities{};
    // Gathers the design quantity of every bin, 1 to kBinCount, and packs the quantities into one
    // text, with blanks as the fill.
    for (int b = 1; b <= kBinCount; ++b) quantities[b] = plant.bins[b].DesignQty;
    return packBinFields(plant, quantities, BinFill::Blanks, "designs", "quantity");
}

// Returns the 1-based position of the first row whose code text reads as sn, or 0 when no row
// matches. For example, with codes "3" and "7" loaded, sn 7 gives 2. The comparison is exact
// equality on doubles.
int findDesignRow(const Plant& plant, double sn) {
    for (std::size_t i = 0; i < plant.designTable.size(); ++i) {
        if (val(plant.designTable[i].SN) == sn) return static_cast<int>(i) + 1;
    }
    return 0;
}

}  // namespace kelmar
