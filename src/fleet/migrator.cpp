#include "fleet/migrator.h"

#include <algorithm>

namespace kelmar::fleet {

// Generated at build time from src/fleet/migrations/*.sql (embed_sql.cmake).
const std::vector<Migration>& embeddedMigrations();

namespace {

constexpr const char* kComponent = "fleet";
// Any fixed number the dashboard does not use for its own lock.
constexpr const char* kLockKey = "4711280001";

}  // namespace

const std::vector<Migration>& builtInMigrations() {
    static const std::vector<Migration> sorted = [] {
        std::vector<Migration> all = embeddedMigrations();
        std::sort(all.begin(), all.end(), [](const Migration& a, const Migration& b) { return a.version < b.version; });
        return all;
    }();
    return sorted;
}

int newestVersion() { return builtInMigrations().empty() ? 0 : builtInMigrations().back().version; }

Result<int> appliedVersion(PgConnection& db) {
    auto exists = db.exec("SELECT to_regclass('schema_version') IS NOT NULL");
    if (!exists) return exists.error();
    if (exists->text(0, 0) != "t") return 0;
    auto rows = db.exec("SELECT coalesce(max(version), 0) FROM schema_version WHERE component = $1",
                        {std::string(kComponent)});
    if (!rows) return rows.error();
    return std::stoi(rows->text(0, 0, "0"));
}

Result<int> migrate(PgConnection& db) {
    auto current = appliedVersion(db);
    if (!current) return current.error();
    int reached = *current;
    for (const Migration& m : builtInMigrations()) {
        if (m.version <= reached) continue;
        if (Status begun = db.script("BEGIN"); !begun) return begun.error();
        auto fail = [&db, &m](const Error& error) -> Error {
            (void)db.script("ROLLBACK");
            return makeError("migration " + m.name + ": " + error.message);
        };
        if (auto locked = db.exec(std::string("SELECT pg_advisory_xact_lock(") + kLockKey + ")"); !locked)
            return fail(locked.error());
        if (Status made = db.script(
                "CREATE TABLE IF NOT EXISTS schema_version (component text NOT NULL, version integer NOT NULL, "
                "applied_at timestamptz NOT NULL DEFAULT now(), PRIMARY KEY (component, version))");
            !made)
            return fail(made.error());
        // Another program may have applied it while this one waited for the lock.
        auto there = db.exec("SELECT 1 FROM schema_version WHERE component = $1 AND version = $2",
                             {std::string(kComponent), std::to_string(m.version)});
        if (!there) return fail(there.error());
        if (there->rows.empty()) {
            if (Status applied = db.script(m.sql); !applied) return fail(applied.error());
            auto noted = db.exec("INSERT INTO schema_version (component, version) VALUES ($1, $2)",
                                 {std::string(kComponent), std::to_string(m.version)});
            if (!noted) return fail(noted.error());
        }
        if (Status committed = db.script("COMMIT"); !committed) return fail(committed.error());
        reached = m.version;
    }
    return reached;
}

}  // namespace kelmar::fleet
