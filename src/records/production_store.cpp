#include "records/production_store.h"

#include <charconv>
#include <map>
#include <system_error>

#include "core/format.h"
#include "platform/diag_log.h"
#include "platform/durable_file.h"
#include "platform/fleet_outbox.h"
#include "platform/packed_writer.h"
#include "records/batch_journal.h"
#include "records/batch_moisture.h"
#include "records/batch_log.h"

namespace kelmar {
namespace fs = std::filesystem;

namespace {

constexpr const char* kTable = "S";

Error logged(std::string message) { return loggedError("production", std::move(message)); }

bool isDateText(std::string_view date) {
    if (date.size() != 8) return false;
    for (char c : date) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

Status checkedDate(std::string_view date) {
    if (isDateText(date)) return {};
    return logged("date \"" + std::string(date) + "\" is not yyyymmdd");
}

// Makes a folder that may already exist; only a real failure is an error.
Status makeFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directory(folder, ec);
    if (ec && !fs::is_directory(folder)) return logged("cannot create folder " + folder.string() + ": " + ec.message());
    return {};
}

Status createTemplateWhenMissing(const fs::path& templatePath) {
    std::error_code ec;
    if (fs::exists(templatePath, ec)) return {};
    // The template is installed with the system; without it no month could be stored.
    // Building it from the layout above gives the same empty table S. The template stays
    // one plain file, without a write-ahead log beside it, as it is copied whole.
    DbSchema plain = productionSchema();
    plain.writeAheadLog = false;
    auto db = Database::open(templatePath, plain);
    if (!db) return logged("production template missing and not creatable: " + db.error().message);
    diag().write("production", "template " + templatePath.string() + " was missing; created an empty one");
    return {};
}

// Copies the template under a temporary name beside the month file and renames it into
// place, so that a half-copied file never passes for a month database.
Status copyTemplate(const fs::path& templatePath, const fs::path& monthPath) {
    const fs::path temporary = freshSidePath(monthPath, ".new");
    if (Status copied = copyFileDurably(templatePath, temporary); !copied) {
        std::error_code ec;
        fs::remove(temporary, ec);
        return logged("cannot copy template to " + monthPath.string() + ": " + copied.error().message);
    }
    if (Status renamed = renameDurably(temporary, monthPath); !renamed) {
        std::error_code ec;
        fs::remove(temporary, ec);
        return logged("cannot place month database " + monthPath.string() + ": " + renamed.error().message);
    }
    return {};
}

Status makeMonthFileFromTemplate(const fs::path& dataFolder, const fs::path& monthPath) {
    std::error_code ec;
    if (fs::exists(monthPath, ec)) return {};
    const fs::path templatePath = productionTemplatePath(dataFolder);
    if (Status made = createTemplateWhenMissing(templatePath); !made) return made;
    return copyTemplate(templatePath, monthPath);
}

// Set values of 0 or less carry no material: the bin's set and weighed values are cleared.
void clampPair(BinValues& set, BinValues& weighed) {
    for (int b = 1; b <= kBinCount; ++b) {
        if (set[b] <= 0) {
            set[b] = 0;
            weighed[b] = 0;
        }
    }
}

enum class Writer { Batch, Manual };

// The row of a record under the plant's day counters, every column but the key and
// those set only when the row is created.
DbRow rowOf(Plant& plant, BatchRecord& record, Writer writer, double intervalS) {
    const bool manual = writer == Writer::Manual;
    if (manual) {
        clampPair(record.SetKgB, record.AuxKg);
    } else {
        clampPair(record.SetKg, record.ActKg);
        clampPair(record.SetKgB, record.AuxKg);
    }
    record.SVal = packBinValues(plant, manual ? record.SetKgB : record.SetKg);
    record.AVal = packBinValues(plant, manual ? record.AuxKg : record.ActKg);

    DbRow row;
    row.set("Sp1", manual ? 1LL : 0LL);
    row.set("PrD", record.PrD);
    row.set("PTm", record.PTm);
    row.set("Tm", record.PTm + record.PTm + record.PTm + record.PTm + record.PTm);
    row.set("BN", static_cast<long long>(plant.BatchNo));
    row.set("SOr", " ");
    row.set("CCt", record.CCt);
    row.set("CID", " ");
    row.set("HCo", manual ? formatNumber(intervalS, "0") : std::string(" "));
    row.set("SN", record.SN);
    row.set("Tp", record.Na);
    row.set("Na", record.Na);
    row.set("M3", decimalOf(record.M3));
    row.set("CN", decimalOf(record.CN));
    for (const char* name : {"GsC", "CwC", "AdC1", "AdC2", "Dam"}) row.set(name, " ");
    row.set("SVal", record.SVal);
    row.set("AVal", record.AVal);
    row.set("EVal", manual ? record.SVal : std::string(" "));
    row.set("ZVal", manual ? record.AVal : std::string(" "));
    row.set("MOS", manual ? record.MOS2 : record.MOS);
    row.set("LpG", manual ? record.LpG2 : record.LpG);
    row.set("LpS", manual ? record.LpS2 : record.LpS);
    // Not a column of S: the store writes it into the side table (records/batch_moisture).
    row.set(kBatchMoistureColumn, packBatchMoisture(plant, record, manual ? record.SetKgB : record.SetKg));
    return row;
}

Status writeRow(Plant& plant, BatchRecord& record, Writer writer, double intervalS) {
    const DbRow row = rowOf(plant, record, writer, intervalS);
    auto db = openMonthDatabase(plant.DataPath, plant.WorkDate);
    if (!db) return logged("batch " + formatNumber(plant.DaySerial, "0") + " not stored: " + db.error().message);
    Status written = storeBatchRow(*db, plant.WorkDate, plant.DaySerial, row);
    if (!written) return logged("batch " + formatNumber(plant.DaySerial, "0") + " not stored: " + written.error().message);
    return {};
}

// The batches of one working date by serial; the first source to name a serial holds it.
struct DayBatches {
    struct Batch {
        double volumeM3 = 0;
        long long batchNo = 0;
    };
    std::map<double, Batch> batches;

