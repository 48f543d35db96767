#pragma once
// The batch writer: it takes the finished batches (and the mixing seconds written when
// the door opens) off the scan and writes them on a thread of its own, so that a slow
// or full disk never holds up the plant. The scan's hand-over appends the entry to the
// write-ahead file at once, without a flush (one write, microseconds), so that a process
// killed a moment later still leaves it for the next start. Then, on the thread, for
// each entry in the order handed over: the flush of the write-ahead file (its fsync),
// the month database (its own SQLite connection), the day log, then the done mark. An
// entry that cannot be written stays queued and is tried again every few seconds;
// nothing is dropped while the program runs, and what the write-ahead file holds is
// completed at the next start.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "core/result.h"
#include "platform/database.h"
#include "records/batch_journal.h"

namespace kelmar {

class BatchRecorder {
public:
    /// Built by the application once the data folder is known.
    explicit BatchRecorder(std::filesystem::path dataFolder,
                           std::chrono::milliseconds retry = std::chrono::seconds(3));
    ~BatchRecorder();
    BatchRecorder(const BatchRecorder&) = delete;
    BatchRecorder& operator=(const BatchRecorder&) = delete;

    /// Called at start-up before the day counters are read: the entries the last run left
    /// unfinished are completed now (a missing row is stored, a missing log line appended,
    /// both rebuilt from the entry). What cannot be written yet stays queued for the thread.
    Status completeUnfinished();
    /// Opens the write-ahead file for the scan's hand-overs and starts the writing
    /// thread. Called once the plant is up.
    void start();
    /// Stops the thread once its current entry is done. Entries still queued stay in the
    /// write-ahead file when they reached it; those that did not are lost with the
    /// process and counted by unwritten() (the end of work says so first).
    void stop();

    /// Called by the end of batch on the scan: appends the entry to the write-ahead file
    /// (unflushed; when the file cannot take it, the entry waits in memory for the
    /// thread), queues it and returns at once.
    void submit(BatchEntry entry);
    /// Called without a thread (tests, a run that stores at once): writes the queue in
    /// the caller's thread; false when an entry could not be written.
    bool writePending();

    /// True while the entry at the head cannot be written (full or read-only disk,
    /// damaged file); read by the scan to raise the plant alarm.
    bool failing() const { return failing_.load(); }
    /// Entries handed over and not yet stored and logged.
    std::size_t unwritten() const { return unwritten_.load(); }
    /// Entries of those that are not even in the write-ahead file, only in memory.
    std::size_t onlyInMemory() const { return onlyInMemory_.load(); }
    /// Called by the end of work: waits until every entry is written or limit passes;
    /// true when none is left.
    bool waitUntilWritten(std::chrono::milliseconds limit);

private:
    struct Pending {
        BatchEntry entry;
        bool journaled = false;  // in the write-ahead file
        bool flushed = false;    // and flushed to the disk
        bool stored = false;
        bool logged = false;
        bool checkLog = false;  // the log may hold the line already (a crash, a failed flush)
    };

    void run();
    bool writeOne(Pending& pending);
    Status store(const BatchEntry& entry);
    bool logHolds(const BatchEntry& entry) const;
    Status appendToJournal(BatchEntry& entry);
    Status flushJournal();
    void idle();

    const std::filesystem::path dataFolder_;
    const std::chrono::milliseconds retry_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Pending> queue_;
    bool stopping_ = false;
    std::atomic<bool> failing_{false};
    std::atomic<std::size_t> unwritten_{0};
    std::atomic<std::size_t> onlyInMemory_{0};
    std::thread thread_;

    // The write-ahead file is appended to by the scan and by the writing thread; each
    // holds this only for a write, never for a flush.
    std::mutex journalMutex_;
    BatchJournal journal_;
    std::uint64_t lastId_ = 0;

    // Touched only by the writing thread (or by the caller while there is none).
    std::mutex writing_;
    std::optional<Database> db_;
    std::filesystem::path dbPath_;
    int commitsSinceCheckpoint_ = 0;
};

}  // namespace kelmar
