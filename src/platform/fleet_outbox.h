#pragma once
// The fleet outbox: what the plant's mirror still has to send to the central database.
// The writers note a stored row here in the same SQLite transaction that stores it, so a
// row is in the outbox exactly when it is in its table, whatever moment the program dies
// at. The outbox is a table of its own ("FleetOutbox") beside the plant's tables, made
// the first time it is needed; the tables peers read keep their layout. Nothing of it
// exists unless the data folder holds the fleet site file "fleet.conf".
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"
#include "platform/database.h"

namespace kelmar {

/// The site file that switches the fleet mirror on, in the data folder.
inline constexpr const char* kFleetSiteFile = "fleet.conf";
/// The outbox table's name, in the month databases and in "MzBhp.Mdb".
inline constexpr const char* kFleetOutboxTable = "FleetOutbox";

/// Whether the data folder's batches and designs go to the central database.
/// Asked by the writers at each store (one stat of the site file).
bool fleetMirrorOn(const std::filesystem::path& dataFolder);

/// The data folder of a month database ("<data>/Year2026/MzSvD12.Mdb").
std::filesystem::path dataFolderOfMonth(const std::filesystem::path& monthDatabase);

/// Called by the production writers inside their transaction: notes that row (date,
/// serial) of table S was stored ('B') or got its mixing seconds ('H'), when the data
/// folder's mirror is on; otherwise does nothing.
Status noteBatchInOutbox(Database& db, std::string_view date, double serial, char kind);

/// Called by the design store inside its transaction: notes the design row as saved, its
/// columns as a JSON object (dbRowJson), when the mirror is on.
Status noteDesignInOutbox(Database& db, const std::filesystem::path& dataFolder, const DbRow& row);

/// What the application asks of a running fleet mirror on its poll tick (the mirror itself
/// lives with the program that links the database client).
class FleetMirrorWatch {
public:
    virtual ~FleetMirrorWatch() = default;
    /// 0 while there is nothing to tell the operator; otherwise the alarm's code.
    virtual int alarmCode() const = 0;
    /// Called by the program after the end of work: gives the mirror up to `limit` to send
    /// what the last batches put in the outbox, then stops it. What it cannot send stays
    /// in the outbox for the next start.
    virtual void finish(std::chrono::milliseconds limit) = 0;
};
/// The mirror has failed for longer than the site's alarm delay.
inline constexpr int kFleetMirrorLate = 1;
/// The central database knows this plant's code from another installation.
inline constexpr int kFleetMirrorRefused = 2;

/// A row as a JSON object, column name to value (numbers as numbers, texts as strings,
/// NULL as null). Bytes that are not UTF-8 become U+FFFD so that the text is always
/// valid JSON.
std::string dbRowJson(const DbRow& row);

}  // namespace kelmar
