#pragma once
// The per-user values that the scan changes (the zero offsets, after every discharge of
// every scale while automatic zero is on) are written on a thread of their own. Writing
// one rewrites the whole settings file with two fsyncs, several milliseconds and at times
// tens of them on a busy disk, which the 30 ms scan cannot wait for. The scan hands the
// value over and goes on. Only the latest value of each name is kept: an older one still
// waiting would be overwritten at once anyway.
//
// A value the store refuses is logged once (and once more when it is written again), kept,
// and tried again with the next value handed over or after a short pause. Before the
// thread ends, whatever is still waiting is tried once more, so a normal end of the
// program never loses a value.
#include <chrono>
#include <compare>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/settings_store.h"

namespace kelmar {

class SettingsWriter {
public:
    /// Built by the application beside its settings store; the store outlives the writer.
    explicit SettingsWriter(SettingsStore& store, std::chrono::milliseconds retry = std::chrono::seconds(2));
    /// Tries what is still waiting once more, then ends the thread.
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    /// Called on the plant thread: keeps value as the one to store under app, section and
    /// key, and returns at once. `what` names the value in the diagnostic log ("zero offsets").
    void submit(std::string app, std::string section, std::string key, std::string value, std::string what);

    /// Called by the end of work (and by tests in place of a pause): waits until every
    /// value handed over has been tried, or limit passes. True when all of them are
    /// written; false while one is refused (it is kept and tried again) or still on its way.
    bool waitUntilWritten(std::chrono::milliseconds limit);

private:
    struct Name {
        std::string app;
        std::string section;
        std::string key;
        auto operator<=>(const Name&) const = default;
    };
    struct Value {
        std::string text;
        std::string what;
    };
    using Values = std::map<Name, Value>;

    void run();
    Values writeAll(const Values& values);

    SettingsStore& store_;
    const std::chrono::milliseconds retry_;

    std::mutex mutex_;
    std::condition_variable changed_;  // a value handed over, a value tried, or the end
    Values waiting_;
    bool due_ = false;         // waiting_ is to be written now
    bool writing_ = false;     // the thread holds values taken out of waiting_
    bool stopping_ = false;
    std::uint64_t handed_ = 0;  // values handed over so far
    std::uint64_t tried_ = 0;   // of those, the ones the thread has tried to write

    std::set<Name> refused_;  // only the thread: names whose last write was refused
    std::thread thread_;
};

}  // namespace kelmar
