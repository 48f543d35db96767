#include "records/batch_recorder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/format.h"
#include "platform/cp949.h"
#include "platform/diag_log.h"
#include "platform/kill_point.h"
#include "platform/worker_guard.h"
#include "records/batch_log.h"
#include "records/production_store.h"

namespace kelmar {
namespace fs = std::filesystem;

namespace {

// The write-ahead log of the month database is copied into the file once this many
// commits have gathered and the writer has nothing else to do.
constexpr int kCommitsPerCheckpoint = 8;

std::string serialText(const BatchEntry& entry) { return entry.workDate + "/" + formatNumber(entry.serial, "0"); }

}  // namespace

BatchRecorder::BatchRecorder(fs::path dataFolder, std::chrono::milliseconds retry)
    : dataFolder_(std::move(dataFolder)), retry_(retry), journal_(dataFolder_ / kBatchJournalName) {}

BatchRecorder::~BatchRecorder() { stop(); }

Status BatchRecorder::completeUnfinished() {
    auto contents = readJournal(journal_.path());
    if (!contents) return contents.error();
    {
        std::lock_guard journal(journalMutex_);
        lastId_ = contents->lastId;
    }
    const std::vector<BatchEntry> open = contents->unfinished();
    {
        std::lock_guard lock(mutex_);
        for (const BatchEntry& entry : open) queue_.push_back(Pending{entry, true, true, false, false, true});
        unwritten_ = queue_.size();
    }
    if (!open.empty()) diag().write("batch writer", std::to_string(open.size()) + " unfinished entries found; completing");
    if (writePending()) return {};
    return makeError(std::to_string(unwritten()) + " entries could not be completed yet");
}

void BatchRecorder::start() {
    {
        // Opened here so that the first batch the scan hands over goes straight into it;
        // when it cannot be opened the thread tries again with the entry.
        std::lock_guard journal(journalMutex_);
        if (!journal_.isOpen()) (void)journal_.open(lastId_);
    }
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) return;
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
}

void BatchRecorder::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    std::lock_guard write(writing_);
    db_.reset();
    std::lock_guard journal(journalMutex_);
    journal_.close();
}

void BatchRecorder::submit(BatchEntry entry) {
    Pending pending{std::move(entry)};
    {
        std::lock_guard journal(journalMutex_);
        // Behind an entry that only memory holds, the next one waits in memory too, so
        // that the file keeps the order in which the batches were handed over.
        if (journal_.isOpen() && onlyInMemory_.load() == 0 && monthDatabasePath(dataFolder_, pending.entry.workDate) &&
            journal_.appendUnflushed(pending.entry)) {
            lastId_ = pending.entry.id;
            pending.journaled = true;
        } else {
            ++onlyInMemory_;
        }
    }
    // The crash tests die here, before the thread has even seen the entry.
    killPoint("after-handover");
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(pending));
        unwritten_ = queue_.size();
    }
    changed_.notify_all();
}

Status BatchRecorder::appendToJournal(BatchEntry& entry) {
    std::lock_guard journal(journalMutex_);
    if (!journal_.isOpen()) {
        if (Status opened = journal_.open(lastId_); !opened) return opened;
    }
    if (Status appended = journal_.appendUnflushed(entry); !appended) return appended;
    lastId_ = entry.id;
    --onlyInMemory_;
    return {};
}

Status BatchRecorder::flushJournal() {
    int handle = -1;
    {
        std::lock_guard journal(journalMutex_);
        if (!journal_.isOpen()) {
            // Closed after a failed write: the entries written before are in the file all
            // the same, and the flush of any descriptor of the file flushes them.
            if (Status opened = journal_.open(lastId_); !opened) return opened;
        }
        handle = journal_.duplicateHandle();
    }
    if (handle < 0) return makeError(std::string("cannot flush the write-ahead file: ") + std::strerror(errno));
    // Outside the lock: the scan's next hand-over must not wait for the disk.
    const bool flushed = ::fsync(handle) == 0;
    const int error = errno;
    ::close(handle);
    if (!flushed) return makeError(std::string("cannot flush the write-ahead file: ") + std::strerror(error));
    return {};
}

bool BatchRecorder::waitUntilWritten(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return queue_.empty(); });
}

void BatchRecorder::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (queue_.empty()) {
            changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            continue;
        }
        lock.unlock();
        bool written = false;
        // What the stores throw is logged and shown; the entry stays queued and is tried again.
        (void)guardedRound(Worker::BatchWriter, [&] { written = writePending(); });
        lock.lock();
        // A disk that refused the head entry is tried again every few seconds.
        if (!written) changed_.wait_for(lock, retry_, [this] { return stopping_; });
    }
}

