/*
 * Runs one thread that moves waiting values into the SettingsStore, one set call per name. The
 * thread, submit and waitUntilWritten share the map, counters and flags under mutex_. Each round
 * writes unlocked, puts refused values back and may pause retry_ before the next try.
 */
#include "platform/settings_writer.h"

#include <utility>

#include "platform/diag_log.h"
#include "platform/worker_guard.h"

namespace kelmar {

SettingsWriter::SettingsWriter(SettingsStore& store, std::chrono::milliseconds retry)
    : store_(store), retry_(retry) {
    // Started in the body, after store_ and retry_ are set, since run uses them at once.
    thread_ = std::thread([this] { run(); });
}

SettingsWriter::~SettingsWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void SettingsWriter::submit(std::string app, std::string section, std::string key, std::string value,
                            std::string what) {
    {
        std::lock_guard lock(mutex_);
        waiting_[Name{std::move(app), std::move(section), std::move(key)}] = Value{std::move(value), std::move(what)};
        // Counts every call, even one replacing a waiting value, so only a round begun after it
        // can bring tried_ level.
        ++handed_;
        due_ = true;
    }
    changed_.notify_all();
}

bool SettingsWriter::waitUntilWritten(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // A value taken out for another try is neither waiting nor written: it is awaited too.
    changed_.wait_for(lock, limit, [this] { return tried_ == handed_ && !writing_; });
    // For example, with 3 handed over and one refused, the wait ends but waiting_ still holds a
    // value, so the result is false.
    return tried_ == handed_ && !writing_ && waiting_.empty();
}

void SettingsWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || due_; });
        // A stop still writes what is taken here, so the final round tries every waiting value
        // once.
        const bool last = stopping_;
        const std::uint64_t taken = handed_;
        Values values = std::exchange(waiting_, {});
        due_ = false;
        writing_ = true;
        lock.unlock();
        Values refused;
        // A round that throws keeps every value it was given, to be tried again.
        if (!guardedRound(Worker::SettingsWriter, [&] { refused = writeAll(values); })) refused = std::move(values);
        lock.lock();
        // A value handed over while the refused one was being written is newer: it stays.
        for (auto& [name, value] : refused) waiting_.try_emplace(name, std::move(value));
        tried_ = taken;
        writing_ = false;
        changed_.notify_all();
        if (last) return;
        if (!waiting_.empty() && !due_) {
            // The pause ends early on a submit or a stop. Setting due_ makes the next pass take
            // waiting_ at once.
            changed_.wait_for(lock, retry_, [this] { return stopping_ || due_; });
            due_ = true;
        }
    }
}

SettingsWriter::Values SettingsWriter::writeAll(const Values& values) {
    Values refused;
    for (const auto& [name, value] : values) {
        workerFaultPoint(Worker::SettingsWriter);
        const Status stored = store_.set(name.app, name.section, name.key, value.text);
        const std::string where = " in \"" + name.key + "\"";
        if (stored) {
            // refused_ makes a failure log once, and a later success once.
            if (refused_.erase(name) > 0) diag().recovered("settings", value.what + " stored" + where + " again");
            continue;
        }
        if (refused_.insert(name).second) {
            diag().write("settings", value.what + " not stored" + where + ": " + stored.error().message);
        }
        refused.emplace(name, value);
    }
    return refused;
}

}  // namespace kelmar
