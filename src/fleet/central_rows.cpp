#include "fleet/central_rows.h"

#include <charconv>
#include <cmath>
#include <map>
#include <tuple>

namespace kelmar::fleet {

namespace {

// Rows per statement: a batch row binds 11 values and a material row 9, well below the
// 65535 a statement may bind.
constexpr std::size_t kBatchesPerStatement = 1000;
constexpr std::size_t kMaterialsPerStatement = 6000;

std::string integer(long long v) { return std::to_string(v); }

void placeholders(std::string& sql, int& next, int count, const char* const* casts) {
    sql += '(';
    for (int k = 0; k < count; ++k) {
        if (k) sql += ',';
        sql += '$' + std::to_string(next++);
        sql += casts[k];
    }
    sql += ')';
}

}  // namespace

std::string pgNumber(double value) {
    if (!std::isfinite(value)) return "0";
    if (value == 0) return "0";
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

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
        const std::string month = b.workDate.substr(0, 7);
        bool seen = false;
        for (const std::string& k : known) seen = seen || k == month;
        if (seen) continue;
        known.push_back(month);
        // A refusal (no such function on an older schema, a month already in the default
        // partition) leaves the rows to the default partition.
        (void)db.exec("SELECT fleet_ensure_month($1::date)", {month + "-01"});
    }
}

Status upsertBatches(PgConnection& db, const std::string& plant, const std::vector<MirroredBatch>& batches) {
    // One row per key, the later one winning: a statement may not touch a row twice.
    std::map<std::pair<std::string, long long>, const MirroredBatch*> byKey;
    for (const MirroredBatch& b : batches) byKey[{b.workDate, b.serial}] = &b;
    std::vector<const MirroredBatch*> rows;
    rows.reserve(byKey.size());
    for (const auto& [key, b] : byKey) rows.push_back(b);

    static const char* const kBatchCasts[] = {"::date", "::integer", "::float8", "::integer", "",       "::numeric",
                                              "::integer", "::integer", "::boolean", "::numeric", "::jsonb"};
    static const char* const kMaterialCasts[] = {"::date", "::integer", "::smallint", "", "", "", "::numeric", "::numeric",
                                                 "::numeric"};
    for (std::size_t from = 0; from < rows.size(); from += kBatchesPerStatement) {
        const std::size_t to = std::min(rows.size(), from + kBatchesPerStatement);
        std::vector<PgParam> params{plant};
        std::string sql =
            "INSERT INTO batches AS b (plant, work_date, serial, stored_at, design_code, design_name, m3, truck, "
            "batch_no, hand_entered, mixing_s, row_s) SELECT $1, v.work_date, v.serial, to_timestamp(v.at), "
            "v.design_code, v.design_name, v.m3, v.truck, v.batch_no, v.hand_entered, v.mixing_s, v.row_s FROM (VALUES ";
        int next = 2;
        for (std::size_t i = from; i < to; ++i) {
            const MirroredBatch& b = *rows[i];
            if (i > from) sql += ',';
            placeholders(sql, next, 11, kBatchCasts);
            params.insert(params.end(), {b.workDate, integer(b.serial), pgNumber(b.storedAt), integer(b.designCode),
                                         b.designName, pgNumber(std::round(b.m3 * 100) / 100), integer(b.truck),
                                         integer(b.batchNo), std::string(b.handEntered ? "true" : "false"),
                                         b.mixingS ? PgParam(pgNumber(*b.mixingS)) : PgParam(), b.rowJson});
        }
        sql += ") AS v (work_date, serial, at, design_code, design_name, m3, truck, batch_no, hand_entered, mixing_s, "
               "row_s) ";
        sql += "ON CONFLICT (plant, work_date, serial) DO UPDATE SET stored_at = EXCLUDED.stored_at, "
               "design_code = EXCLUDED.design_code, design_name = EXCLUDED.design_name, m3 = EXCLUDED.m3, "
               "truck = EXCLUDED.truck, batch_no = EXCLUDED.batch_no, hand_entered = EXCLUDED.hand_entered, "
               "mixing_s = EXCLUDED.mixing_s, row_s = EXCLUDED.row_s, mirrored_at = now()";
        if (auto done = db.exec(sql, params); !done) return makeError("batches not written: " + done.error().message);

        // The material rows of these batches are replaced as a whole.
        std::vector<PgParam> keyParams{plant};
        std::string remove = "DELETE FROM batch_materials m USING (VALUES ";
        next = 2;
        static const char* const kKeyCasts[] = {"::date", "::integer"};
        for (std::size_t i = from; i < to; ++i) {
            if (i > from) remove += ',';
            placeholders(remove, next, 2, kKeyCasts);
            keyParams.insert(keyParams.end(), {rows[i]->workDate, integer(rows[i]->serial)});
        }
        remove += ") AS k (work_date, serial) WHERE m.plant = $1 AND m.work_date = k.work_date AND m.serial = k.serial";
        if (auto done = db.exec(remove, keyParams); !done)
            return makeError("material rows not replaced: " + done.error().message);

        std::vector<PgParam> mparams{plant};
        std::string insert;
        std::size_t inStatement = 0;
        auto flush = [&]() -> Status {
            if (inStatement == 0) return {};
            auto done = db.exec("INSERT INTO batch_materials (plant, work_date, serial, bin, material_class, "
                                "material_kind, bin_name, set_kg, weighed_kg, error_pct) SELECT $1, v.* FROM (VALUES " +
                                    insert + ") AS v",
                                mparams);
            mparams.assign(1, plant);
            insert.clear();
            inStatement = 0;
            next = 2;
            if (!done) return makeError("material rows not written: " + done.error().message);
            return {};
        };
        next = 2;
        for (std::size_t i = from; i < to; ++i) {
            const MirroredBatch& b = *rows[i];
            for (const MirroredMaterial& m : b.materials) {
                if (inStatement) insert += ',';
                placeholders(insert, next, 9, kMaterialCasts);
                mparams.insert(mparams.end(),
                               {b.workDate, integer(b.serial), integer(m.bin), m.materialClass, m.materialKind, m.binName,
                                pgNumber(std::round(m.setKg * 100) / 100), pgNumber(std::round(m.weighedKg * 100) / 100),
                                m.errorPct ? PgParam(pgNumber(std::round(*m.errorPct * 100) / 100)) : PgParam()});
                if (++inStatement == kMaterialsPerStatement) {
                    if (Status s = flush(); !s) return s;
                }
            }
        }
        if (Status s = flush(); !s) return s;
    }
    return {};
}

Status insertDesigns(PgConnection& db, const std::string& plant, const std::vector<MirroredDesign>& designs) {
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
