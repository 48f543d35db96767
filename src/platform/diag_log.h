#pragma once
// The maintainer's diagnostic log: database and file failures and repairs, one timestamped
// line each, in "<dir>/kelmar-diag.log", rotated at about 1 MiB to ".1" .. ".3". It is never
// shown to the operator. Writing it never throws and never fails the caller: when the file
// cannot be written the line is still kept in memory (recent()). A fault that repeats is
// written on its first occurrence and then only counted: one summary line per minute while
// it goes on, and the count in the line that says it is over (recovered()), so a fault
// that fails on every scan cannot rotate away the lines that matter.
#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace kelmar {

class DiagLog {
public:
    using TimeSource = std::function<std::chrono::system_clock::time_point()>;

    static constexpr std::size_t kRotateBytes = 1 << 20;
    static constexpr int kKeptFiles = 3;
    static constexpr std::size_t kRecentLines = 200;
    static constexpr const char* kFileName = "kelmar-diag.log";
    static constexpr std::chrono::seconds kRepeatWindow{60};
    static constexpr std::size_t kTrackedRepeats = 64;

    /// Used for the process-wide log (default folder) and by tests (a folder of their own).
    explicit DiagLog(std::filesystem::path directory = defaultDirectory());

    /// "$XDG_STATE_HOME/kelmar", else "~/.local/state/kelmar"; empty (memory only) without HOME.
    static std::filesystem::path defaultDirectory();

    /// Used by the program once the data folder is known, and by tests.
    void setDirectory(std::filesystem::path directory);
    std::filesystem::path directory() const;
    std::filesystem::path filePath() const;
    /// Used by tests to rotate small files; the program keeps kRotateBytes.
    void setRotateBytes(std::size_t bytes);
    /// Used by the program to stamp lines with its clock, and by tests for fixed stamps.
    void setTimeSource(TimeSource source);

    /// Used by every module that meets a failure: appends "yyyy-mm-dd hh:mm:ss.mmm [category] message".
    /// Line breaks in the message are written as "\n" so that one entry stays one line.
    void write(std::string_view category, std::string_view message) noexcept;
    /// Used when a fault is over: writes message, with the count of the category's
    /// repeated lines not yet summarised, and forgets them, so that the next failure is
    /// written at once again.
    void recovered(std::string_view category, std::string_view message) noexcept;
    /// Called about once a second (the application's poll tick): writes the summary of a
    /// repeated line whose minute is over even when no further line comes.
    void flushRepeats() noexcept;

    /// Used by tests: the last lines written (at most kRecentLines), oldest first.
    std::vector<std::string> recent() const;
    void clearRecent();
    /// Lines that could not be written to the file since the start.
    std::size_t failedWrites() const;

private:
    struct Repeat {
        std::chrono::system_clock::time_point windowStart;
        std::size_t count = 0;  // occurrences not written since windowStart
    };

    void writeLine(std::string_view category, std::string_view message);
    void summarise(const std::string& key, Repeat& repeat);
    void summariseExpired(std::chrono::system_clock::time_point now);
    bool appendToFile(const std::string& line);
    void rotate();

    mutable std::mutex mutex_;
    std::filesystem::path directory_;
    std::size_t rotateBytes_ = kRotateBytes;
    TimeSource now_;
    std::deque<std::string> recent_;
    std::size_t failedWrites_ = 0;
    std::map<std::string, Repeat> repeats_;  // key: category, '\0', message
};

/// The process-wide log that every module writes to.
DiagLog& diag();

/// Writes a failure to the process-wide log under its category and returns it as the
/// error the caller passes on; every store reports its failures this way.
Error loggedError(std::string_view category, std::string message);

/// Used by tests: makes log the process-wide log until the guard ends, then restores the
/// previous one.
class ScopedDiagLog {
public:
    explicit ScopedDiagLog(DiagLog& log);
    ~ScopedDiagLog();
    ScopedDiagLog(const ScopedDiagLog&) = delete;
    ScopedDiagLog& operator=(const ScopedDiagLog&) = delete;

private:
    DiagLog* previous_;
};

}  // namespace kelmar
