#pragma once
// Access codes of the calibration work. Two codes open the calibration screen: the
// operator's code "BunPass" and the master code (a built-in default). Both are kept in the
// per-user settings only as salted PBKDF2-HMAC-SHA256 hashes, never in the clear, and a typed
// code is checked by hashing it with the stored salt and comparing in constant time.
//
// Stored form: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>". The iteration count
// travels with the hash so that it can be raised later without breaking stored codes.
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/result.h"

namespace kelmar {

class SettingsStore;

inline constexpr const char* kAccessCodeKey = "BunPass";
inline constexpr const char* kMasterCodeKey = "MasterPass";
/// The master code every installation starts with, kept only as its salted hash so that the
/// program itself never carries the code in the clear. A new "BunPass" starts as the same code.
inline constexpr const char* kMasterCodeDefaultHash =
    "pbkdf2-sha256$10000$11d4eab1e7a993325ce7f350d6f59bac$3886336382216ff71c5395494027d4f884854027f94b840c4babf1e18b4dd046";
/// Longest operator code the calibration screen accepts.
inline constexpr int kAccessCodeMaxLength = 11;
/// PBKDF2 rounds of new hashes. A check runs on the one plant thread between two scans and
/// may hash twice (master, then operator code), so one hash is kept near 10 ms to stay within
/// a 30 ms scan; a code of 1..11 digits gains little from more rounds.
inline constexpr int kAccessCodeIterations = 10000;

using Sha256Digest = std::array<std::uint8_t, 32>;

/// SHA-256 of data. Used by the HMAC below and by tests.
Sha256Digest sha256(std::string_view data);
/// HMAC-SHA256. Used by PBKDF2 and by tests.
Sha256Digest hmacSha256(std::string_view key, std::string_view data);
/// PBKDF2-HMAC-SHA256 with a derived key of `length` bytes. Used by the code hashing.
std::vector<std::uint8_t> pbkdf2Sha256(std::string_view password, std::string_view salt, int iterations,
                                       int length);

/// True when a stored value is in the hashed form (anything else is an old clear code).
bool isHashedCode(std::string_view stored);
/// Hashes code with a fresh random salt (from /dev/urandom). Used when a code is stored.
Result<std::string> hashAccessCode(std::string_view code);
/// Checks a typed code against a stored hash in constant time; false for a malformed hash.
bool verifyAccessCode(std::string_view code, std::string_view storedHash);

/// Called by the settings load at start-up: writes the built-in master code's hash to "BunPass"
/// and to the master-code setting when they are empty, and replaces a clear code found in
/// either (an older settings file) by its hash.
Status prepareAccessCodes(SettingsStore& store);
/// Called by the calibration code dialog: true when typed matches the master code or the
/// operator's code.
bool checkAccessCode(const SettingsStore& store, std::string_view typed);
/// The same check against the two stored values as read (an empty master: the default).
bool matchesAccessCodes(std::string_view typed, const std::string& masterHash, const std::string& operatorHash);

/// The calibration code check as the plant thread asks for it. A check hashes the typed
/// code (milliseconds, against a 30 ms scan), so it runs on a thread of its own and the
/// plant thread collects the answer on a later scan. Five wrong codes in a row refuse
/// further tries for a minute, so the code cannot be guessed by trying them all.
class AccessCodeGate {
public:
    static constexpr int kWrongBeforeLock = 5;
    static constexpr double kLockSeconds = 60;

    struct Answer {
        bool accepted = false;
        std::string typed;
    };

    /// `store` holds the codes and outlives the gate.
    explicit AccessCodeGate(const SettingsStore& store) : store_(store) {}
    ~AccessCodeGate();
    AccessCodeGate(const AccessCodeGate&) = delete;
    AccessCodeGate& operator=(const AccessCodeGate&) = delete;

    /// Starts the check of `typed` at `now` (seconds of a steady clock): the stored
    /// hashes are read here, the hashing runs away from the caller. Returns false,
    /// checking nothing, while locked out or while a check runs.
    bool begin(std::string typed, double now);
    /// The answer of a finished check, once; nothing while none is ready.
    std::optional<Answer> poll(double now);
    /// Waits for the running check to finish (the end of work, and tests).
    void wait();
    bool busy() const { return pending_; }
    bool lockedOut(double now) const { return now < lockedUntil_; }
    /// Whole seconds until tries are taken again; 0 when they are.
    int secondsLocked(double now) const;

private:
    const SettingsStore& store_;
    std::thread worker_;
    std::atomic<bool> done_{false};
    bool pending_ = false;  // a check begun and its answer not yet collected
    bool accepted_ = false;  // written by the worker before done_
    std::string typed_;
    int wrong_ = 0;
    double lockedUntil_ = -1;
};
/// Called by the calibration screen when the operator changes the code: a code of 1 to 11
/// characters is stored (hashed); anything else is refused and leaves the stored code as it is.
Status changeAccessCode(SettingsStore& store, std::string_view code);
/// Called by maintenance to replace the master code (stored hashed); 1 to 11 characters.
Status changeMasterCode(SettingsStore& store, std::string_view code);

}  // namespace kelmar
