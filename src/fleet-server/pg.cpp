#include "fleet-server/pg.h"

#include <regex>

#include "core/format.h"

namespace kelmar::fleet_server {

std::string maskConninfo(const std::string& conninfo) {
    // URI form: scheme://user:secret@host
    static const std::regex uri(R"(((?:postgres|postgresql)://[^:/@\s]*:)([^@\s]*)(@))",
                                std::regex::icase);
    // URI query parameter: ?password=secret&...
    static const std::regex uriParam(R"(([?&]password=)([^&\s]*))", std::regex::icase);
    // A URI may stand inside a longer text (a log line): both forms are looked for.
    std::string out = std::regex_replace(conninfo, uri, "$1***$3");
    out = std::regex_replace(out, uriParam, "$1***");
    static const std::regex keyValueOnly(R"((^|[\s])(password\s*=\s*)('(?:[^'\\]|\\.)*'|[^\s]*))",
                                         std::regex::icase);
    return std::regex_replace(out, keyValueOnly, "$1$2***");
}

double PgRows::number(std::size_t r, std::size_t c) const { return val(text(r, c)); }

Result<std::unique_ptr<PgConnection>> PgConnection::open(const std::string& conninfo) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    if (conn == nullptr) return makeError("out of memory connecting to the database");
    if (PQstatus(conn) != CONNECTION_OK) {
        std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        // libpq's message never carries the password, but the connection string may
        // be echoed back in some messages: mask it as every log line does.
        return makeError(maskConninfo(message));
    }
    // Server notices ("relation ... already exists, skipping") are no failures: not printed.
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    // The dashboard's statements are short and many: compiling them (JIT) costs more
    // than it saves.
    PGresult* res = PQexec(conn, "SET jit = off");
    PQclear(res);
    return std::unique_ptr<PgConnection>(new PgConnection(conn));
}

PgConnection::~PgConnection() { PQfinish(conn_); }

bool PgConnection::healthy() const { return PQstatus(conn_) == CONNECTION_OK; }

Result<PgRows> PgConnection::query(const std::string& sql,
                                   const std::vector<std::optional<std::string>>& params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    PGresult* res = PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                 values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        std::string message = PQresultErrorMessage(res);
        if (message.empty()) message = PQerrorMessage(conn_);
        PQclear(res);
        return makeError(trimmed(message, " \n"));
    }
    PgRows rows;
    const int nf = PQnfields(res);
    const int nt = PQntuples(res);
    for (int c = 0; c < nf; ++c) rows.columns.emplace_back(PQfname(res, c));
    rows.rows.reserve(static_cast<std::size_t>(nt));
    for (int r = 0; r < nt; ++r) {
        auto& row = rows.rows.emplace_back();
        row.reserve(static_cast<std::size_t>(nf));
        for (int c = 0; c < nf; ++c) {
            if (PQgetisnull(res, r, c)) row.emplace_back(std::nullopt);
            else row.emplace_back(std::string(PQgetvalue(res, r, c), static_cast<std::size_t>(PQgetlength(res, r, c))));
        }
    }
    PQclear(res);
    return rows;
}

Status PgConnection::script(const std::string& sql) {
    PGresult* res = PQexec(conn_, sql.c_str());
    const ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        std::string message = PQresultErrorMessage(res);
        PQclear(res);
        return makeError(trimmed(message, " \n"));
    }
    PQclear(res);
    return {};
}

PgPool::PgPool(std::string conninfo, std::size_t keep) : conninfo_(std::move(conninfo)), keep_(keep) {}

PgPool::Lease::~Lease() {
    if (pool_ != nullptr && conn_) pool_->giveBack(std::move(conn_));
}

Result<PgPool::Lease> PgPool::acquire() {
    {
        std::lock_guard lock(mutex_);
        while (!idle_.empty()) {
            std::unique_ptr<PgConnection> conn = std::move(idle_.back());
            idle_.pop_back();
            if (conn->healthy()) return Lease(this, std::move(conn));
        }
    }
    auto conn = PgConnection::open(conninfo_);
    if (!conn) return conn.error();
    return Lease(this, std::move(conn.value()));
}

void PgPool::giveBack(std::unique_ptr<PgConnection> conn) {
    if (!conn->healthy()) return;
    std::lock_guard lock(mutex_);
    if (idle_.size() < keep_) idle_.push_back(std::move(conn));
}

void PgPool::drop() {
    std::lock_guard lock(mutex_);
    idle_.clear();
}

}  // namespace kelmar::fleet_server
