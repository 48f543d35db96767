/*
 * Writes the batches and designs mirrored from a plant into the central PostgreSQL database.
 * Batches are first made unique by work date and serial. Each column is then packed into one array
 * literal and bound as one parameter, so a round costs one batch upsert, one delete of the
 * batches' material rows and one insert of the new rows, whatever the number of rows. ensureMonths
 * asks once for each month not yet in the caller's list, and insertDesigns leaves any design
 * version that is already stored untouched.
 */
#include "fleet/central_rows.h"

#include <charconv>
#include <cmath>
#include <map>
#include <tuple>

namespace kelmar::fleet {

namespace {

std::string integer(long long v) { return std::to_string(v); }

// A one-dimensional array in PostgreSQL's text form, bound as one parameter: every element
// quoted (a backslash or quote inside escaped), NULL unquoted.
class ArrayText {
public:
    // Every element is quoted, numbers too, and PostgreSQL casts the quoted text to the array's
    // element type. Example: adding a"b and then nothing gives {"a\"b",NULL}.
    void add(const PgParam& value) {
        text_ += text_.empty() ? "{" : ",";
        ++count_;
        if (!value) {
            text_ += "NULL";
            return;
        }
        text_ += '"';
        for (char c : *value) {
            if (c == '"' || c == '\\') text_ += '\\';
            text_ += c;
        }
        text_ += '"';
    }
    bool empty() const { return count_ == 0; }
    // With no elements the text is {}, which unnest turns into no rows.
    std::string text() const { return text_.empty() ? std::string("{}") : text_ + "}"; }

private:
    std::string text_;
    std::size_t count_ = 0;
};

}  // namespace

std::string pgNumber(double value) {
    // Infinity and NaN are written as 0, so the text is always a plain number.
    if (!std::isfinite(value)) return "0";
    // Negative zero is written as "0" too.
    if (value == 0) return "0";
    char buffer[64];
    // to_chars without a precision writes the shortest text that reads back as the same double,
    // e.g. 0.1 as "0.1".
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// Bins come in blocks of five from 1, and the last block whose first bin is at most `bin` wins.
// Example: bin 13 falls in the cement block (first 11) and is named C3; bin 22 is AD2. Bins below
// 1 fall to gravel (bin 0 gives G0), and bins past 25 stay admixture (27 gives AD7).
void describeBin(int bin, MirroredMaterial& material) {
    struct Block {
        int first;
        const char* cls;
        const char* kind;
        const char* letter;
    };
    static const Block kBlocks[] = {{1, "aggregate", "gravel", "G"},
                                    {6, "aggregate", "sand", "S"},
                                    {11, "cement", "cement", "C"},
                                    {16, "water", "water", "W"},
                                    {21, "admixture", "admixture", "AD"}};
    const Block* block = &kBlocks[0];
    for (const Block& b : kBlocks) {
        if (bin >= b.first) block = &b;
    }
    material.bin = bin;
    material.materialClass = block->cls;
    material.materialKind = block->kind;
    material.binName = block->letter + std::to_string(bin - block->first + 1);
}

void ensureMonths(PgConnection& db, const std::vector<MirroredBatch>& batches, std::vector<std::string>& known) {
    for (const MirroredBatch& b : batches) {
        // The first seven characters of a yyyy-mm-dd date give the month, and "-01" makes it that
        // month's first day.
        const std::string month = b.workDate.substr(0, 7);
        bool seen = false;
        for (const std::string& k : known) seen = seen || k == month;
        if (seen) continue;
        // The month is recorded before the call and whatever it returns, so a refused month is not
        // asked again while the caller keeps the list.
        known.push_back(month);
        // A refusal (no such function on an older schema, a month already in the default
        // partition) leaves the rows to the default partition.
        (void)db.exec("SELECT fleet_ensure_month($1::date)", {month + "-01"});
    }
}

Status upsertBatches(PgConnection& db, const std::string& plant, const std::vector<MirroredBatch>& batches) {
    // One row per key, the later one winning: a statement may not touch a row twice.
    std::map<std::pair<std::string, long long>, const MirroredBatch*> byKey;
    // The later batch in the input overwrites the earlier pointer. The map orders keys by date and
    // then serial, and every array below is filled in that one pass, so element i of each array
    // belongs to the same row.
    for (const MirroredBatch& b : batches) byKey[{b.workDate, b.serial}] = &b;
    if (byKey.empty()) return {};

    // Each column travels as one array: three statements a round, whatever its size, so the
    // server parses and plans them once instead of once per row.
    ArrayText dates, serials, at, designs, names, m3s, trucks, batchNos, hand, mixing, rowsJson;
    ArrayText mDates, mSerials, mBins, mClasses, mKinds, mNames, mSet, mWeighed, mError;
    for (const auto& [key, bp] : byKey) {
        const MirroredBatch& b = *bp;
        dates.add(b.workDate);
        serials.add(integer(b.serial));
        at.add(pgNumber(b.storedAt));
        designs.add(integer(b.designCode));
        names.add(b.designName);
        // m3 is rounded to two decimals before it is sent, e.g. 1.23456 goes as 1.23; the material
        // weights and errors below are rounded the same way.
        m3s.add(pgNumber(std::round(b.m3 * 100) / 100));
        trucks.add(integer(b.truck));
        batchNos.add(integer(b.batchNo));
        // Booleans travel as the t/f literals that the boolean[] cast reads.
        hand.add(b.handEntered ? "t" : "f");
        // An absent mixing time becomes a NULL element, keeping the arrays the same length.
        mixing.add(b.mixingS ? PgParam(pgNumber(*b.mixingS)) : PgParam());
        rowsJson.add(b.rowJson);
        for (const MirroredMaterial& m : b.materials) {
            // Each material row repeats its batch's date and serial, which is the key the delete
            // and the insert below use.
            mDates.add(b.workDate);
            mSerials.add(integer(b.serial));
            mBins.add(integer(m.bin));
            mClasses.add(m.materialClass);
            mKinds.add(m.materialKind);
            mNames.add(m.binName);
            mSet.add(pgNumber(std::round(m.setKg * 100) / 100));
            mWeighed.add(pgNumber(std::round(m.weighedKg * 100) / 100));
            mError.add(m.errorPct ? PgParam(pgNumber(std::round(*m.errorPct * 100) / 100)) : PgParam());
        }
    }
    // stored_at travels as float8 seconds through to_timestamp; on conflict every column is
    // overwritten and mirrored_at is set to now().
    auto done = db.exec(
        "INSERT INTO batches (plant, work_date, serial, stored_at, design_code, design_name, m3, truck, batch_no, "
        "hand_entered, mixing_s, row_s) SELECT $1, v.d, v.s, to_timestamp(v.t), v.dc, v.dn, v.m, v.tr, v.bn, v.h, v.mx, "
        "v.r::jsonb FROM unnest($2::date[], $3::integer[], $4::float8[], $5::integer[], $6::text[], $7::numeric[], "
        "$8::integer[], $9::integer[], $10::boolean[], $11::numeric[], $12::text[]) AS v (d, s, t, dc, dn, m, tr, bn, h, mx, r) "
        "ON CONFLICT (plant, work_date, serial) DO UPDATE SET stored_at = EXCLUDED.stored_at, "
        "design_code = EXCLUDED.design_code, design_name = EXCLUDED.design_name, m3 = EXCLUDED.m3, "
        "truck = EXCLUDED.truck, batch_no = EXCLUDED.batch_no, hand_entered = EXCLUDED.hand_entered, "
        "mixing_s = EXCLUDED.mixing_s, row_s = EXCLUDED.row_s, mirrored_at = now()",
        {plant, dates.text(), serials.text(), at.text(), designs.text(), names.text(), m3s.text(), trucks.text(),
         batchNos.text(), hand.text(), mixing.text(), rowsJson.text()});
    if (!done) return makeError("batches not written: " + done.error().message);

    // The material rows of these batches are replaced as a whole.
    auto removed = db.exec(
        "DELETE FROM batch_materials m USING unnest($2::date[], $3::integer[]) AS k (d, s) "
        "WHERE m.plant = $1 AND m.work_date = k.d AND m.serial = k.s",
        {plant, dates.text(), serials.text()});
    if (!removed) return makeError("material rows not replaced: " + removed.error().message);
    // With no material rows the round ends after the delete.
    if (mBins.empty()) return {};
    auto inserted = db.exec(
        "INSERT INTO batch_materials (plant, work_date, serial, bin, material_class, material_kind, bin_name, set_kg, "
        "weighed_kg, error_pct) SELECT $1, v.* FROM unnest($2::date[], $3::integer[], $4::smallint[], $5::text[], "
        "$6::text[], $7::text[], $8::numeric[], $9::numeric[], $10::numeric[]) AS v",
        {plant, mDates.text(), mSerials.text(), mBins.text(), mClasses.text(), mKinds.text(), mNames.text(), mSet.text(),
         mWeighed.text(), mError.text()});
    if (!inserted) return makeError("material rows not written: " + inserted.error().message);
    return {};
}

Status insertDesigns(PgConnection& db, const std::string& plant, const std::vector<MirroredDesign>& designs) {
    // One statement per design; a (plant, code, changed_at) that is already stored is left as it
    // is, so sending the same version again changes nothing.
    for (const MirroredDesign& d : designs) {
        auto done = db.exec(
            "INSERT INTO designs (plant, code, changed_at, name, contents) VALUES ($1, $2::integer, "
            "to_timestamp($3::float8), $4, $5::jsonb) ON CONFLICT (plant, code, changed_at) DO NOTHING",
            {plant, integer(d.code), pgNumber(d.changedAt), d.name, d.contentsJson});
        if (!done) return makeError("design not written: " + done.error().message);
    }
    return {};
}

}  // namespace kelmar::fleet
