#pragma once
// The dashboard's road to the central PostgreSQL database: libpq connections, every
// statement with its values bound as parameters (never pasted into the SQL text), and
// a small pool so that the server's request threads do not connect for every request.
#include <libpq-fe.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace kelmar::fleet_server {

/// A connection string as it may appear in a log line: the value of every `password`
/// keyword (key=value form) and the password part of a postgresql:// URI replaced by
/// "***".
std::string maskConninfo(const std::string& conninfo);

/// The rows of one query, every value as text; a SQL NULL is an empty optional.
struct PgRows {
    std::vector<std::string> columns;
    std::vector<std::vector<std::optional<std::string>>> rows;

    std::size_t size() const { return rows.size(); }
    /// The text of row r, column c ("" for NULL).
    std::string text(std::size_t r, std::size_t c) const { return rows[r][c].value_or(""); }
    bool isNull(std::size_t r, std::size_t c) const { return !rows[r][c].has_value(); }
    double number(std::size_t r, std::size_t c) const;
};

class PgConnection {
public:
    static Result<std::unique_ptr<PgConnection>> open(const std::string& conninfo);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    /// Runs one statement with `params` bound as $1, $2, ... (text values; an empty
    /// optional binds NULL).
    Result<PgRows> query(const std::string& sql,
                         const std::vector<std::optional<std::string>>& params = {});
    /// Runs SQL text without parameters, possibly several statements (migrations).
    Status script(const std::string& sql);
    bool healthy() const;

private:
    explicit PgConnection(PGconn* conn) : conn_(conn) {}
    PGconn* conn_;
};

/// Connections kept for reuse by the server's threads. A connection whose server went
/// away is dropped on return, so that the next request connects afresh: the pages come
/// back by themselves once the database is up again.
class PgPool {
public:
    explicit PgPool(std::string conninfo, std::size_t keep = 8);

    class Lease {
    public:
        Lease(PgPool* pool, std::unique_ptr<PgConnection> conn) : pool_(pool), conn_(std::move(conn)) {}
        Lease(Lease&&) = default;
        ~Lease();
        PgConnection* operator->() { return conn_.get(); }
        PgConnection& operator*() { return *conn_; }

    private:
        PgPool* pool_;
        std::unique_ptr<PgConnection> conn_;
    };

    Result<Lease> acquire();
    /// Forgets every idle connection (after a failure seen by the watcher).
    void drop();
    const std::string& conninfo() const { return conninfo_; }

private:
    friend class Lease;
    void giveBack(std::unique_ptr<PgConnection> conn);

    std::string conninfo_;
    std::size_t keep_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<PgConnection>> idle_;
};

}  // namespace kelmar::fleet_server