bool BatchRecorder::writePending() {
    std::lock_guard write(writing_);
    for (;;) {
        Pending* head = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) break;
            // Only this writer takes entries off; the scan only adds at the back, which
            // leaves the head where it is.
            head = &queue_.front();
        }
        if (!writeOne(*head)) {
            if (!failing_.exchange(true)) diag().write("batch writer", "batch " + serialText(head->entry) + " kept: not written yet");
            return false;
        }
        {
            std::lock_guard lock(mutex_);
            queue_.pop_front();
            unwritten_ = queue_.size();
        }
        changed_.notify_all();
        if (failing_.exchange(false)) diag().write("batch writer", "writing again; the kept entries are written");
    }
    idle();
    return true;
}

bool BatchRecorder::writeOne(Pending& pending) {
    workerFaultPoint(Worker::BatchWriter);
    BatchEntry& entry = pending.entry;
    if (!monthDatabasePath(dataFolder_, entry.workDate)) {
        // A date that names no month can never be stored; it must not hold up the
        // batches behind it. The program never makes one; the whole entry goes to the
        // maintainer's log.
        diag().write("batch writer", "entry with the working date \"" + entry.workDate +
                                         "\" dropped; its log line: " + cp949ToUtf8(entry.logLine));
        std::lock_guard journal(journalMutex_);
        if (pending.journaled && (journal_.isOpen() || journal_.open(lastId_))) (void)journal_.markDone(entry.id);
        if (!pending.journaled) --onlyInMemory_;
        return true;
    }
    if (!pending.journaled) {
        if (Status appended = appendToJournal(entry); !appended) return false;
        pending.journaled = true;
    }
    if (!pending.flushed) {
        if (Status flushed = flushJournal(); !flushed) {
            diag().write("batch writer", "batch " + serialText(entry) + ": " + flushed.error().message);
            return false;
        }
        pending.flushed = true;
    }
    killPoint("after-journal");
    if (!pending.stored) {
        if (Status stored = store(entry); !stored) {
            diag().write("batch writer", "batch " + serialText(entry) + " not stored: " + stored.error().message);
            db_.reset();  // a fresh connection next time, repaired if need be
            return false;
        }
        pending.stored = true;
        ++commitsSinceCheckpoint_;
    }
    killPoint("after-commit");
    if (entry.kind == BatchEntry::Kind::Batch && !pending.logged) {
        if (pending.checkLog && logHolds(entry)) {
            pending.logged = true;
        } else if (Status appended = appendLogLine(dataFolder_, entry.workDate, entry.logLine); !appended) {
            pending.checkLog = true;
            return false;
        } else {
            pending.logged = true;
        }
    }
    killPoint("after-log");
    std::lock_guard journal(journalMutex_);
    if (journal_.isOpen() || journal_.open(lastId_)) (void)journal_.markDone(entry.id);
    return true;
}

Status BatchRecorder::store(const BatchEntry& entry) {
    auto path = monthDatabasePath(dataFolder_, entry.workDate);
    if (!path) return path.error();
    if (!db_ || dbPath_ != *path) {
        db_.reset();
        auto opened = openMonthDatabase(dataFolder_, entry.workDate);
        if (!opened) return opened.error();
        db_.emplace(std::move(*opened));
        dbPath_ = *path;
    }
    switch (entry.kind) {
        case BatchEntry::Kind::Batch: return storeBatchRow(*db_, entry.workDate, entry.serial, entry.row);
        case BatchEntry::Kind::MixingSeconds:
            return storeMixingSeconds(*db_, entry.workDate, entry.serial, entry.row.text("HCo"));
    }
    return makeError("unknown entry kind");
}

bool BatchRecorder::logHolds(const BatchEntry& entry) const {
    auto path = batchLogPath(dataFolder_, entry.workDate);
    if (!path) return false;
    auto lines = readLogLines(*path);
    if (!lines) return false;
    for (const std::string& line : *lines) {
        if (line == entry.logLine) return true;
    }
    return false;
}

void BatchRecorder::idle() {
    // Every entry in the write-ahead file is done: it starts empty again (clear() looks
    // first, so an entry the scan has just appended keeps it as it is).
    {
        std::lock_guard journal(journalMutex_);
        if (journal_.isOpen()) (void)journal_.clear();
    }
    if (db_ && commitsSinceCheckpoint_ >= kCommitsPerCheckpoint) {
        killPointSoon("wal-checkpoint", 200);
        if (Status done = db_->checkpoint(); !done) diag().write("batch writer", "checkpoint: " + done.error().message);
        commitsSinceCheckpoint_ = 0;
    }
}

}  // namespace kelmar
