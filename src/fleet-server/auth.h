#pragma once
// Who may log in and what they may see: passwords kept as Argon2id hashes (libsodium),
// sessions named by random tokens of which only a hash is stored, and the slowing of
// failed logins per user name and per address.
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/result.h"
#include "fleet-server/pg.h"

namespace kelmar::fleet_server {

enum class Role { Company, Plant };

struct User {
    std::string name;
    Role role = Role::Plant;
    std::string plant;  // the one plant of a plant manager; "" for the company

    /// Whether this user may see plant `code`'s data.
    bool maySee(const std::string& code) const { return role == Role::Company || code == plant; }
};

/// Initialises libsodium; false when it cannot run (the program then refuses to start).
bool initCrypto();

/// An Argon2id hash text of `password` (libsodium's interactive limits).
Result<std::string> hashPassword(const std::string& password);
bool verifyPassword(const std::string& hash, const std::string& password);

/// A fresh session token: 32 random bytes as URL-safe base64 (43 characters).
std::string newSessionToken();
/// The stored form of a token (hex of its BLAKE2b hash).
std::string tokenHash(const std::string& token);

/// A user name as `user add` accepts it: 1..64 of A-Z a-z 0-9 . _ @ -
bool validUserName(const std::string& name);

/// Failed logins, counted per key ("user:NAME", "addr:IP"). After three failures in a
/// row a key must wait 1 s before its next try, then 2, 4, ... up to 5 minutes; a
/// success clears the user's count. Times come from `now` (seconds, monotonic) so the
/// tests can step them.
class LoginThrottle {
public:
    using Now = std::function<double()>;
    explicit LoginThrottle(Now now);

    /// Seconds still to wait before `key` may try again (0: it may).
    double waitFor(const std::string& key);
    void failed(const std::string& key);
    void succeeded(const std::string& key);

private:
    struct Entry {
        int failures = 0;
        double lastFailure = 0;
        double blockedUntil = 0;
    };
    Now now_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

/// The users and sessions in the central database.
class Accounts {
public:
    explicit Accounts(PgPool& pool, double sessionHours = 12) : pool_(pool), sessionHours_(sessionHours) {}

    /// Adds a user (refused when the name exists).
    static Status addUser(PgConnection& conn, const User& user, const std::string& password);

    /// The user when the name and password match; nullopt when they do not (the same
    /// work is done for an unknown name, so the time taken does not tell names apart).
    Result<std::optional<User>> check(const std::string& name, const std::string& password);
    /// A new session for `user`: its token (the cookie's value).
    Result<std::string> openSession(const User& user, const std::string& address);
    /// The user of a live session; nullopt for an unknown, forged or expired token.
    Result<std::optional<User>> sessionUser(const std::string& token);
    Status closeSession(const std::string& token);
    double sessionHours() const { return sessionHours_; }

private:
    PgPool& pool_;
    double sessionHours_;
    // Sessions looked up in the last few seconds, so that a page polling every
    // 0.7 s does not cost a query each time; a logout here forgets its entry at once.
    struct Cached {
        User user;
        std::chrono::steady_clock::time_point checked;
    };
    std::mutex cacheMutex_;
    std::map<std::string, Cached> cache_;
};

}  // namespace kelmar::fleet_server
