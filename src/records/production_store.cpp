#include "records/production_store.h"

#include <charconv>
#include <system_error>

#include "core/format.h"
#include "platform/diag_log.h"
#include "platform/durable_file.h"

namespace kelmar {
namespace fs = std::filesystem;

namespace {

constexpr const char* kTable = "S";
constexpr int kFieldWidth = 5;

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
    // Building it from the layout above gives the same empty table S.
    auto db = Database::open(templatePath, productionSchema());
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

Status makeMonthFileFromTemplate(const Plant& plant, const fs::path& monthPath) {
    std::error_code ec;
    if (fs::exists(monthPath, ec)) return {};
    const fs::path templatePath = productionTemplatePath(plant);
    if (Status made = createTemplateWhenMissing(templatePath); !made) return made;
    return copyTemplate(templatePath, monthPath);
}

std::string_view patternOfDecimals(int pnt) {
    if (pnt == 0) return "00000";
    if (pnt == 1) return "000.0";
    return "00.00";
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

Status writeRow(Plant& plant, BatchRecord& record, Writer writer, double intervalS) {
    auto path = monthDatabasePath(plant, plant.WorkDate);
    if (!path) return path.error();

    const bool manual = writer == Writer::Manual;
    if (manual) {
        clampPair(record.SetKgB, record.AuxKg);
    } else {
        clampPair(record.SetKg, record.ActKg);
        clampPair(record.SetKgB, record.AuxKg);
    }
    record.SVal = packBinValues(plant, manual ? record.SetKgB : record.SetKg);
    record.AVal = packBinValues(plant, manual ? record.AuxKg : record.ActKg);

    // A new month (or year) begins with its first batch: make its folder and file now.
    (void)ensureMonthDatabase(plant, plant.WorkDate);

    auto db = Database::open(*path, productionSchema());
    if (!db) return logged("batch " + formatNumber(plant.DaySerial, "0") + " not stored: " + db.error().message);

    const std::vector<DbValue> key{DbValue{plant.WorkDate}, DbValue{plant.DaySerial}};
    DbRow row;
    if (manual) row.set("Sp1", 1LL);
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

    Status written = db->transaction([&](Database& d) -> Status {
        auto found = d.seek(kTable, key);
        if (!found) return found.error();
        if (found->has_value()) return d.update(kTable, key, row);
        DbRow created = row;
        created.set("WkD", plant.WorkDate);
        created.set("TN", plant.DaySerial);
        for (const char* name : {"ST1", "ST2", "ST3"}) created.set(name, " ");
        if (!manual) created.set("Sp1", 0LL);
        created.set("Sp2", 0LL);
        created.set("Sp3", 0LL);
        return d.add(kTable, created);
    });
    if (!written) return logged("batch " + formatNumber(plant.DaySerial, "0") + " not stored: " + written.error().message);
    return {};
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
        {"WkD", "TN"}}}};
    return schema;
}

fs::path productionTemplatePath(const Plant& plant) { return fs::path(plant.DataPath) / kProductionTemplate; }

Result<fs::path> monthDatabasePath(const Plant& plant, std::string_view date) {
    if (Status ok = checkedDate(date); !ok) return ok.error();
    const std::string yyyy(date.substr(0, 4));
    const std::string mm(date.substr(4, 2));
    return fs::path(plant.DataPath) / ("Year" + yyyy) / ("MzSvD" + mm + ".Mdb");
}

Result<fs::path> logFolderPath(const Plant& plant, std::string_view date) {
    if (Status ok = checkedDate(date); !ok) return ok.error();
    return fs::path(plant.DataPath) / "Data" / ("Data" + std::string(date.substr(0, 4)));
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
    auto monthPath = monthDatabasePath(plant, date);
    if (!monthPath) return monthPath.error();
    Status folder = makeFolder(monthPath->parent_path());
    Status file = makeMonthFileFromTemplate(plant, *monthPath);
    return folder ? file : folder;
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

    auto db = Database::open(*path, productionSchema());
    if (!db) return logged("day totals of " + plant.WorkDate + " not read: " + db.error().message);
    auto rows = db->query("SELECT TN, M3, BN From S WHERE WkD = ? ORDER BY TN;", {DbValue{plant.WorkDate}});
    if (!rows) return logged("day totals of " + plant.WorkDate + " not read: " + rows.error().message);
    if (!rows->empty()) {
        double volume = 0;
        for (const DbRow& row : *rows) volume += row.real("M3");
        plant.DayVolume = volume;
        plant.DaySerial = rows->back().real("TN");
        plant.BatchNo = static_cast<int>(rows->back().integer("BN"));
    }
    // The first batch print of a day begins a fresh page with its heading.
    if (plant.DayVolume == 0) plant.PrintLineCount = 0;
    return {};
}

std::string packBinValues(const Plant& plant, const BinValues& values) {
    std::string text;
    text.reserve(kBinCount * kFieldWidth);
    for (int b = 1; b <= kBinCount; ++b) {
        const BinRecord& bin = plant.bins[b];
        if (bin.BnSe == 0) {
            text += "00000";
            continue;
        }
        // A bin in use whose scale number is out of range is packed as a whole-kg bin.
        const int pnt = OneBased<ScaleRecord, kScaleRows>::contains(bin.BnSc) ? plant.scales[bin.BnSc].Pnt : 0;
        const std::string_view pattern = patternOfDecimals(pnt);
        const PackedNumber packed = packNumber(decimalOf(values[b]), pattern, kFieldWidth);
        if (packed.adjusted) {
            diag().write("production", "bin " + std::to_string(b) + " value " + formatGeneral(values[b]) +
                                           " does not fit \"" + std::string(pattern) + "\"; packed as \"" +
                                           packed.text + "\"");
        }
        text = setPackedField(std::move(text), b, kFieldWidth, packed.text);
    }
    return text;
}

}  // namespace kelmar
