#pragma once
// The settings database "MzSLpM.Mdb": table S (the 57 setting texts), table Am (the ammeter
// channels, one packed text each) and table SL (the slump reference curves). Its layout is
// defined here once for the three stores that share the file.
#include <filesystem>

#include "core/plant.h"
#include "platform/database.h"

namespace kelmar {

inline constexpr const char* kSettingsDbName = "MzSLpM.Mdb";
inline constexpr const char* kSettingsTable = "S";
inline constexpr const char* kAmmeterTable = "Am";
inline constexpr const char* kSlumpTable = "SL";

/// The tables, columns and "Primary" indexes of "MzSLpM.Mdb". Used by every open of the file.
const DbSchema& settingsDbSchema();

/// The file in the plant's data folder. Used by the settings, ammeter and slump stores.
std::filesystem::path settingsDbPath(const Plant& plant);

}  // namespace kelmar
