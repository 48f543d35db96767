#pragma once
// The mirror's side of the fleet outbox: what the month databases' and the design
// store's outbox tables hold after the point the central database has confirmed, oldest
// month first and in the order the rows were stored, with each batch's row of table S as
// it is now. The confirmed point ("fleet.cursor" in the data folder: per month the last
// outbox id sent, and the designs' last id) moves only after the central COMMIT returned,
// so a crash between the two sends some rows a second time, which the upserts make
// harmless. The reader only reads the plant's files; it never writes them.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/result.h"
#include "fleet/central_rows.h"
#include "platform/database.h"
#include "platform/read_only_database.h"

namespace kelmar {

struct OutboxBatch {
    std::string month;  // "yyyymm" of the month database
    std::int64_t id = 0;
    std::string key;     // the outbox row's own "WkD/TN", to know it again
    bool found = false;  // the row of table S is there (it always is, as both share a transaction)
    fleet::MirroredBatch batch;
};

struct OutboxDesign {
    std::int64_t id = 0;
    std::string key;  // the outbox row's own "SN/Tm"
    fleet::MirroredDesign design;
};

struct OutboxRound {
    std::vector<OutboxBatch> batches;
    std::vector<OutboxDesign> designs;
    bool empty() const { return batches.empty() && designs.empty(); }
};

/// What a month's row of table S becomes centrally. Used by the reader and the tests.
fleet::MirroredBatch mirroredBatchOf(const DbRow& row);

class OutboxReader {
public:
    explicit OutboxReader(std::filesystem::path dataFolder);

    /// Reads the confirmed point; a missing file is the start of every outbox.
    Status load();
    /// Up to `limit` batches (and every pending design) after the confirmed point. Months
    /// whose files have not changed since they were last found fully sent are not opened.
    Result<OutboxRound> next(std::size_t limit);
    /// Called once the central COMMIT of `round` returned: moves the confirmed point past it
    /// and writes it durably.
    Status confirm(const OutboxRound& round);
    /// Outbox rows after the confirmed point as last read (for the central plants row).
    std::size_t pendingEstimate() const { return pending_; }

private:
    struct Seen {
        std::int64_t sent = 0;
        std::string sentKey;    // the key of outbox row `sent`
        std::string signature;  // of the files when last found fully sent
    };
    std::string signatureOf(const std::filesystem::path& database) const;
    // A file set aside and rebuilt after damage starts its outbox again at 1: when row
    // `sent` is gone or holds another key, the confirmed point goes back to the start
    // (sending a row twice costs nothing; skipping one would lose it).
    void checkOutboxKept(ReadOnlyDatabase& db, const std::string& what, const std::string& keySql, Seen& seen);
    Status save() const;

    std::filesystem::path dataFolder_;
    std::map<std::string, Seen> months_;  // "yyyymm"
    Seen designs_;
    std::size_t pending_ = 0;
};

}  // namespace kelmar
