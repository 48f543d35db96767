/*
 * Stores and finds the slump reference curves kept in table SL. slumpGabRead caches every SL row's
 * key and curve texts in plant.slumpRefs; findSlumpCurves searches only that cache, so it sees a
 * save once slumpGabRead has run again. slumpDataSave packs measured curve 3 into two texts of 50
 * and 40 points and writes them as both reference pairs. Each point is a four-character field
 * holding tenths.
 */
#include "calibration/slump_curves.h"

#include "platform/mzslpm_schema.h"
#include "platform/packed_writer.h"
#include "core/format.h"
#include "platform/database.h"

namespace kelmar {
namespace {

constexpr int kFirstTextPoints = 50;
constexpr int kFieldWidth = 4;

// Each point is the slump in tenths, "0000".
std::string packPoints(const OneBased<float, 100>& curve, int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) {
        text += packField(decimalOf(curve[i]) * 10, "0000", kFieldWidth,
                          std::string(kSettingsDbName) + " SL second " + std::to_string(i));
    }
    return text;
}

void unpackCurve(const std::string& text, OneBased<float, 100>& curve) {
    for (int i = 1; i <= kSlumpPoints; ++i) {
        // Point i comes from the i-th field of width 4 and is divided by 10, so a stored 125
        // becomes 12.5.
        curve[i] = static_cast<float>(packedValue(text, i, kFieldWidth) / 10);
    }
}

}  // namespace

int volumeClass(double m3) {
    // Each bound belongs to its own class: 1.0 gives 1, 1.2 gives 2, and anything above 3.5 falls
    // out of the loop as 7.
    const double bounds[] = {1.0, 1.5, 2.0, 2.5, 3.0, 3.5};
    int c = 1;
    for (double bound : bounds) {
        if (m3 <= bound) return c;
        ++c;
    }
    return c;
}

Status slumpGabRead(Plant& plant) {
    plant.slumpRefs.clear();
    auto db = Database::open(settingsDbPath(plant), settingsDbSchema());
    if (!db) return db.error();
    auto rows = db->query("SELECT SN, HCo, Seq, P11, P12, P21, P22 From SL ORDER BY SN, HCo, Seq;");
    if (!rows) return rows.error();
    for (const DbRow& row : *rows) {
        plant.slumpRefs.push_back(SlumpRef{row.text("SN"), row.text("HCo"), row.text("SeQ"), row.text("P11"),
                                           row.text("P12"), row.text("P21"), row.text("P22")});
    }
    return {};
}

Status slumpDataSave(Plant& plant, const SlumpKey& key) {
    OneBased<float, 100>& measured = plant.SlumpCurves[3];
    for (int i = 1; i <= kSlumpPoints; ++i) {
        // Clamped in place: the measured curve in the plant changes too, not only the stored text.
        if (measured[i] < 0) measured[i] = 0;
    }
    // Points 1..50 go to P11/P21 as 200 characters and 51..90 to P12/P22 as 160; unpackCurve reads
    // the two joined back as one text.
    const std::string first = packPoints(measured, 1, kFirstTextPoints);
    const std::string second = packPoints(measured, kFirstTextPoints + 1, kSlumpPoints);

    // The row key is the number in the first four characters of the design label, the code label
    // padded with zeros and cut to ten characters ("12" becomes "1200000000"), and the class
    // label's number.
    const double sn = val(characters(key.designLabel, 1, 4));
    const std::string code = characters(key.codeLabel + "0000000000", 1, 10);
    const long long volume = static_cast<long long>(val(key.classLabel));
    const std::vector<DbValue> dbKey{sn, code, volume};

    auto db = Database::open(settingsDbPath(plant), settingsDbSchema());
    if (!db) return db.error();
    return db->transaction([&](Database& d) -> Status {
        auto found = d.seek(kSlumpTable, dbKey);
        if (!found) return found.error();
        // The same curve is written as both reference pairs; an existing row changes only these
        // four columns.
        DbRow curves{{"P11", first}, {"P12", second}, {"P21", first}, {"P22", second}};
        if (found->has_value()) return d.update(kSlumpTable, dbKey, curves);
        curves.set("SN", sn).set("HCo", code).set("SeQ", volume);
        for (const char* blank : {"Tp", "P31", "P32", "ST1"}) curves.set(blank, std::string(" "));
        return d.add(kSlumpTable, curves);
    });
}

void findSlumpCurves(Plant& plant, int volumeClass) {
    const double design = plant.finished[4].SN;
    for (const SlumpRef& ref : plant.slumpRefs) {
        // Only rows with code 0 match; the first match in the cached key order fills both curves
        // and ends the search.
        if (val(ref.HCo) != 0 || val(ref.SN) != design || val(ref.SeQ) != volumeClass) continue;
        unpackCurve(ref.P11 + ref.P12, plant.SlumpCurves[1]);
        unpackCurve(ref.P21 + ref.P22, plant.SlumpCurves[2]);
        return;
    }
}

}  // namespace kelmar
