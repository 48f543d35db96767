#pragma once
// The central schema, created and brought up to date by the programs that use it. The
// numbered files of src/fleet/migrations are built into the program; each is applied
// once, in order, in a transaction of its own, and recorded in
// schema_version (component 'fleet', version). Other components (the dashboard) keep
// their own numbers in the same table.
#include <string>
#include <vector>

#include "core/result.h"
#include "fleet/pg_connection.h"

namespace kelmar::fleet {

struct Migration {
    int version = 0;
    std::string name;  // "0001_central.sql"
    std::string sql;
};

/// The migrations built into this program, in version order.
const std::vector<Migration>& builtInMigrations();

/// The newest version built in.
int newestVersion();

/// The fleet version the database holds (0 when none, or no schema_version table).
Result<int> appliedVersion(PgConnection& db);

/// Applies every built-in migration the database lacks, under an advisory lock so that two
/// programs starting together apply each file once. Returns the version reached.
Result<int> migrate(PgConnection& db);

}  // namespace kelmar::fleet
