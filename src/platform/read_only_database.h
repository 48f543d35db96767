#pragma once
// A read-only handle on a database file, for the readers that must never change a file:
// the production reports on their worker thread and the kelmar-report program, which may
// run beside a working plant. Unlike Database it never creates, checks, repairs or
// writes: SQLite itself is told to refuse every write.
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "platform/database.h"

struct sqlite3;

namespace kelmar {

class ReadOnlyDatabase {
public:
    /// How a reader opens the file.
    enum class Mode {
        Shared,    // locks as any reader does, so a writer of this process or another is waited for
        Snapshot,  // no locks and no side files at all: only for a file no one has open for writing
    };

    /// Opens an existing file. A file that is missing or not a readable database fails;
    /// `damaged` (when given) tells whether it failed for damage, which the caller may
    /// leave to a writer's repair.
    static Result<ReadOnlyDatabase> open(const std::filesystem::path& path, Mode mode = Mode::Shared,
                                         bool* damaged = nullptr);

    ReadOnlyDatabase(ReadOnlyDatabase&& other) noexcept;
    ReadOnlyDatabase& operator=(ReadOnlyDatabase&& other) noexcept;
    ReadOnlyDatabase(const ReadOnlyDatabase&) = delete;
    ReadOnlyDatabase& operator=(const ReadOnlyDatabase&) = delete;
    ~ReadOnlyDatabase();

    /// One SELECT with bound parameters; `damaged` (when given) tells whether it failed
    /// for damage met deeper in the file.
    Result<std::vector<DbRow>> query(std::string_view sql, const std::vector<DbValue>& params = {},
                                     bool* damaged = nullptr);

    /// One SELECT with bound parameters whose rows are handed to `each` as the statement
    /// steps, the values in the SELECT's column order; no row is kept, so a month of rows
    /// costs no more memory than one.
    Status forEachRow(std::string_view sql, const std::vector<DbValue>& params,
                      const std::function<void(const std::vector<DbValue>&)>& each, bool* damaged = nullptr);

    const std::filesystem::path& path() const { return path_; }

private:
    ReadOnlyDatabase(sqlite3* db, std::filesystem::path path) : db_(db), path_(std::move(path)) {}
    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
};

}  // namespace kelmar