    void add(double serial, double volumeM3, long long batchNo) {
        if (serial > 0) batches.try_emplace(serial, Batch{volumeM3, batchNo});
    }
};

void addLoggedBatches(const Plant& plant, DayBatches& day) {
    auto path = batchLogPath(plant, plant.WorkDate);
    if (!path) return;
    auto lines = readLogLines(*path);
    if (!lines) return;
    for (const std::string& line : *lines) {
        if (auto batch = parseLogLine(line)) day.add(batch->serial, batch->volumeM3, batch->batchNo);
    }
}

void addJournalBatches(const Plant& plant, DayBatches& day) {
    auto contents = readJournal(fs::path(plant.DataPath) / kBatchJournalName);
    if (!contents) return;
    for (const BatchEntry& entry : contents->entries) {
        if (entry.kind == BatchEntry::Kind::Batch && entry.workDate == plant.WorkDate)
            day.add(entry.serial, entry.volumeM3, entry.batchNo);
    }
}

}  // namespace

const DbSchema& productionSchema() {
    static const DbSchema schema{{TableDef{
        kTable,
        {{"WkD", ColumnType::Text},   {"TN", ColumnType::Real},     {"ST1", ColumnType::Text},
         {"ST2", ColumnType::Text},   {"ST3", ColumnType::Text},    {"Sp1", ColumnType::Integer},
         {"Sp2", ColumnType::Integer}, {"Sp3", ColumnType::Integer}, {"PrD", ColumnType::Text},
         {"PTm", ColumnType::Text},   {"Tm", ColumnType::Text},     {"BN", ColumnType::Integer},
         {"SOr", ColumnType::Text},   {"CCt", ColumnType::Text},    {"CID", ColumnType::Text},
         {"HCo", ColumnType::Text},   {"SN", ColumnType::Double},   {"Tp", ColumnType::Text},
         {"Na", ColumnType::Text},    {"M3", ColumnType::Real},     {"CN", ColumnType::Real},
         {"GsC", ColumnType::Text},   {"CwC", ColumnType::Text},    {"AdC1", ColumnType::Text},
         {"AdC2", ColumnType::Text},  {"SVal", ColumnType::Text},   {"AVal", ColumnType::Text},
         {"EVal", ColumnType::Text},  {"ZVal", ColumnType::Text},   {"MOS", ColumnType::Text},
         {"LpG", ColumnType::Text},   {"LpS", ColumnType::Text},    {"Dam", ColumnType::Text}},
        {"WkD", "TN"}}},
        /*writeAheadLog=*/true};
    return schema;
}

fs::path productionTemplatePath(const Plant& plant) { return productionTemplatePath(fs::path(plant.DataPath)); }

fs::path productionTemplatePath(const fs::path& dataFolder) { return dataFolder / kProductionTemplate; }

Result<fs::path> monthDatabasePath(const Plant& plant, std::string_view date) {
    return monthDatabasePath(fs::path(plant.DataPath), date);
}

Result<fs::path> monthDatabasePath(const fs::path& dataFolder, std::string_view date) {
    if (Status ok = checkedDate(date); !ok) return ok.error();
    const std::string yyyy(date.substr(0, 4));
    const std::string mm(date.substr(4, 2));
    return dataFolder / ("Year" + yyyy) / ("MzSvD" + mm + ".Mdb");
}

Result<fs::path> logFolderPath(const Plant& plant, std::string_view date) {
    return logFolderPath(fs::path(plant.DataPath), date);
}

Result<fs::path> logFolderPath(const fs::path& dataFolder, std::string_view date) {
    if (Status ok = checkedDate(date); !ok) return ok.error();
    return dataFolder / "Data" / ("Data" + std::string(date.substr(0, 4)));
}

Status prepareWorkDateStore(const Plant& plant, std::string_view date) {
    auto logFolder = logFolderPath(plant, date);
    if (!logFolder) return logFolder.error();
    Status first;
    auto keep = [&first](Status step) {
        if (!step && first) first = step;
    };
    keep(makeFolder(fs::path(plant.DataPath) / "Data"));
    keep(makeFolder(*logFolder));
    keep(ensureMonthDatabase(plant, date));
    return first;
}

Status ensureMonthDatabase(const Plant& plant, std::string_view date) {
    return ensureMonthDatabase(fs::path(plant.DataPath), date);
}

Status ensureMonthDatabase(const fs::path& dataFolder, std::string_view date) {
    auto monthPath = monthDatabasePath(dataFolder, date);
    if (!monthPath) return monthPath.error();
    Status folder = makeFolder(monthPath->parent_path());
    Status file = makeMonthFileFromTemplate(dataFolder, *monthPath);
    return folder ? file : folder;
}

Result<Database> openMonthDatabase(const fs::path& dataFolder, std::string_view date) {
    auto path = monthDatabasePath(dataFolder, date);
    if (!path) return path.error();
    // A new month (or year) begins with its first batch: make its folder and file now.
    (void)ensureMonthDatabase(dataFolder, date);
    return Database::open(*path, productionSchema());
}

DbRow batchRow(Plant& plant) { return rowOf(plant, plant.finished[1], Writer::Batch, 0); }

Status storeBatchRow(Database& db, const std::string& date, double serial, const DbRow& row) {
    const std::vector<DbValue> key{DbValue{date}, DbValue{serial}};
    const bool manual = row.integer("Sp1") == 1;
    // A row from before the side table carries no moisture: it stores none.
    const DbValue* moisture = row.get(kBatchMoistureColumn);
    DbRow sRow = row;
    sRow.cols.erase(kBatchMoistureColumn);
    return db.transaction([&](Database& d) -> Status {
        auto found = d.seek(kTable, key);
        if (!found) return found.error();
        if (moisture != nullptr) {
            if (Status stored = storeBatchMoisture(d, date, serial, dbText(*moisture)); !stored) return stored;
        }
        if (found->has_value()) {
            // A rewrite keeps the columns set when the row was made, Sp1 of a weighed batch among them.
            DbRow changed = sRow;
            if (!manual) changed.cols.erase("Sp1");
            if (Status updated = d.update(kTable, key, changed); !updated) return updated;
            return noteBatchInOutbox(d, date, serial, 'B');
        }
        DbRow created = sRow;
        created.set("WkD", date);
        created.set("TN", serial);
        for (const char* name : {"ST1", "ST2", "ST3"}) created.set(name, " ");
        created.set("Sp2", 0LL);
        created.set("Sp3", 0LL);
        if (Status added = d.add(kTable, created); !added) return added;
        // The central copy learns of the row in the transaction that stores it.
        return noteBatchInOutbox(d, date, serial, 'B');
    });
}

Status storeMixingSeconds(Database& db, const std::string& date, double serial, const std::string& seconds) {
    const std::vector<DbValue> key{DbValue{date}, DbValue{serial}};
    return db.transaction([&](Database& d) -> Status {
        auto found = d.seek(kTable, key);
        if (!found) return found.error();
        if (!found->has_value()) return {};  // nothing stored under the serial: nothing to note
        DbRow changed;
        changed.set("HCo", seconds);
        if (Status updated = d.update(kTable, key, changed); !updated) return updated;
        return noteBatchInOutbox(d, date, serial, 'H');
    });
}

Status saveBatchRecord(Plant& plant) { return writeRow(plant, plant.finished[1], Writer::Batch, 0); }

Status saveManualRecord(Plant& plant, BatchRecord& record, double intervalS) {
    return writeRow(plant, record, Writer::Manual, intervalS);
}

Status wkNugeRead(Plant& plant) {
    auto path = monthDatabasePath(plant, plant.WorkDate);
    plant.DayVolume = 0;
    plant.DaySerial = 0;
    plant.BatchNo = 0;
    if (!path) return path.error();
    (void)ensureMonthDatabase(plant, plant.WorkDate);

    // The serials of the day come from every place a batch may have reached: the month
    // database, the day log and the write-ahead file. A batch in only one of them (a full
    // disk, a damaged month file set aside, a crash between the writes) still holds its
    // serial, so that a new batch never takes a key that exists.
    DayBatches day;
    Status first;
    auto db = Database::open(*path, productionSchema());
    if (db) {
        auto rows = db->query("SELECT TN, M3, BN From S WHERE WkD = ? ORDER BY TN;", {DbValue{plant.WorkDate}});
        if (rows) {
            for (const DbRow& row : *rows) day.add(row.real("TN"), row.real("M3"), row.integer("BN"));
        } else {
            first = logged("day totals of " + plant.WorkDate + " not read: " + rows.error().message);
        }
    } else {
        first = logged("day totals of " + plant.WorkDate + " not read: " + db.error().message);
    }
    addLoggedBatches(plant, day);
    addJournalBatches(plant, day);

    if (!day.batches.empty()) {
        for (const auto& [serial, batch] : day.batches) plant.DayVolume += batch.volumeM3;
        plant.DaySerial = day.batches.rbegin()->first;
        plant.BatchNo = static_cast<int>(day.batches.rbegin()->second.batchNo);
    }
    // The first batch print of a day begins a fresh page with its heading.
    if (plant.DayVolume == 0) plant.PrintLineCount = 0;
    return first;
}

std::string packBinValues(const Plant& plant, const BinValues& values) {
    return packBinFields(plant, values, BinFill::Zeros, "production", "value");
}

}  // namespace kelmar
