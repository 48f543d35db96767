/*
 * Keeps the diagnostic log behind one mutex. write() looks the category and message pair up in a
 * map of recent repeats and only counts a pair already there; otherwise writeLine stamps the line,
 * keeps it in a bounded in-memory deque and appends it to the file, rotating first when the file
 * would pass the limit. summariseExpired runs on each write and from flushRepeats, turning a
 * finished minute that has counted repeats into one summary line and dropping quiet entries.
 * recovered() drains a category's counts into its own line. diag() returns the log a ScopedDiagLog
 * installed, else one static log for the process.
 */
#include "platform/diag_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>

namespace kelmar {
namespace fs = std::filesystem;

namespace {

// The log installed by the innermost ScopedDiagLog, or null when diag() falls back to the static
// process log.
std::atomic<DiagLog*> gCurrent{nullptr};

std::string stamp(std::chrono::system_clock::time_point at) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    // Milliseconds within the second; for a time before the epoch the remainder is negative, hence
    // the clamp to 0 below.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count() % 1000;
    std::tm local{};
    // The reentrant form writes into local rather than into a shared static buffer.
    localtime_r(&seconds, &local);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis < 0 ? 0 : millis));
    return text;
}

// CR and LF become two-character escapes so that a multi-line message stays one physical line in
// the file; other bytes pass unchanged.
void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
}

// Example: kelmar-diag.log with n = 2 gives kelmar-diag.log.2.
fs::path rotated(const fs::path& file, int n) {
    fs::path p = file;
    p += "." + std::to_string(n);
    return p;
}

}  // namespace

DiagLog::DiagLog(fs::path directory) : directory_(std::move(directory)), now_(&std::chrono::system_clock::now) {}

fs::path DiagLog::defaultDirectory() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // Only an absolute XDG_STATE_HOME is taken; a relative one falls through to HOME.
    if (state != nullptr && state[0] == '/') return fs::path(state) / "kelmar";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return fs::path(home) / ".local" / "state" / "kelmar";
    // With an empty path appendToFile refuses every line, so lines live only in recent_ and are
    // counted in failedWrites_.
    return {};
}

void DiagLog::setDirectory(fs::path directory) {
    std::lock_guard lock(mutex_);
    directory_ = std::move(directory);
}

fs::path DiagLog::directory() const {
    std::lock_guard lock(mutex_);
    return directory_;
}

fs::path DiagLog::filePath() const {
    std::lock_guard lock(mutex_);
    return directory_.empty() ? fs::path() : directory_ / kFileName;
}

void DiagLog::setRotateBytes(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    rotateBytes_ = bytes;
}

void DiagLog::setTimeSource(TimeSource source) {
    std::lock_guard lock(mutex_);
    // An empty function brings back the system clock, so now_ always holds a callable.
    now_ = source ? std::move(source) : TimeSource(&std::chrono::system_clock::now);
}

namespace {

// The '\0' lets summarise split the key again, and gives all keys of one category the common
// prefix category + '\0' that recovered() searches for.
std::string repeatKey(std::string_view category, std::string_view message) {
    std::string key(category);
    key += '\0';
    key += message;
    return key;
}

}  // namespace

void DiagLog::write(std::string_view category, std::string_view message) noexcept {
    try {
        std::lock_guard lock(mutex_);
        // One reading of the clock serves both the expiry pass and the window start of a new
        // entry.
        const auto now = now_();
        // Summaries of finished minutes are written before this line, which keeps the file in time
        // order.
        summariseExpired(now);
        std::string key = repeatKey(category, message);
        // A pair already tracked, whether inside its minute or renewed just above, is only
        // counted.
        if (auto it = repeats_.find(key); it != repeats_.end()) {
            ++it->second.count;
            return;
        }
        // The first occurrence is written and then tracked with count 0, so only later ones within
        // the minute are held back.
        writeLine(category, message);
        // Too many different lines at once are written as they come rather than tracked.
        if (repeats_.size() < kTrackedRepeats) repeats_.emplace(std::move(key), Repeat{now, 0});
    } catch (...) {
        // A log that cannot be written must not take its caller down with it.
    }
}

void DiagLog::recovered(std::string_view category, std::string_view message) noexcept {
    try {
        std::lock_guard lock(mutex_);
        std::size_t unwritten = 0;
        const std::string prefix = repeatKey(category, "");
        // The map is sorted, so all keys with the category prefix are contiguous from lower_bound;
        // the loop stops at the first key without it.
        for (auto it = repeats_.lower_bound(prefix); it != repeats_.end() && it->first.rfind(prefix, 0) == 0;) {
            unwritten += it->second.count;
            it = repeats_.erase(it);
        }
        std::string line(message);
        // Example: three held-back repeats give "link back (3 repeated lines before it not
        // written)".
        if (unwritten > 0) line += " (" + std::to_string(unwritten) + " repeated lines before it not written)";
        writeLine(category, line);
    } catch (...) {
    }
}

