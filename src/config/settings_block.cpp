/*
 * Builds, unpacks, packs and saves the numbered setting texts of the settings database. Loading
 * fills each text with its built-in default, overwrites it from table S, unpacks the fixed-width
 * fields into typed values of Plant, then reads the per-user values through the registry module.
 * The pack functions rebuild single texts from the typed values after screens change them, and
 * writeSettingTexts puts chosen texts back into table S inside one transaction. Each packed text
 * is a run of equal-width fields that packedValue reads by field index and width.
 */
#include "config/settings_block.h"

#include <array>


#include "platform/mzslpm_schema.h"
#include "platform/packed_writer.h"
#include "config/registry.h"
#include "core/format.h"
#include "platform/database.h"
#include "platform/diag_log.h"

namespace kelmar {
namespace {

// Zero or negative times gives an empty text.
std::string repeat(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

std::string spaces(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

// The first `count` characters of a UTF-8 text, padded with blanks when it is shorter.
std::string fitCharacters(std::string_view text, int count, char fill) {
    std::string out;
    int taken = 0;
    std::size_t i = 0;
    while (i < text.size() && taken < count) {
        std::size_t next = i + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        out.append(text.substr(i, next - i));
        i = next;
        ++taken;
    }
    out.append(static_cast<std::size_t>(count - taken), fill);
    return out;
}

float field(const std::string& text, int index, int width) {
    return static_cast<float>(packedValue(text, index, width));
}

// Ten fields of 5 characters, 1..5 for gravel and 6..10 for sand, 50 characters in all, the width
// of defaults 19 and 28.
void unpackMoisture(const std::string& text, OneBased<float, 5>& gravel, OneBased<float, 5>& sand) {
    for (int i = 1; i <= 5; ++i) {
        gravel[i] = field(text, i, 5);
        sand[i] = field(text, 5 + i, 5);
    }
}

// Twenty-five 4-character fields in row order: row r, fraction f is field 5*(r-1)+f, so row 2,
// fraction 3 is field 8, characters 29..32.
void unpackGrading(const std::string& text, OneBased<OneBased<float, 5>, 5>& grading) {
    for (int r = 1; r <= 5; ++r) {
        for (int f = 1; f <= 5; ++f) grading[r][f] = field(text, 5 * (r - 1) + f, 4);
    }
}

// The label handed to packField for text n, naming the database and the text number.
std::string settingWhat(int n) { return std::string(kSettingsDbName) + " setting text " + std::to_string(n); }

void keepFirst(Status& first, const Status& next) {
    if (first && !next) first = next;
}

// Seeks each text by its number; a record found replaces the default in memory, and a missing one
// is added holding the default, so the table ends up complete. A failing seek or add ends the
// transaction, but texts already copied into memory stay there.
Status readSettingsTable(Plant& plant) {
    auto db = Database::open(settingsDbPath(plant), settingsDbSchema());
    if (!db) return db.error();
    return db->transaction([&plant](Database& d) -> Status {
        for (int co = 1; co <= kSettingTexts; ++co) {
            auto found = d.seek(kSettingsTable, {static_cast<long long>(co)});
            if (!found) return found.error();
            if (found->has_value()) {
                plant.settings.Texts[co] = (*found)->text("Na");
            } else if (auto added = d.add(kSettingsTable, DbRow{{"Co", static_cast<long long>(co)},
                                                                 {"Na", plant.settings.Texts[co]}});
                       !added) {
                return added;
            }
        }
        return {};
    });
}

}  // namespace

// Each default has the width its unpacking reads; texts 15..18 are 35 three-character fields, bins
// 11..20 at 0.9 and the rest at 2.0.
std::string defaultSettingText(int n) {
    switch (n) {
        case 1: return spaces(100);
        case 2: return repeat("050", 15);
        case 11: return "0004000006000500000500025000100000000100000200000000000000000000000000000.6";
        case 12:
            return "1111111111011110001100000000000000000000000000000000000000000000000000000000000000110000000000000000";
        // Five 20-character entries, each a two-digit port number then its setting; unpackSettings
        // reads the first three, entry 1 giving port 1 with "9600,n,8,1".
        case 13:
            return std::string("019600,n,8,1        ") + "039600,n,8,1        " + "049600,n,8,1        " +
                   "059600,n,8,1        " + "069600,n,8,1        ";
        case 15:
        case 16:
        case 17:
        case 18: return repeat("2.0", 10) + repeat("0.9", 10) + repeat("2.0", 15);
        case 19:
        case 28: return spaces(50);
        case 20:
        case 21:
        case 29:
        case 30: return spaces(100);
        case 22: return spaces(96);
        case 23: return spaces(10);
        case 24: return {};
        case 25: return "000983000200000020000050";
        case 26: return "SPARE1";
        case 27: return "SPARE2";
        case 41: return spaces(58);
        case 42:
        case 43:
        case 44: return {};
        case 54: return "SPARE3";
        case 55: return "SPARE4";
        case 56: return "SPARE5";
        case 57: return "SPARE6";
        default: break;
    }
    if (n >= 45 && n <= 52) return spaces(100);
    // Every number not listed, 0 and numbers above 57 included, gets a single blank.
    return " ";  // 3..10, 14, 31..40, 53: names and reserves
}

void unpackSettings(Plant& plant) {
    SettingsBlock& s = plant.settings;
    for (int n : {26, 27, 54, 55, 56, 57}) {
        if (trimmed(s.Texts[n]).empty()) s.Texts[n] = " ";
    }
    plant.MixerRunSeconds = val(s.Texts[14]);

    s.Texts[40] = fitCharacters(s.Texts[40], 30, ' ');
    // Trimmed, then cut or padded with '0' to 16 digits; digit k is scale k's AutoNak, so "101"
    // becomes "1010000000000000", with scales 1 and 3 on.
    s.Texts[39] = fitCharacters(trimmed(s.Texts[39]), 16, '0');
    for (int scale = 1; scale <= kScaleRows; ++scale) {
        plant.scales[scale].AutoNak = static_cast<int>(packedValue(s.Texts[39], scale, 1));
    }
    // Whatever text 23 held is dropped at each start.
    s.Texts[23] = " ";

    // The timer, limit and option widths here (5, 5 and 1 characters) match packTimers, packLimits
    // and packOptions.
    for (int i = 1; i <= kTimerCount; ++i) s.Timers[i] = field(s.Texts[1], i, 5);
    for (int i = 1; i <= kSmallIntCount; ++i) s.SmallInts[i] = static_cast<int>(packedValue(s.Texts[2], i, 3));
    for (int i = 1; i <= kLimitCount; ++i) s.Limits[i] = field(s.Texts[11], i, 5);
    for (int i = 1; i <= kOptionCount; ++i) s.Options[i] = static_cast<int>(packedValue(s.Texts[12], i, 1));
    // The waiting time is set in whole minutes between 5 and 20.
    if (s.limit(Limit::OrderWaitingMin) < 5) s.limit(Limit::OrderWaitingMin) = 5;
    // Second copies, grading methods and the maker's formula always start in their plain
    // setting; the date column is always printed.
    for (int option : {93, 96, 75, 76}) s.Options[option] = 0;
    s.Options[7] = 1;

    for (int k = 1; k <= 3; ++k) {
        // Entry k is characters 20(k-1)+1..20k; its first two characters give the port number, and
        // from character 3 on, trimmed, the port setting.
        const std::string entry = packedField(s.Texts[13], k, 20);
        s.PortNo[k] = static_cast<int>(packedValue(entry, 1, 2));
        s.PortSetting[k] = trimmed(charactersFrom(entry, 3));
    }

    for (int b = 1; b <= kBinCount; ++b) {
        BinRecord& bin = plant.bins[b];
        // Bin b is characters 3b-2..3b of its text.
        bin.OverRange = field(s.Texts[15], b, 3);
        bin.UnderRange = field(s.Texts[16], b, 3);
        // The tolerances follow the ranges at every start; texts 17 and 18 keep the last save.
        bin.PlusTol = bin.OverRange;
        bin.MinusTol = bin.UnderRange;
    }

    AggregateCorrection& a = plant.aggregates;
    unpackMoisture(s.Texts[19], a.GravelMoisture, a.SandMoisture);
    unpackMoisture(s.Texts[28], a.GravelMoistureUsed, a.SandMoistureUsed);
    unpackGrading(s.Texts[20], a.GravelGrading);
    unpackGrading(s.Texts[21], a.SandGrading);
    unpackGrading(s.Texts[29], a.GravelGradingCopy);
    unpackGrading(s.Texts[30], a.SandGradingCopy);

    for (int scale = 1; scale <= kScaleRows; ++scale) {
        // Scales past ScaleCount get offset 0 whatever text 22 holds.
        plant.scales[scale].ZeroOffset = scale <= plant.ScaleCount ? field(s.Texts[22], scale, 6) : 0.0f;
    }

    // Four 6-character fields; the slump factor below divides setting 2 by the counts above
    // setting 1.
    for (int i = 1; i <= 4; ++i) s.SlumpSettings[i] = field(s.Texts[25], i, 6);
    // Amperes per count above the zero count; a zero count at the top of the converter's
    // range would divide by zero, so the factor then stays 0 until channel 1 replaces it.
    const double span = 4095.0 - s.SlumpSettings[1];
    // Rounded to 10 decimals: a zero count of 95 and a setting 2 of 20 give 20 / 4000 = 0.005.
    s.SlumpFactor = span != 0 ? roundDecimals(s.SlumpSettings[2] / span, 10) : 0.0;
    if (span == 0) diag().write("settings", "setting text 25: zero count 4095 leaves no range; slump factor 0");
}

Status loadSettings(Plant& plant, SettingsStore& store, const Clock& clock) {
    // Defaults come first, so a text missing from the table, or a table that cannot be opened,
    // still unpacks to the built-in values.
    for (int n = 1; n <= kSettingTexts; ++n) plant.settings.Texts[n] = defaultSettingText(n);
    Status first = readSettingsTable(plant);
    // Runs even when the table read failed, on the defaults plus whatever was read before the
    // failure.
    unpackSettings(plant);
    plant.settings.SetupDate = loadSetupDate(store, clock);
    // Only the first failure, of the table read or of the registry load, is returned.
    keepFirst(first, loadRegistryValues(plant, store));
    return first;
}

namespace {

// Numbers outside 1..57 are skipped; an existing record has only Na changed, and a missing one is
// added with its number. The first failing seek, update or add ends the transaction with that
// status.
template <typename Numbers>
Status writeSettingTexts(const Plant& plant, const Numbers& numbers) {
    auto db = Database::open(settingsDbPath(plant), settingsDbSchema());
    if (!db) return db.error();
    return db->transaction([&plant, &numbers](Database& d) -> Status {
        for (int co : numbers) {
            if (co < 1 || co > kSettingTexts) continue;
            const std::vector<DbValue> key{static_cast<long long>(co)};
            auto found = d.seek(kSettingsTable, key);
            if (!found) return found.error();
            const DbRow text{{"Na", plant.settings.Texts[co]}};
            Status written = found->has_value()
                                 ? d.update(kSettingsTable, key, text)
                                 : d.add(kSettingsTable, DbRow{{"Co", static_cast<long long>(co)},
                                                               {"Na", plant.settings.Texts[co]}});
            if (!written) return written;
        }
        return {};
    });
}

}  // namespace

Status saveSettings(const Plant& plant) {
    // Holds 1..57 in order, so saveSettings writes every text.
    std::array<int, kSettingTexts> all{};
    for (int co = 1; co <= kSettingTexts; ++co) all[static_cast<std::size_t>(co - 1)] = co;
    return writeSettingTexts(plant, all);
}

Status saveSettingTexts(const Plant& plant, std::initializer_list<int> texts) { return writeSettingTexts(plant, texts); }

// One digit per option, so option i is character i of text 12, read back with width 1 at start.
void packOptions(Plant& plant) {
    std::string text;
    for (int i = 1; i <= kOptionCount; ++i) {
        text += packField(plant.settings.Options[i], "0", 1, settingWhat(12) + " option " + std::to_string(i));
    }
    plant.settings.Texts[12] = text;
}

void packTimers(Plant& plant) {
    std::string text;
    for (int i = 1; i <= kTimerCount; ++i) {
        // Each timer fills 5 characters in "000.0", e.g. 12.5 becomes "012.5", which field(text,
        // i, 5) reads back.
        text += packField(plant.settings.Timers[i], "000.0", 5, settingWhat(1) + " timer " + std::to_string(i));
    }
    plant.settings.Texts[1] = text;
}

void packLimits(Plant& plant) {
    std::string text;
    for (int i = 1; i <= kLimitCount; ++i) {
        // Only the last limit keeps a decimal; the others are written as whole numbers.
        text += packField(plant.settings.Limits[i], i == kLimitCount ? "0.0" : "0", 5,
                          settingWhat(11) + " limit " + std::to_string(i));
    }
    plant.settings.Texts[11] = text;
}

void packBinRanges(Plant& plant) {
    std::string over, under, plus, minus;
    for (int b = 1; b <= kBinCount; ++b) {
        const BinRecord& bin = plant.bins[b];
        const std::string binNo = " bin " + std::to_string(b);
        // Three characters per bin: a range of 10 % or more loses its decimal rather than
        // pushing every later bin one place to the right.
        over += packField(bin.OverRange, "0.0", 3, settingWhat(15) + binNo);
        under += packField(bin.UnderRange, "0.0", 3, settingWhat(16) + binNo);
        plus += packField(bin.PlusTol, "0.0", 3, settingWhat(17) + binNo);
        minus += packField(bin.MinusTol, "0.0", 3, settingWhat(18) + binNo);
    }
    plant.settings.Texts[15] = over;
    plant.settings.Texts[16] = under;
    plant.settings.Texts[17] = plus;
    plant.settings.Texts[18] = minus;
}

Status packZeroOffsets(Plant& plant, SettingsStore& store) {
    // One packing of the offsets serves the acquisition's ZERO and the end of work alike.
    const std::string text = kelmar::packZeroOffsets(static_cast<const Plant&>(plant));
    plant.settings.Texts[22] = text;
    // Text 22 changes in memory even when the per-user copy fails, and that failure is what is
    // returned.
    return saveZeroOffsetCopy(store, text);
}

// Written as a whole number, which val reads back at start.
void packMixerRunSeconds(Plant& plant) { plant.settings.Texts[14] = formatNumber(plant.MixerRunSeconds, "0"); }

}  // namespace kelmar
