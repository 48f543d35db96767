/*
 * Hashes passwords into Argon2id texts and checks them, makes session tokens whose BLAKE2b hex is
 * the only form written to the database, slows repeated failed logins per key, and keeps the
 * dashboard_users and dashboard_sessions rows. A login runs Accounts::check, then openSession
 * stores the hash of a new token with its expiry. Later requests pass the token to sessionUser,
 * which answers from an in-memory cache for up to 5 s and otherwise from the database.
 * closeSession forgets the cache entry, then deletes the row. initCrypto must succeed before any
 * other function here calls into libsodium.
 */
#include "fleet-server/auth.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>

namespace kelmar::fleet_server {

// sodium_init returns 0 on first success and 1 when already initialised, so both count as ready;
// only a negative value fails.
bool initCrypto() { return sodium_init() >= 0; }

Result<std::string> hashPassword(const std::string& password) {
    char out[crypto_pwhash_STRBYTES];
    // The encoded text carries its own salt and limits, so verifyPassword needs nothing but this
    // text and the password.
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        return makeError("not enough memory to hash the password");
    }
    return std::string(out);
}

// Algorithm, salt and limits are read from the hash text itself; a hash text it cannot parse also
// gives false.
bool verifyPassword(const std::string& hash, const std::string& password) {
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string newSessionToken() {
    // 32 random bytes give 43 URL-safe characters without padding; the buffer size also counts the
    // terminating zero, and the text can go into a cookie unescaped.
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    char text[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return text;
}

std::string tokenHash(const std::string& token) {
    unsigned char hash[32];
    // Unkeyed generic hash (BLAKE2b) to 32 bytes; the database keeps only this, so its rows cannot
    // be presented as cookies.
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    // 64 hex digits plus the terminating zero.
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    return hex;
}

bool validUserName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '@' || c == '-';
    });
}

LoginThrottle::LoginThrottle(Now now) : now_(std::move(now)) {}

double LoginThrottle::waitFor(const std::string& key) {
    std::lock_guard lock(mutex_);
    const double now = now_();
    // Forget keys quiet for an hour, so the table cannot grow without end.
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Each call prunes keys with no failure in the last hour and no running block, so the map
        // holds only recent keys.
        if (now - it->second.lastFailure > 3600 && it->second.blockedUntil < now) it = entries_.erase(it);
        else ++it;
    }
    auto it = entries_.find(key);
    // An unknown or pruned key has nothing to wait for.
    if (it == entries_.end()) return 0;
    return std::max(0.0, it->second.blockedUntil - now);
}

void LoginThrottle::failed(const std::string& key) {
    std::lock_guard lock(mutex_);
    const double now = now_();
    Entry& e = entries_[key];
    ++e.failures;
    e.lastFailure = now;
    // Counting from the third failure the wait doubles: 3 failures give 1 s, 4 give 2 s, 11 give
    // 256 s, and from 12 on it stays at 300 s. Fewer than 3 leave blockedUntil as it was.
    if (e.failures >= 3) e.blockedUntil = now + std::min(300.0, std::pow(2.0, e.failures - 3));
}

void LoginThrottle::succeeded(const std::string& key) {
    std::lock_guard lock(mutex_);
    // The key is forgotten entirely, so its next failure counts as the first.
    entries_.erase(key);
}

Status Accounts::addUser(PgConnection& conn, const User& user, const std::string& password) {
    // The name and plant are checked before any hashing, and an existing name is refused before
    // the insert.
    if (!validUserName(user.name)) return makeError("a user name is 1 to 64 of A-Z a-z 0-9 . _ @ -");
    if (user.role == Role::Plant && user.plant.empty()) return makeError("a plant user needs --plant CODE");
    auto hash = hashPassword(password);
    if (!hash) return hash.error();
    auto exists = conn.query("SELECT 1 FROM dashboard_users WHERE name = $1", {user.name});
    if (!exists) return exists.error();
    if (exists->size() > 0) return makeError("user " + user.name + " exists already");
    // The role is stored as "company" or "plant", the texts userOf reads back; a company user's
    // plant column is NULL.
    auto r = conn.query(
        "INSERT INTO dashboard_users (name, role, plant, password_hash) VALUES ($1, $2, $3, $4)",
        {user.name, std::string(user.role == Role::Company ? "company" : "plant"),
         user.role == Role::Plant ? std::optional<std::string>(user.plant) : std::nullopt, *hash});
    if (!r) return r.error();
    return {};
}

