#pragma once
// Access codes of the calibration work. Two codes open the calibration screen: the
// operator's code "BunPass" and the master code (a built-in default). Both are kept in the
// per-user settings only as salted PBKDF2-HMAC-SHA256 hashes, never in the clear, and a typed
// code is checked by hashing it with the stored salt and comparing in constant time.
//
// Stored form: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>". The iteration count
// travels with the hash so that it can be raised later without breaking stored codes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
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
/// Called by the calibration screen when the operator changes the code: a code of 1 to 11
/// characters is stored (hashed); anything else is refused and leaves the stored code as it is.
Status changeAccessCode(SettingsStore& store, std::string_view code);
/// Called by maintenance to replace the master code (stored hashed); 1 to 11 characters.
Status changeMasterCode(SettingsStore& store, std::string_view code);

}  // namespace kelmar
