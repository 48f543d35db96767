#pragma once
// The access codes of the set-up utility. Four codes open it; each is kept in the
// per-user settings only as a salted hash (the same form as the calibration codes),
// and the program carries only the hashes of the four codes it starts with, never
// the codes themselves. Whoever entered with a code may change that code.
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace kelmar {

class SettingsStore;

inline constexpr int kSetupCodeCount = 4;
inline constexpr const char* kSetupCodeApp = "Varnok";
inline constexpr const char* kSetupCodeSection = "SetG";

/// The settings key of code slot 1..4 ("Code1".."Code4").
std::string setupCodeKey(int slot);

/// Called when the utility starts: every empty code slot gets its built-in hash.
/// Returns the first store failure; every slot is tried.
Status prepareSetupCodes(SettingsStore& store);

/// Called by the access code dialog: the slot (1..4) whose code equals the typed
/// text with leading and trailing blanks removed, or nothing.
std::optional<int> checkSetupCode(const SettingsStore& store, std::string_view typed);

/// Called by the set-up window: replaces the code of `slot` (the one the operator
/// entered with) by `code`, 1 to 11 characters, stored hashed. Anything else is refused.
Status changeSetupCode(SettingsStore& store, int slot, std::string_view code);

/// What the rows written by the utility carry in Dam1: the code slot the operator
/// entered with ("varnok-2"), so that the database shows who changed the set-up
/// without holding the code itself.
std::string setupWriterName(int slot);

}  // namespace kelmar