namespace {

User userOf(const PgRows& rows, std::size_t r) {
    User u;
    u.name = rows.text(r, 0);
    u.role = rows.text(r, 1) == "company" ? Role::Company : Role::Plant;
    u.plant = rows.text(r, 2);
    return u;
}

// A hash to verify against when the name is unknown, made once.
const std::string& decoyHash() {
    // A function-local static, so the decoy is hashed once on first use and shared by all later
    // calls.
    static const std::string hash = hashPassword("no such user").valueOr("");
    return hash;
}

}  // namespace

Result<std::optional<User>> Accounts::check(const std::string& name, const std::string& password) {
    auto conn = pool_.acquire();
    if (!conn) return conn.error();
    auto rows = (*conn)->query("SELECT name, role, plant, password_hash FROM dashboard_users WHERE name = $1",
                               {name});
    if (!rows) return rows.error();
    if (rows->size() == 0) {
        (void)verifyPassword(decoyHash(), password);
        return std::optional<User>();
    }
    // A wrong password is an empty optional, not an error; errors come only from the pool or the
    // query.
    if (!verifyPassword(rows->text(0, 3), password)) return std::optional<User>();
    return std::optional<User>(userOf(*rows, 0));
}

Result<std::string> Accounts::openSession(const User& user, const std::string& address) {
    auto conn = pool_.acquire();
    if (!conn) return conn.error();
    const std::string token = newSessionToken();
    auto r = (*conn)->query(
        "INSERT INTO dashboard_sessions (token_hash, user_name, expires_at, address)"
        " VALUES ($1, $2, now() + make_interval(secs => $3::double precision), $4)",
        {tokenHash(token), user.name, std::to_string(sessionHours_ * 3600.0), address});
    if (!r) return r.error();
    // Sessions that ran out are cleared when a new one opens.
    (void)(*conn)->query("DELETE FROM dashboard_sessions WHERE expires_at < now()");
    return token;
}

Result<std::optional<User>> Accounts::sessionUser(const std::string& token) {
    // Empty or over-long texts are refused before hashing or querying; real tokens are 43
    // characters.
    if (token.empty() || token.size() > 128) return std::optional<User>();
    const std::string hash = tokenHash(token);
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(cacheMutex_);
        auto it = cache_.find(hash);
        if (it != cache_.end() && now - it->second.checked < std::chrono::seconds(5)) return std::optional<User>(it->second.user);
        // Past 10000 entries the whole cache is dropped at once.
        if (cache_.size() > 10000) cache_.clear();
    }
    auto conn = pool_.acquire();
    if (!conn) return conn.error();
    auto rows = (*conn)->query(
        "SELECT u.name, u.role, u.plant FROM dashboard_sessions s JOIN dashboard_users u ON u.name = s.user_name"
        " WHERE s.token_hash = $1 AND s.expires_at > now()",
        {hash});
    if (!rows) return rows.error();
    // The lock is not held during the query, so two concurrent misses may both query; the later
    // write wins.
    std::lock_guard lock(cacheMutex_);
    if (rows->size() == 0) {
        // An unknown or expired token is removed so a cached copy cannot answer for it again.
        cache_.erase(hash);
        return std::optional<User>();
    }
    cache_[hash] = Cached{userOf(*rows, 0), now};
    return std::optional<User>(userOf(*rows, 0));
}

Status Accounts::closeSession(const std::string& token) {
    {
        std::lock_guard lock(cacheMutex_);
        // Dropping the entry first makes the next sessionUser call go to the database instead of
        // answering from the cache for up to 5 s.
        cache_.erase(tokenHash(token));
    }
    auto conn = pool_.acquire();
    if (!conn) return conn.error();
    auto r = (*conn)->query("DELETE FROM dashboard_sessions WHERE token_hash = $1", {tokenHash(token)});
    if (!r) return r.error();
    return {};
}

}  // namespace kelmar::fleet_server
