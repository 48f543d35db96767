/*
 * Keeps the utility's four access codes as salted hashes under Code1..Code4 in the settings store,
 * and falls back to a built-in hash for any slot that is empty. prepareSetupCodes runs at start
 * and rewrites each slot that does not yet hold a hash: an empty slot gets its built-in hash, and
 * a clear-text entry is hashed in place. checkSetupCode then matches the typed code against slots
 * 1 to 4 in order. changeSetupCode rewrites only the slot the operator entered with.
 */
#include "setup-utility/setup_codes.h"

#include <array>

#include "config/access_code.h"
#include "core/format.h"
#include "platform/diag_log.h"
#include "platform/settings_store.h"

namespace kelmar {
namespace {

// The hashes of the codes every installation starts with, in slot order.
constexpr std::array<const char*, kSetupCodeCount> kBuiltInHashes{
    "pbkdf2-sha256$10000$18c64e4d3510bcde9c0f0122c12b321d$dcc33bd191b97690a385102e1517a3fa165da424d8cf2493e851f9d99fa6aa88",
    "pbkdf2-sha256$10000$afdd2d584272c46a69bbb6f4c8996cc4$7dd7d5f7930a28f65cfc4cda372ba867dc85df51dfa9de95e6781ffb5f4dc2e7",
    "pbkdf2-sha256$10000$b311867cce9fc93742189ea3a12dd454$5656c3de51cd903129d1875803be8c661636af9fcf06fc3fad230de6f0e01baf",
    "pbkdf2-sha256$10000$53a78c8c710394cf5a75b45064928981$b6a9c116ade1969848b9e5aa5c8fe411a40afc9a9394364df58204db37acbc32",
};

// slot must be 1..4, because it indexes the built-in table at slot - 1.
std::string storedHash(const SettingsStore& store, int slot) {
    std::string stored = store.get(kSetupCodeApp, kSetupCodeSection, setupCodeKey(slot));
    // An unprepared slot still opens with its built-in code; a stored value is only ever a hash.
    return stored.empty() ? std::string(kBuiltInHashes[static_cast<std::size_t>(slot - 1)]) : stored;
}

}  // namespace

std::string setupCodeKey(int slot) { return "Code" + std::to_string(slot); }

std::string setupWriterName(int slot) { return "varnok-" + std::to_string(slot); }

Status prepareSetupCodes(SettingsStore& store) {
    Status first;
    for (int slot = 1; slot <= kSetupCodeCount; ++slot) {
        const std::string key = setupCodeKey(slot);
        const std::string stored = store.get(kSetupCodeApp, kSetupCodeSection, key);
        // A slot that is already hashed, built-in or changed, is left as it is.
        if (isHashedCode(stored)) continue;
        Status status;
        if (stored.empty()) {
            status = store.set(kSetupCodeApp, kSetupCodeSection, key, kBuiltInHashes[static_cast<std::size_t>(slot - 1)]);
        } else {
            // A code written in the clear by hand: kept working, stored hashed from now on.
            auto hashed = hashAccessCode(stored);
            status = hashed ? store.set(kSetupCodeApp, kSetupCodeSection, key, *hashed) : Status(hashed.error());
        }
        if (!status) {
            diag().write("set-up", "code " + std::to_string(slot) + " not prepared: " + status.error().message);
            // first stays a success until the first failure replaces it; later failures find it
            // false and leave it alone.
            if (first) first = status;
        }
    }
    return first;
}

std::optional<int> checkSetupCode(const SettingsStore& store, std::string_view typed) {
    const std::string code = trimmed(typed, " \t");
    if (code.empty()) return std::nullopt;
    for (int slot = 1; slot <= kSetupCodeCount; ++slot) {
        // Slots are tried from 1, so if two slots hold the same code the lower slot is returned
        // and later written into Dam1.
        if (verifyAccessCode(code, storedHash(store, slot))) return slot;
    }
    return std::nullopt;
}

Status changeSetupCode(SettingsStore& store, int slot, std::string_view code) {
    const int length = textLength(code);
    // The slot and the length are checked before anything is hashed, so a refused request never
    // touches the store.
    if (slot < 1 || slot > kSetupCodeCount) return makeError("no such code slot");
    if (length < 1 || length > kAccessCodeMaxLength) return makeError("an access code has 1 to 11 characters");
    auto hashed = hashAccessCode(code);
    if (!hashed) return hashed.error();
    Status stored = store.set(kSetupCodeApp, kSetupCodeSection, setupCodeKey(slot), *hashed);
    if (!stored) diag().write("set-up", "code " + std::to_string(slot) + " not changed: " + stored.error().message);
    return stored;
}

}  // namespace kelmar
