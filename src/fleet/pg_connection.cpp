#include "fleet/pg_connection.h"

#include <libpq-fe.h>

#include <poll.h>

#include <cctype>
#include <cstdlib>

namespace kelmar::fleet {

namespace {

// libpq's messages end in a line feed and may run over several lines.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The defaults under the caller's string: a link that dies without a word (a cable
// pulled, a firewall dropping packets) is noticed within about 20 s instead of the
// kernel's two hours.
const char* const kDefaultKeys[] = {"connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval",
                                    "keepalives_count", "tcp_user_timeout", "application_name"};
const char* const kDefaultValues[] = {"10", "1", "5", "2", "3", "20000", "kelmar"};

}  // namespace

std::string PgRows::text(std::size_t r, std::size_t c, std::string fallback) const {
    if (r >= rows.size() || c >= rows[r].size() || !rows[r][c]) return fallback;
    return *rows[r][c];
}

std::string maskPassword(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    while (i < text.size()) {
        // "password" as a keyword: at the start or after a blank, followed by optional blanks and "=".
        constexpr std::string_view kKey = "password";
        bool keyword = false;
        if (i + kKey.size() <= text.size() && (i == 0 || std::isspace(static_cast<unsigned char>(text[i - 1])) ||
                                               text[i - 1] == '?' || text[i - 1] == '&')) {
            keyword = true;
            for (std::size_t k = 0; k < kKey.size(); ++k) keyword = keyword && lower(text[i + k]) == kKey[k];
        }
        if (keyword) {
            std::size_t j = i + kKey.size();
            while (j < text.size() && text[j] == ' ') ++j;
            if (j < text.size() && text[j] == '=') {
                ++j;
                while (j < text.size() && text[j] == ' ') ++j;
                out.append(text.substr(i, j - i));
                out += "***";
                if (j < text.size() && text[j] == '\'') {
                    // A quoted value ends at the next quote not escaped by a backslash.
                    ++j;
                    while (j < text.size() && text[j] != '\'') j += text[j] == '\\' ? 2 : 1;
                    if (j < text.size()) ++j;
                } else {
                    while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) && text[j] != '&') ++j;
                }
                i = std::min(j, text.size());
                continue;
            }
        }
        // "scheme://user:password@host": the part between the first ':' after "//" and '@'.
        if (text.substr(i, 3) == "://") {
            const std::size_t start = i + 3;
            const std::size_t at = text.find('@', start);
            const std::size_t end = text.find_first_of(" /?", start);
            if (at != std::string_view::npos && (end == std::string_view::npos || at < end)) {
                const std::size_t colon = text.find(':', start);
                if (colon != std::string_view::npos && colon < at) {
                    out.append(text.substr(i, colon + 1 - i));
                    out += "***";
                    i = at;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

Status checkConninfo(const std::string& conninfo) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    if (options == nullptr) {
        std::string message = error ? oneLine(error) : std::string("out of memory");
        if (error) PQfreemem(error);
        return makeError("connection string refused: " + maskPassword(message));
    }
    bool password = false;
    for (PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
        if (std::string_view(o->keyword) == "password" && o->val != nullptr && *o->val != '\0') password = true;
    }
    PQconninfoFree(options);
    if (password)
        return makeError("connection string refused: it holds a password (put it in the password file, ~/.pgpass or PGPASSFILE, or in PGPASSWORD)");
    return {};
}

Result<PgConnection> PgConnection::connect(const std::string& conninfo) {
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (std::size_t k = 0; k < std::size(kDefaultKeys); ++k) {
        keys.push_back(kDefaultKeys[k]);
        values.push_back(kDefaultValues[k]);
    }
    // The caller's string comes last, so that what it says wins over the defaults.
    keys.push_back("dbname");
    values.push_back(conninfo.c_str());
    keys.push_back(nullptr);
    values.push_back(nullptr);
    pg_conn* conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (conn == nullptr) return makeError("cannot connect: out of memory");
    if (PQstatus(conn) != CONNECTION_OK) {
        std::string message = maskPassword(oneLine(PQerrorMessage(conn)));
        PQfinish(conn);
        return makeError("cannot connect: " + message);
    }
    // The server's notices ("already exists, skipping") are no news to anyone.
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    // Sends never block: a statement waits for the server only as long as the reply timeout.
    PQsetnonblocking(conn, 1);
    return PgConnection(conn);
}

PgConnection::PgConnection(PgConnection&& other) noexcept : conn_(other.conn_), replyTimeout_(other.replyTimeout_) {
    other.conn_ = nullptr;
}

PgConnection& PgConnection::operator=(PgConnection&& other) noexcept {
    if (this != &other) {
        if (conn_) PQfinish(conn_);
        conn_ = other.conn_;
        replyTimeout_ = other.replyTimeout_;
        other.conn_ = nullptr;
    }
    return *this;
}

PgConnection::~PgConnection() {
    if (conn_) PQfinish(conn_);
}

bool PgConnection::healthy() const { return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK; }

void PgConnection::giveUp() {
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
}

// Sends with `send`, then waits for every result of the statement, each handed to `take`,
// never longer than the reply timeout: a connection that does not answer in time is closed.
template <typename Send, typename Take>
Status PgConnection::roundTrip(Send&& send, Take&& take) {
    if (!conn_) return makeError("not connected");
    if (PQstatus(conn_) != CONNECTION_OK) return makeError("connection lost: " + maskPassword(oneLine(PQerrorMessage(conn_))));
    const auto deadline = std::chrono::steady_clock::now() + replyTimeout_;
    auto wait = [&](short events) -> bool {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{PQsocket(conn_), events, 0};
        return ::poll(&p, 1, static_cast<int>(left.count())) > 0;
    };
    if (!send()) return makeError(maskPassword(oneLine(PQerrorMessage(conn_))));
    for (;;) {
        const int flushed = PQflush(conn_);
        if (flushed == 0) break;
        if (flushed < 0 || !wait(POLLOUT | POLLIN)) {
            giveUp();
            return makeError("no answer from the central database within " +
                             std::to_string(replyTimeout_.count() / 1000) + " s; connection closed");
        }
        if (PQconsumeInput(conn_) == 0) break;
    }
    Status first;
    for (;;) {
        while (PQisBusy(conn_)) {
            if (!wait(POLLIN)) {
                giveUp();
                return makeError("no answer from the central database within " +
                                 std::to_string(replyTimeout_.count() / 1000) + " s; connection closed");
            }
            if (PQconsumeInput(conn_) == 0) {
                std::string message = maskPassword(oneLine(PQerrorMessage(conn_)));
                giveUp();
                return makeError("connection lost: " + message);
            }
        }
        PGresult* result = PQgetResult(conn_);
        if (result == nullptr) break;
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            std::string message = oneLine(PQresultErrorMessage(result));
            if (message.empty()) message = oneLine(PQerrorMessage(conn_));
            if (first) first = makeError(maskPassword(message));
        } else if (first) {
            take(result);
        }
        PQclear(result);
    }
    return first;
}

Result<PgRows> PgConnection::exec(std::string_view sql, const std::vector<PgParam>& params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const PgParam& p : params) values.push_back(p ? p->c_str() : nullptr);
    const std::string statement(sql);
    PgRows rows;
    Status done = roundTrip(
        [&] {
            return PQsendQueryParams(conn_, statement.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                     nullptr, nullptr, 0) == 1;
        },
        [&](PGresult* result) {
            rows = PgRows{};
            const int columns = PQnfields(result);
            for (int c = 0; c < columns; ++c) rows.columns.emplace_back(PQfname(result, c));
            const int count = PQntuples(result);
            rows.rows.reserve(static_cast<std::size_t>(count));
            for (int r = 0; r < count; ++r) {
                auto& row = rows.rows.emplace_back();
                for (int c = 0; c < columns; ++c) {
                    if (PQgetisnull(result, r, c)) {
                        row.emplace_back(std::nullopt);
                    } else {
                        row.emplace_back(
                            std::string(PQgetvalue(result, r, c), static_cast<std::size_t>(PQgetlength(result, r, c))));
                    }
                }
            }
            const char* tuples = PQcmdTuples(result);
            rows.affected = tuples && *tuples ? std::strtol(tuples, nullptr, 10) : 0;
        });
    if (!done) return done.error();
    return rows;
}

Status PgConnection::script(std::string_view sql) {
    const std::string text(sql);
    return roundTrip([&] { return PQsendQuery(conn_, text.c_str()) == 1; }, [](PGresult*) {});
}

}  // namespace kelmar::fleet
