/*
 * Reads and writes the dosing settings kept in the plant's dosing database: per-scale parameters
 * in table Sc, one row per scale, and dosing steps in table Bn, one row per step. A step row holds
 * each per-bin value as text made of fixed-width fields, one per bin in bin order, written by
 * packStepRow and read back with packedValue. Loads first fill the plant with defaults and then
 * overwrite them from stored rows; when a table is empty they write fresh default rows instead and
 * keep the defaults. Saves look each row up by Co inside one transaction and either update it or
 * add it.
 */
#include "config/dosing_store.h"

#include <string>

#include "platform/packed_writer.h"
#include "core/data_folder.h"
#include "core/format.h"
#include "platform/diag_log.h"

namespace kelmar {
namespace {

// Table names used by the schema and by every add, seek and update; the SQL text of the loads
// spells them out again.
constexpr const char* kScaleTable = "Sc";
constexpr const char* kStepTable = "Bn";
// Characters per bin in a packed weight text; a text holds kBinCount such fields back to back.
constexpr int kWeightWidth = 5;
// Characters per bin in a packed jog-time text, filled through the "00.0" pattern.
constexpr int kJogWidth = 4;

std::filesystem::path dosingDbPath(const Plant& plant) { return dataFile(plant, kDosingDbName); }

DbValue real(float value) { return static_cast<double>(value); }
DbValue integer(long long value) { return value; }

// Three percent of FuSc when FuSc is positive, else 1: FuSc 500 gives 15. It reads FuSc as the
// scale holds it at that moment.
float zeroRangeDefault(const ScaleRecord& scale) { return scale.FuSc > 0 ? scale.FuSc * 0.03f : 1.0f; }

// A fresh table holds the defaults written as they are, right-aligned without a pattern:
// "    2" for a fine-feed amount of 2, " 0.5" for a jog time of 0.5.
std::string repeatedDefault(double value, int width) {
    // One field repeated unchanged for every bin, so bin b's field starts at (b - 1) * width.
    const std::string field = alignRight(formatGeneral(value), width);
    std::string text;
    for (int b = 1; b <= kBinCount; ++b) text += field;
    return text;
}

// The values match setDosingStepDefaults (ST1 step weight 0, ST2 second free-fall 1), so a freshly
// written table reads back as the defaults the plant already holds.
DbRow freshStepRow(int co) {
    DbRow row;
    row.set("Co", integer(co));
    row.set("Mige", repeatedDefault(2, kWeightWidth));
    row.set("Nak", repeatedDefault(1, kWeightWidth));
    row.set("JOn", repeatedDefault(0.5, kJogWidth));
    row.set("JOff", repeatedDefault(0.5, kJogWidth));
    row.set("ST1", repeatedDefault(0, kWeightWidth));
    row.set("ST2", repeatedDefault(1, kWeightWidth));
    row.set("ST3", std::string(" "));
    for (const char* sp : {"Sp1", "Sp2", "Sp3"}) row.set(sp, integer(0));
    return row;
}

// Holds only what a save changes; Co, ST2, ST3, Sp2 and Sp3 are absent, so an update keeps the
// stored row's values for them. BRa is always written as 1.
DbRow scaleValues(const ScaleRecord& scale) {
    DbRow row;
    row.set("AnTm", real(scale.AnTm));
    row.set("ZeroG", real(scale.ZeroRange));
    row.set("DTm", real(scale.DTm));
    row.set("DAnTm", real(scale.DAnTm));
    row.set("D2M", real(scale.D2M));
    row.set("D2Tm", real(scale.D2Tm));
    row.set("VIB", real(scale.VIB));
    row.set("BRa", integer(1));
    row.set("Sp1", real(scale.GraphRatio));
    // The reserve text ST1 carries the scale's dosing mode: a blank keeps the classic
    // rule, so a data folder written before the mode existed keeps its behaviour.
    row.set("ST1", std::string(scale.AimSet == 1 ? kAimAtSetPointMark : " "));
    return row;
}

// The decimal pattern of a bin's weights is its scale's; a bin pointing at no scale row
// is written with two decimals rather than guessing a scale.
std::string_view binPattern(const Plant& plant, int bin) {
    // BnSc is a scale row number; the contains check keeps an out-of-range number from indexing
    // plant.scales.
    const int scale = plant.bins[bin].BnSc;
    return weightPattern(OneBased<ScaleRecord, kScaleRows>::contains(scale) ? plant.scales[scale].Pnt : 2);
}

struct StepTexts {
    std::string mige, nak, jogOn, jogOff, stepWeight, nakAuto;
};

// Packs one step row's six per-bin arrays; packField gets a label naming file, row, bin and column
// for each field. Weights follow their bin's scale pattern, jog times the fixed "00.0".
StepTexts packStepRow(const Plant& plant, int row) {
    const DosingStep& step = plant.dosingSteps[row];
    StepTexts t;
    const std::string where = std::string(kDosingDbName) + " Bn row " + std::to_string(row) + " bin ";
    for (int b = 1; b <= kBinCount; ++b) {
        // A bin with BnSe 0 still fills its full-width slot with zeros, so every later bin keeps
        // its offset.
        if (plant.bins[b].BnSe == 0) {
            t.mige += "00000";
            t.nak += "00000";
            t.stepWeight += "00000";
            t.nakAuto += "00000";
            t.jogOn += "0000";
            t.jogOff += "0000";
            continue;
        }
        const std::string_view pattern = binPattern(plant, b);
        const std::string bin = std::to_string(b);
        t.mige += packField(step.Mige[b], pattern, kWeightWidth, where + bin + " Mige");
        t.nak += packField(step.Nak[b], pattern, kWeightWidth, where + bin + " Nak");
        t.stepWeight += packField(step.StepWeight[b], pattern, kWeightWidth, where + bin + " ST1");
        t.nakAuto += packField(step.NakAuto[b], pattern, kWeightWidth, where + bin + " ST2");
        t.jogOn += packField(step.JOn[b], "00.0", kJogWidth, where + bin + " JOn");
        t.jogOff += packField(step.JOff[b], "00.0", kJogWidth, where + bin + " JOff");
    }
    return t;
}

// True for empty text as well as for text of spaces and tabs only.
bool isBlank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

// Built once on first call; both tables are keyed on Co. In Sc the text ST1 carries the
// aim-at-set-point mark; in Bn, ST1 and ST2 carry the packed step weight and second free-fall
// amount.
const DbSchema& dosingDbSchema() {
    static const DbSchema schema{{
        TableDef{kScaleTable,
                 {{"Co", ColumnType::Integer},
                  {"AnTm", ColumnType::Real},
                  {"ZeroG", ColumnType::Real},
                  {"DTm", ColumnType::Real},
                  {"DAnTm", ColumnType::Real},
                  {"D2M", ColumnType::Real},
                  {"D2Tm", ColumnType::Real},
                  {"VIB", ColumnType::Real},
                  {"BRa", ColumnType::Integer},
                  {"ST1", ColumnType::Text},
                  {"ST2", ColumnType::Text},
                  {"ST3", ColumnType::Text},
                  {"Sp1", ColumnType::Real},
                  {"Sp2", ColumnType::Integer},
                  {"Sp3", ColumnType::Integer}},
                 {"Co"}},
        TableDef{kStepTable,
                 {{"Co", ColumnType::Integer},
                  {"Mige", ColumnType::Text},
                  {"Nak", ColumnType::Text},
                  {"JOn", ColumnType::Text},
                  {"JOff", ColumnType::Text},
                  {"ST1", ColumnType::Text},
                  {"ST2", ColumnType::Text},
                  {"ST3", ColumnType::Text},
                  {"Sp1", ColumnType::Integer},
                  {"Sp2", ColumnType::Integer},
                  {"Sp3", ColumnType::Integer}},
                 {"Co"}},
    }};
    return schema;
}

// Leaves D2M, D2Tm, VIB and AimSet as they are; loadScaleParameters sets each of them for every
// row it reads.
void setScaleDosingDefaults(ScaleRecord& scale) {
    scale.AnTm = 2;
    scale.ZeroRange = zeroRangeDefault(scale);
    scale.DTm = 1;
    scale.DAnTm = 2;
    scale.GraphRatio = 1;
}

// NakAuto defaults to 1 here, the value a blank ST2 keeps during loading.
void setDosingStepDefaults(Plant& plant) {
    for (DosingStep& step : plant.dosingSteps) {
        step.Mige.fill(2);
        step.Nak.fill(1);
        step.NakAuto.fill(1);
        step.JOn.fill(0.5f);
        step.JOff.fill(0.5f);
        step.StepWeight.fill(0);
    }
}

Status loadDosingSteps(Plant& plant) {
    // Defaults come first: steps with no stored row, and the fresh-table path, keep these values
    // in the plant.
    setDosingStepDefaults(plant);
    auto db = Database::open(dosingDbPath(plant), dosingDbSchema());
    if (!db) return db.error();
    // Records are taken in the order they were stored, as the plant has always read them,
    // so that a stray record beyond row 6 ends the load where it stands.
    auto rows = db->query("SELECT * FROM Bn ORDER BY rowid");
    if (!rows) return rows.error();
    // An empty table gets kDosingRows fresh rows in one transaction; its status is returned and
    // the plant keeps the defaults just set.
    if (rows->empty()) {
        return db->transaction([](Database& d) -> Status {
            for (int co = 1; co <= kDosingRows; ++co) {
                if (auto added = d.add(kStepTable, freshStepRow(co)); !added) return added;
            }
            return {};
        });
    }
    for (const DbRow& row : *rows) {
        const long long co = row.integer("Co");
        if (co > kDosingRows) break;
        if (co < 1) {
            diag().write("dosing", std::string(kDosingDbName) + " Bn: record with Co " + std::to_string(co) + " skipped");
            continue;
        }
        // co lies between 1 and kDosingRows here, so the index is in range.
        DosingStep& step = plant.dosingSteps[static_cast<int>(co)];
        const std::string mige = row.text("Mige"), nak = row.text("Nak"), jogOn = row.text("JOn"),
                          jogOff = row.text("JOff"), stepWeight = row.text("ST1"), nakAuto = row.text("ST2");
        // The second free-fall figure is written with the others; a record that never had
        // it (a blank ST2) keeps the default rather than reading as 0.
        const bool hasNakAuto = !isBlank(nakAuto);
        for (int b = 1; b <= kBinCount; ++b) {
            // packedValue takes bin b's field at the given width from each text.
            step.Mige[b] = static_cast<float>(packedValue(mige, b, kWeightWidth));
            step.Nak[b] = static_cast<float>(packedValue(nak, b, kWeightWidth));
            step.JOn[b] = static_cast<float>(packedValue(jogOn, b, kJogWidth));
            step.JOff[b] = static_cast<float>(packedValue(jogOff, b, kJogWidth));
            step.StepWeight[b] = static_cast<float>(packedValue(stepWeight, b, kWeightWidth));
            if (hasNakAuto) step.NakAuto[b] = static_cast<float>(packedValue(nakAuto, b, kWeightWidth));
        }
    }
    return {};
}

Status loadScaleParameters(Plant& plant) {
    // Each ZeroRange default is taken from that scale's current FuSc.
    for (int s = 1; s <= kScaleRows; ++s) setScaleDosingDefaults(plant.scales[s]);
    auto db = Database::open(dosingDbPath(plant), dosingDbSchema());
    if (!db) return db.error();
    auto rows = db->query("SELECT * FROM Sc ORDER BY rowid");
    if (!rows) return rows.error();
    if (rows->empty()) {
        // The fresh rows repeat the defaults just set, ZeroG included, with a blank ST1, so AimSet
        // reads back as 0.
        return db->transaction([&plant](Database& d) -> Status {
            for (int co = 1; co <= kScaleRows; ++co) {
                DbRow row;
                row.set("Co", integer(co));
                row.set("AnTm", real(2));
                row.set("ZeroG", real(zeroRangeDefault(plant.scales[co])));
                row.set("DTm", real(1));
                row.set("DAnTm", real(2));
                for (const char* zero : {"D2M", "D2Tm", "VIB"}) row.set(zero, integer(0));
                row.set("BRa", integer(1));
                for (const char* st : {"ST1", "ST2", "ST3"}) row.set(st, std::string(" "));
                row.set("Sp1", real(1));
                row.set("Sp2", integer(1));
                row.set("Sp3", integer(1));
                if (auto added = d.add(kScaleTable, row); !added) return added;
            }
            return {};
        });
    }
    for (const DbRow& row : *rows) {
        const long long co = row.integer("Co");
        // Unlike the step table, an out-of-range Co is skipped and reading goes on.
        if (co < 1 || co > kScaleRows) {
            diag().write("dosing", std::string(kDosingDbName) + " Sc: record with Co " + std::to_string(co) + " skipped");
            continue;
        }
        ScaleRecord& scale = plant.scales[static_cast<int>(co)];
        scale.AnTm = static_cast<float>(row.real("AnTm"));
        scale.ZeroRange = static_cast<float>(row.real("ZeroG"));
        scale.DTm = static_cast<float>(row.real("DTm"));
        scale.DAnTm = static_cast<float>(row.real("DAnTm"));
        scale.D2M = static_cast<float>(row.real("D2M"));
        scale.D2Tm = static_cast<float>(row.real("D2Tm"));
        scale.VIB = static_cast<float>(row.real("VIB"));
        scale.GraphRatio = static_cast<float>(row.real("Sp1"));
        // A stored ratio of 0 reads as 1, the default.
        if (scale.GraphRatio == 0) scale.GraphRatio = 1;
        // The mark may stand anywhere in ST1; a blank or any text without it gives the classic
        // mode.
        scale.AimSet = row.text("ST1").find(kAimAtSetPointMark) != std::string::npos ? 1 : 0;
    }
    return {};
}

// Writes every scale row 1 to kScaleRows in one transaction; the first failing seek or write ends
// it with that error.
Status saveScaleParameters(const Plant& plant) {
    auto db = Database::open(dosingDbPath(plant), dosingDbSchema());
    if (!db) return db.error();
    return db->transaction([&plant](Database& d) -> Status {
        for (int co = 1; co <= kScaleRows; ++co) {
            auto found = d.seek(kScaleTable, {integer(co)});
            if (!found) return found.error();
            DbRow row = scaleValues(plant.scales[co]);
            Status written;
            if (found->has_value()) {
                written = d.update(kScaleTable, {integer(co)}, row);
            } else {
                // A missing row gets Co and the columns scaleValues leaves out, with the same
                // values a fresh table has.
                row.set("Co", integer(co));
                for (const char* st : {"ST2", "ST3"}) row.set(st, std::string(" "));
                row.set("Sp2", integer(1));
                row.set("Sp3", integer(1));
                written = d.add(kScaleTable, row);
            }
            if (!written) return written;
        }
        return {};
    });
}

Status saveDosingStepRow(const Plant& plant, int row) {
    // Checked before packing, since packStepRow indexes plant.dosingSteps by this row.
    if (row < 1 || row > kDosingRows) {
        const std::string message = "dosing step row " + std::to_string(row) + " outside 1..6";
        diag().write("dosing", message);
        return makeError(message);
    }
    const StepTexts texts = packStepRow(plant, row);
    auto db = Database::open(dosingDbPath(plant), dosingDbSchema());
    if (!db) return db.error();
    return db->transaction([&](Database& d) -> Status {
        auto found = d.seek(kStepTable, {integer(row)});
        if (!found) return found.error();
        DbRow values;
        values.set("Mige", texts.mige);
        values.set("Nak", texts.nak);
        values.set("JOn", texts.jogOn);
        values.set("JOff", texts.jogOff);
        values.set("ST1", texts.stepWeight);
        values.set("ST2", texts.nakAuto);
        values.set("ST3", std::string(" "));
        // Sp1 to Sp3 are written as 1, and ST3 as a blank, on every save whatever the row held.
        for (const char* sp : {"Sp1", "Sp2", "Sp3"}) values.set(sp, integer(1));
        if (found->has_value()) return d.update(kStepTable, {integer(row)}, values);
        // Co is set only when adding; an update keeps the stored key.
        values.set("Co", integer(row));
        return d.add(kStepTable, values);
    });
}

}  // namespace kelmar
