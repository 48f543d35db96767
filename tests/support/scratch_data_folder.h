#pragma once
// A fresh, empty data folder for one test, removed afterwards, with the diagnostic log
// routed into it so that tests can read what the stores logged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/plant.h"
#include "platform/database.h"
#include "platform/diag_log.h"

namespace kelmar::test {

class ScratchDataFolder {
public:
    ScratchDataFolder() {
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "kelmar-data-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        log_.setDirectory(path_ / "diag");
    }
    ~ScratchDataFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }

    /// True when some line of the diagnostic log written during the test contains text.
    bool logged(const std::string& text) const {
        const std::vector<std::string> lines = log_.recent();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    /// Forgets the lines logged so far, for tables of cases that each check their own.
    void clearLog() { log_.clearRecent(); }

private:
    std::filesystem::path path_;
    DiagLog log_{std::filesystem::path()};
    ScopedDiagLog guard_{log_};
};

/// Every row of a table, in "Primary" order; fails the test when the file cannot be read.
inline std::vector<DbRow> tableRows(const std::filesystem::path& file, const DbSchema& schema,
                                    const std::string& table) {
    auto db = Database::open(file, schema);
    if (!db) {
        ADD_FAILURE() << db.error().message;
        return {};
    }
    auto rows = db->rows(table);
    if (!rows) {
        ADD_FAILURE() << rows.error().message;
        return {};
    }
    return *rows;
}

}  // namespace kelmar::test
