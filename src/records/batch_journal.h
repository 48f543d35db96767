#pragma once
// The write-ahead file of finished batches, "MzSvD.Jnl" in the data folder. Before a
// batch is stored and logged, its complete record (the row, the log line and its serial)
// is appended here in one write and flushed; only then are the month database and the
// day log written, and once both hold it the entry is marked done. Whatever happens in
// between (a crash, a full disk), the entry is still there at the next start, and the
// row and the log line are rebuilt from it.
//
// Each entry is framed as "KJE1", the payload's length and its CRC-32, then the payload,
// so that a torn append at the end (a crash in the middle of the write) is recognised and
// cut off, and a damaged entry in the middle is skipped and reported.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "platform/database.h"

namespace kelmar {

/// File name of the write-ahead file in the data folder.
inline constexpr const char* kBatchJournalName = "MzSvD.Jnl";

/// One durable record of what the end of batch hands to the stores.
struct BatchEntry {
    enum class Kind : char {
        Batch = 'B',          // a loaded batch: its row and its log line
        MixingSeconds = 'H',  // the mixing seconds of a stored batch ("HCo")
    };
    Kind kind = Kind::Batch;
    std::uint64_t id = 0;  // numbered by the journal, in the order of the appends
    std::string workDate;  // "yyyymmdd"
    double serial = 0;     // the row's TN
    long long batchNo = 0;
    double volumeM3 = 0;
    DbRow row;            // Batch: every column but the key; MixingSeconds: "HCo" only
    std::string logLine;  // Batch: the log line, code page 949, without the line end

    bool operator==(const BatchEntry&) const = default;
};

/// The bytes of an entry's payload and back. Used by the journal and its tests.
std::string encodeEntry(const BatchEntry& entry);
Result<BatchEntry> decodeEntry(std::string_view payload);

/// CRC-32 (the zlib polynomial) of bytes.
std::uint32_t crc32Of(std::string_view bytes);

/// What a journal file holds.
struct JournalContents {
    std::vector<BatchEntry> entries;   // in file order
    std::set<std::uint64_t> done;      // ids marked done
    std::uint64_t lastId = 0;
    std::size_t soundLength = 0;       // bytes up to the end of the last sound frame
    int damagedFrames = 0;             // frames skipped in the middle for a bad length or checksum

    /// Entries not yet marked done, in order.
    std::vector<BatchEntry> unfinished() const;
};

/// Reads a journal file; a missing file is empty. Used at start and by the day counters.
Result<JournalContents> readJournal(const std::filesystem::path& path);
/// The frames of a journal file's bytes; `where` names the file in the diagnostic lines.
/// Never fails: damage is skipped or ends the sound part. Used by readJournal.
JournalContents parseJournal(std::string_view bytes, const std::string& where);

class BatchJournal {
public:
    explicit BatchJournal(std::filesystem::path path) : path_(std::move(path)) {}
    ~BatchJournal();
    BatchJournal(const BatchJournal&) = delete;
    BatchJournal& operator=(const BatchJournal&) = delete;

    /// Opens the file for appending (creating it), cutting off a torn frame at its end;
    /// ids continue after lastId. Called by the batch writer before its first append and
    /// again after a failure.
    Status open(std::uint64_t lastId);
    bool isOpen() const { return fd_ >= 0; }
    void close();

    /// Numbers entry and appends it in one write, flushed to the disk before it returns.
    /// A failed append leaves the file as it was (a partial write is cut off again).
    Status append(BatchEntry& entry);
    /// The same without the flush: the entry is in the file for every reader and survives
    /// the process being killed, though not yet a power cut; the caller flushes it later
    /// through a handle of its own (duplicateHandle). Takes microseconds, not an fsync.
    Status appendUnflushed(BatchEntry& entry);
    /// A second descriptor of the open file (-1 when it is not open), for a flush on
    /// another thread that must not race with this object closing its own; the caller
    /// closes it.
    int duplicateHandle() const;
    /// Appends the done mark of an entry. Not flushed: an entry whose mark is lost is
    /// completed once more at the next start, which finds its row and log line there.
    Status markDone(std::uint64_t id);
    /// Empties the file once every entry in it is done, so that it stays small.
    Status clear();

    const std::filesystem::path& path() const { return path_; }

private:
    Status appendFrame(const std::string& payload, bool flush, const char* killAt);

    std::filesystem::path path_;
    int fd_ = -1;
    std::uint64_t lastId_ = 0;
};

}  // namespace kelmar
