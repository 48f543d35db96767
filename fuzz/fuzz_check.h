#pragma once
// What the fuzz targets share: an invariant that does not hold is a finding, said on
// standard error and then ended like a crash so that libFuzzer keeps the input; and a
// scratch file in memory-backed storage for the readers that take a path.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/diag_log.h"

#define fuzz_check(condition)                                                             \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            std::fprintf(stderr, "invariant failed: %s (line %d)\n", #condition, __LINE__); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (false)

namespace kelmar::fuzz {

/// Keeps the readers' diagnostic lines in memory, not in the user's folder. Called first
/// by each target.
inline void useMemoryLog() {
    static kelmar::DiagLog memoryLog{std::filesystem::path{}};
    static kelmar::ScopedDiagLog useIt{memoryLog};
}

/// A folder of this process under /dev/shm (or the temporary folder), made once.
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path base = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                          : std::filesystem::temp_directory_path();
        std::filesystem::path dir = base / ("kelmar-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir;
    }();
    return folder;
}

/// Writes bytes to the file name in the scratch folder and returns its path.
inline std::filesystem::path writeScratch(const std::string& name, std::string_view bytes) {
    const std::filesystem::path file = scratchFolder() / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

}  // namespace kelmar::fuzz
