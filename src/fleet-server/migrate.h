#pragma once
// The dashboard's numbered migrations (src/fleet-server/migrations/NNNN_*.sql, built
// into the program) and the table that records them, `schema_version`, shared with the
// fleet mirror's own migrations under another component name.
#include <string>

#include "core/result.h"
#include "fleet-server/pg.h"

namespace kelmar::fleet_server {

inline constexpr const char* kDashboardComponent = "dashboard";

/// The highest migration number built into the program.
int latestDashboardVersion();

/// Applies every dashboard migration not yet recorded, each in its own transaction with
/// its row in `schema_version`, under an advisory lock so that two servers starting
/// together do not both apply one. Needs the central database's owner. Returns the
/// number applied.
Result<int> applyDashboardMigrations(PgConnection& conn);

/// The dashboard version recorded in the database (0 when none).
Result<int> dashboardVersion(PgConnection& conn);

/// For the tests and the demo only: when the central schema (component "fleet") is not
/// there yet, applies the numbered files of `dir` (src/fleet/migrations) in order and
/// records them as the fleet mirror's migrator would. Returns the number applied.
Result<int> applyCentralSchemaFrom(PgConnection& conn, const std::string& dir);

}  // namespace kelmar::fleet_server
