#pragma once
// The rows a plant writes into the central database and the statements that write them:
// idempotent upserts keyed by (plant, working date, serial), a batch's material rows
// replaced as one set, a design's saved version added once. Used by the plant's mirror
// and by the benchmarks; the caller holds the transaction.
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "fleet/pg_connection.h"

namespace kelmar::fleet {

struct MirroredMaterial {
    int bin = 0;                 // 1..35
    std::string materialClass;   // aggregate, cement, water, admixture
    std::string materialKind;    // gravel, sand, cement, water, admixture
    std::string binName;         // "G1", "AD3"
    double setKg = 0;
    double weighedKg = 0;
    std::optional<double> errorPct;  // none where nothing was set
};

struct MirroredBatch {
    std::string workDate;  // "yyyy-mm-dd"
    long long serial = 0;
    double storedAt = 0;   // seconds since the epoch
    long long designCode = 0;
    std::string designName;
    double m3 = 0;
    long long truck = 0;
    long long batchNo = 0;
    bool handEntered = false;
    std::optional<double> mixingS;
    std::string rowJson;  // the plant's own row, column -> value
    std::vector<MirroredMaterial> materials;
};

struct MirroredDesign {
    long long code = 0;
    double changedAt = 0;  // seconds since the epoch
    std::string name;
    std::string contentsJson;
};

/// A number in PostgreSQL's input form (the shortest text that reads back the same).
std::string pgNumber(double value);

/// The material class and kind of a bin by its block (1-5 gravel, 6-10 sand, 11-15
/// cement, 16-20 water, 21-35 admixture) and its name ("G1" … "AD15").
void describeBin(int bin, MirroredMaterial& material);

/// Makes the month partitions of the months these batches fall in (each month asked once
/// per connection through `known`); a month that cannot get its own partition is written
/// to the default one. Outside the data transaction.
void ensureMonths(PgConnection& db, const std::vector<MirroredBatch>& batches, std::vector<std::string>& known);

/// Upserts the batches of one plant and replaces their material rows. A key given twice
/// keeps the later row. Inside the caller's transaction.
Status upsertBatches(PgConnection& db, const std::string& plant, const std::vector<MirroredBatch>& batches);

/// Adds the saved versions of designs; a version already there is left as it is.
Status insertDesigns(PgConnection& db, const std::string& plant, const std::vector<MirroredDesign>& designs);

}  // namespace kelmar::fleet
