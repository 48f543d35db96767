#pragma once
// A connection to the central PostgreSQL database through libpq. Every statement binds
// its values (PQexecParams), so that no text a plant or an operator typed ever becomes
// part of the SQL. Messages that may carry the connection string pass through
// maskPassword first: a password never reaches a log or a screen.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

struct pg_conn;

namespace kelmar::fleet {

/// A bound value: text in PostgreSQL's input form, or NULL.
using PgParam = std::optional<std::string>;

/// The rows of a statement, every value as text (NULL as nullopt), in column order.
struct PgRows {
    std::vector<std::string> columns;
    std::vector<std::vector<std::optional<std::string>>> rows;
    long affected = 0;  // rows an INSERT, UPDATE or DELETE touched

    /// The value of row r, column c, or fallback when NULL.
    std::string text(std::size_t r, std::size_t c, std::string fallback = "") const;
};

/// `text` with every password it holds replaced by "***": the "password=" keyword of a
/// connection string (quoted or not) and the password of a "postgresql://user:pw@" URI.
std::string maskPassword(std::string_view text);

/// Checks a connection string without connecting: it must parse, and a password inside it
/// is refused (it comes from the password file or PGPASSWORD, as libpq users expect).
/// The error names the unknown option or the fault in one line, masked.
Status checkConninfo(const std::string& conninfo);

class PgConnection {
public:
    /// Connects with the string's settings; where it does not say otherwise a dead link is
    /// noticed within seconds (connect_timeout, TCP keepalives, tcp_user_timeout). The
    /// error is libpq's message in one line, masked.
    static Result<PgConnection> connect(const std::string& conninfo);

    PgConnection(PgConnection&& other) noexcept;
    PgConnection& operator=(PgConnection&& other) noexcept;
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;
    ~PgConnection();

    /// One statement with bound parameters ($1, $2, …).
    Result<PgRows> exec(std::string_view sql, const std::vector<PgParam>& params = {});
    /// Several statements without parameters in one call (the migrations).
    Status script(std::string_view sql);
    /// False once the link broke; the caller connects again.
    bool healthy() const;
    /// How long a statement may wait for the server's answer before the connection is given
    /// up as dead (default 60 s). The TCP settings notice a link that drops packets; this
    /// also catches one that takes them and never answers.
    void setReplyTimeout(std::chrono::milliseconds limit) { replyTimeout_ = limit; }

private:
    explicit PgConnection(pg_conn* conn) : conn_(conn) {}
    template <typename Send, typename Take>
    Status roundTrip(Send&& send, Take&& take);
    void giveUp();
    pg_conn* conn_ = nullptr;
    std::chrono::milliseconds replyTimeout_{60000};
};

}  // namespace kelmar::fleet