void DiagLog::flushRepeats() noexcept {
    try {
        std::lock_guard lock(mutex_);
        summariseExpired(now_());
    } catch (...) {
    }
}

void DiagLog::summariseExpired(std::chrono::system_clock::time_point now) {
    for (auto it = repeats_.begin(); it != repeats_.end();) {
        // Entries younger than kRepeatWindow keep counting.
        if (now - it->second.windowStart < kRepeatWindow) {
            ++it;
        } else if (it->second.count > 0) {
            // Still repeating: one summary, and a new minute of counting.
            summarise(it->first, it->second);
            // The window restarts at now with count 0; a minute with no further repeat then erases
            // it on a later pass.
            it->second = Repeat{now, 0};
            ++it;
        } else {
            // A minute without repeats drops the entry, so the message is written in full if it
            // comes back.
            it = repeats_.erase(it);
        }
    }
}

void DiagLog::summarise(const std::string& key, Repeat& repeat) {
    const std::size_t split = key.find('\0');
    const std::string_view category = std::string_view(key).substr(0, split);
    const std::string_view message = std::string_view(key).substr(split + 1);
    // substr(11, 8) takes "hh:mm:ss" out of the "yyyy-mm-dd hh:mm:ss.mmm" stamp.
    writeLine(category, std::string(message) + " (repeated " + std::to_string(repeat.count) + " times since " +
                       stamp(repeat.windowStart).substr(11, 8) + ")");
}

void DiagLog::writeLine(std::string_view category, std::string_view message) {
    std::string line = stamp(now_()) + " [";
    appendEscaped(line, category);
    line += "] ";
    appendEscaped(line, message);
    // Every line goes to recent_, including those the file refuses; the oldest are dropped past
    // kRecentLines.
    recent_.push_back(line);
    while (recent_.size() > kRecentLines) recent_.pop_front();
    if (!appendToFile(line)) ++failedWrites_;
}

bool DiagLog::appendToFile(const std::string& line) {
    if (directory_.empty()) return false;
    std::error_code ec;
    // The error is not checked; a folder that cannot be made shows as a failed open below.
    fs::create_directories(directory_, ec);
    const fs::path file = directory_ / kFileName;
    const auto size = fs::file_size(file, ec);
    // Example: with a limit of 100, a 90-byte file and a 10-byte line (11 with its newline) rotate
    // first. An empty file or one that cannot be sized is not rotated.
    if (!ec && size > 0 && size + line.size() + 1 > rotateBytes_) rotate();

    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string text = line + "\n";
    // One write call per line: with O_APPEND a line is never interleaved with another writer's.
    const ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
    // A short write counts as a failure in failedWrites_.
    return written == static_cast<ssize_t>(text.size());
}

void DiagLog::rotate() {
    const fs::path file = directory_ / kFileName;
    std::error_code ec;
    // With kKeptFiles 3: .2 becomes .3 (replacing the oldest), then .1 becomes .2, and finally the
    // current file becomes .1.
    for (int n = kKeptFiles; n > 1; --n) {
        if (fs::exists(rotated(file, n - 1), ec)) fs::rename(rotated(file, n - 1), rotated(file, n), ec);
    }
    fs::rename(file, rotated(file, 1), ec);
}

std::vector<std::string> DiagLog::recent() const {
    std::lock_guard lock(mutex_);
    return {recent_.begin(), recent_.end()};
}

void DiagLog::clearRecent() {
    std::lock_guard lock(mutex_);
    recent_.clear();
}

std::size_t DiagLog::failedWrites() const {
    std::lock_guard lock(mutex_);
    return failedWrites_;
}

DiagLog& diag() {
    // An installed scoped log takes precedence over the static one.
    if (DiagLog* current = gCurrent.load()) return *current;
    static DiagLog processLog;
    return processLog;
}

// Guards nest: each keeps the log it replaced and puts it back when it ends.
ScopedDiagLog::ScopedDiagLog(DiagLog& log) : previous_(gCurrent.exchange(&log)) {}

ScopedDiagLog::~ScopedDiagLog() { gCurrent.store(previous_); }

// The same text is both logged and returned.
Error loggedError(std::string_view category, std::string message) {
    diag().write(category, message);
    return makeError(std::move(message));
}

}  // namespace kelmar
