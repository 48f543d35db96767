#pragma once
// The data folder holds every database and log of the plant. The documents fix
// it at "D:\ZiRever\"; here it is one setting of the program (--data-dir),
// by default "ZiRever" in the user's home folder. Inside it, every file and
// folder name is kept exactly as the plant knows it ("MzScBn.Mdb", …).
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/plant.h"

namespace kelmar {

/// The default data folder: $HOME/ZiRever (the working folder when HOME is unset).
inline std::filesystem::path defaultDataFolder() {
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / "ZiRever";
}

/// A file or folder inside the plant's data folder, e.g. dataFile(plant, "MzFull.Mdb").
inline std::filesystem::path dataFile(const Plant& plant, const std::string& relative) {
    return std::filesystem::path(plant.DataPath) / std::filesystem::path(relative);
}

}  // namespace kelmar
