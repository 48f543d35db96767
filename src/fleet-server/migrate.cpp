/*
 * Applies numbered SQL migrations to the central database and records each one in schema_version
 * under a component name: dashboard for the built-in list, fleet for the central schema files.
 * applyOne handles one version in one transaction. It takes the shared advisory lock, creates
 * schema_version if needed and rereads the recorded version. It runs the SQL and inserts the
 * version's row only when that version is still missing, so servers starting together apply each
 * version once. The two public appliers only choose which versions and SQL to pass to it.
 */
#include "fleet-server/migrate.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/format.h"
#include "fleet-server/dashboard_migrations.h"  // generated: kDashboardMigrations

namespace kelmar::fleet_server {

namespace {

// Created inside each migration's transaction, so the first migration also creates the table.
constexpr const char* kSchemaVersionTable =
    "CREATE TABLE IF NOT EXISTS schema_version ("
    " component text, version int, applied_at timestamptz,"
    " PRIMARY KEY (component, version))";

// One key for every migrator of the central database, so the mirror's and ours never
// run at the same time either.
constexpr const char* kLock = "SELECT pg_advisory_xact_lock(7256301)";

// Gives 0 when the component has no rows yet, through coalesce.
Result<int> recordedVersion(PgConnection& conn, const char* component) {
    auto rows = conn.query("SELECT coalesce(max(version), 0) FROM schema_version WHERE component = $1",
                           {std::string(component)});
    if (!rows) return rows.error();
    return static_cast<int>(rows->number(0, 0));
}

Status applyOne(PgConnection& conn, const char* component, int version, const std::string& sql) {
    if (auto s = conn.script("BEGIN"); !s) return s;
    auto rollback = [&](const Error& e) -> Status {
        (void)conn.script("ROLLBACK");
        return e;
    };
    // The transaction-scoped lock is released by the COMMIT or ROLLBACK that ends this
    // transaction.
    if (auto r = conn.query(kLock); !r) return rollback(r.error());
    if (auto s = conn.script(kSchemaVersionTable); !s) return rollback(s.error());
    auto have = recordedVersion(conn, component);
    if (!have) return rollback(have.error());
    if (*have >= version) {  // another process applied it meanwhile
        (void)conn.script("ROLLBACK");
        return {};
    }
    // A failing migration rolls back its own SQL along with the lock, and the error names the
    // component and version.
    if (auto s = conn.script(sql); !s) {
        return rollback(makeError(std::string(component) + " migration " + std::to_string(version) +
                                  ": " + s.error().message));
    }
    if (auto r = conn.query("INSERT INTO schema_version VALUES ($1, $2, now())",
                            {std::string(component), std::to_string(version)});
        !r) {
        return rollback(r.error());
    }
    return conn.script("COMMIT");
}

}  // namespace

// The number of built-in migrations; version v is kDashboardMigrations[v - 1].
int latestDashboardVersion() { return static_cast<int>(std::size(kDashboardMigrations)); }

Result<int> dashboardVersion(PgConnection& conn) {
    auto exists = conn.query("SELECT to_regclass('schema_version') IS NOT NULL");
    if (!exists) return exists.error();
    // No schema_version table means nothing has been applied yet.
    if (exists->text(0, 0) != "t") return 0;
    return recordedVersion(conn, kDashboardComponent);
}

Result<int> applyDashboardMigrations(PgConnection& conn) {
    auto have = dashboardVersion(conn);
    if (!have) return have.error();
    int applied = 0;
    for (int v = *have + 1; v <= latestDashboardVersion(); ++v) {
        if (auto s = applyOne(conn, kDashboardComponent, v, kDashboardMigrations[v - 1]); !s) return s.error();
        ++applied;
    }
    return applied;
}

Result<int> applyCentralSchemaFrom(PgConnection& conn, const std::string& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.path().extension() == ".sql") files.push_back(entry.path());
    }
    if (ec) return makeError("cannot list " + dir + ": " + ec.message());
    // Sorted by path, so file numbers order correctly only when they share a width, as zero-padded
    // names do.
    std::sort(files.begin(), files.end());
    auto exists = conn.query("SELECT to_regclass('schema_version') IS NOT NULL");
    if (!exists) return exists.error();
    int have = 0;
    if (exists->text(0, 0) == "t") {
        auto v = recordedVersion(conn, "fleet");
        if (!v) return v.error();
        have = *v;
    } else {
        // A central schema made before anything recorded versions counts as version 1.
        auto batches = conn.query("SELECT to_regclass('batches') IS NOT NULL");
        if (!batches) return batches.error();
        if (batches->text(0, 0) == "t") have = 1;
    }
    int applied = 0;
    for (const auto& file : files) {
        // The version is whatever val reads from the file name; files at or below the recorded
        // version are skipped.
        const int version = static_cast<int>(val(file.filename().string()));
        if (version <= have) continue;
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        if (auto s = applyOne(conn, "fleet", version, text.str()); !s) return s.error();
        ++applied;
    }
    return applied;
}

}  // namespace kelmar::fleet_server
