/*
 * Keeps batch entries in an append-only file so that work a crash interrupted can be replayed.
 * Each record is a frame: the magic "KJE1", a 32-bit payload length and a CRC-32 of the payload,
 * then the payload itself, which is either an encoded BatchEntry or a done mark ('D' followed by
 * the entry's 64-bit id). BatchJournal::open reads the file, cuts off a torn tail and continues
 * the id count. append and appendUnflushed write entries, markDone records them as finished, and
 * clear empties the file once nothing is unfinished. parseJournal skips damaged frames, and
 * unfinished() lists the entries that have no done mark.
 */
#include "records/batch_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <type_traits>

#include "platform/diag_log.h"
#include "platform/durable_file.h"
#include "platform/kill_point.h"

namespace kelmar {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "KJE1";
constexpr std::size_t kHeaderBytes = 12;                 // magic, length, checksum
// A frame claiming more than this is treated as damage, so a garbled length never makes the reader
// trust a huge span.
constexpr std::uint32_t kLongestPayload = 1u << 20;      // a batch entry is about 1 kB
// Tells done marks apart from entries, whose first byte is their kind ('B' or 'H', as decodeEntry
// accepts).
constexpr char kDoneKind = 'D';

Error logged(std::string message) { return loggedError("batch journal", std::move(message)); }

// Fixed-width values in the byte order of the machine that writes and reads the file.
template <typename T>
void put(std::string& out, T value) {
    // Raw bytes are copied, so a journal reads back correctly only on a machine with the same byte
    // order and double layout.
    static_assert(std::is_trivially_copyable_v<T>);
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

void putText(std::string& out, std::string_view text) {
    // A text is stored as a 32-bit byte count followed by its bytes, with no terminator.
    put<std::uint32_t>(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    template <typename T>
    bool get(T& value) {
        // at_ never passes the end, so the subtraction cannot wrap; a short tail returns false
        // without moving the position.
        if (bytes_.size() - at_ < sizeof(T)) return false;
        std::memcpy(&value, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    bool getText(std::string& text) {
        std::uint32_t size = 0;
        // A length that reaches past the end fails the read rather than being clamped, so a cut
        // text is never taken in part.
        if (!get(size) || bytes_.size() - at_ < size) return false;
        text.assign(bytes_.substr(at_, size));
        at_ += size;
        return true;
    }
    bool atEnd() const { return at_ == bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

std::string frameOf(const std::string& payload) {
    std::string frame(kMagic);
    put<std::uint32_t>(frame, static_cast<std::uint32_t>(payload.size()));
    put<std::uint32_t>(frame, crc32Of(payload));
    // A 3-byte payload gives a 15-byte frame: 4 bytes of magic, 4 of length, 4 of checksum and 3
    // of payload.
    return frame + payload;
}

std::string doneMark(std::uint64_t id) {
    std::string payload(1, kDoneKind);
    put<std::uint64_t>(payload, id);
    return payload;
}

// Must run before anything else can change errno; the callers use it right after the call that
// failed.
std::string errnoText() { return std::strerror(errno); }

}  // namespace

std::uint32_t crc32Of(std::string_view bytes) {
    // Built once, on first use, from the reflected polynomial 0xEDB88320 of the common CRC-32; the
    // start value and the final inversion are all ones.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) crc = table[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string encodeEntry(const BatchEntry& entry) {
    // Fields are written in exactly the order decodeEntry reads them, so a change to one needs the
    // same change to the other, or existing journals stop decoding.
    std::string out(1, static_cast<char>(entry.kind));
    put<std::uint64_t>(out, entry.id);
    putText(out, entry.workDate);
    put<double>(out, entry.serial);
    put<std::int64_t>(out, entry.batchNo);
    put<double>(out, entry.volumeM3);
    // Columns follow the map's iteration order, each written as its name, a one-letter tag and its
    // value; 'n' carries no value bytes.
    put<std::uint32_t>(out, static_cast<std::uint32_t>(entry.row.cols.size()));
    for (const auto& [name, value] : entry.row.cols) {
        putText(out, name);
        if (const auto* whole = std::get_if<long long>(&value)) {
            out += 'i';
            put<std::int64_t>(out, *whole);
        } else if (const auto* real = std::get_if<double>(&value)) {
            out += 'r';
            put<double>(out, *real);
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            out += 't';
            putText(out, *text);
        } else {
            out += 'n';
        }
    }
    putText(out, entry.logLine);
    return out;
}

Result<BatchEntry> decodeEntry(std::string_view payload) {
    Reader in(payload);
    BatchEntry entry;
    char kind = 0;
    std::int64_t batchNo = 0;
    std::uint32_t columns = 0;
    // Done marks are filtered out by parseJournal before they reach here; any first byte other
    // than 'B' or 'H' is refused.
    if (!in.get(kind) || (kind != 'B' && kind != 'H')) return makeError("not a batch entry");
    entry.kind = static_cast<BatchEntry::Kind>(kind);
    if (!in.get(entry.id) || !in.getText(entry.workDate) || !in.get(entry.serial) || !in.get(batchNo) ||
        !in.get(entry.volumeM3) || !in.get(columns))
        return makeError("entry cut short");
    entry.batchNo = batchNo;
    for (std::uint32_t c = 0; c < columns; ++c) {
        std::string name;
        char tag = 0;
        if (!in.getText(name) || !in.get(tag)) return makeError("column cut short");
        DbValue value;
        switch (tag) {
            case 'i': {
                std::int64_t whole = 0;
                if (!in.get(whole)) return makeError("column cut short");
                value = static_cast<long long>(whole);
                break;
            }
            case 'r': {
                double real = 0;
                if (!in.get(real)) return makeError("column cut short");
                value = real;
                break;
            }
            case 't': {
                std::string text;
                if (!in.getText(text)) return makeError("column cut short");
                value = std::move(text);
                break;
            }
            case 'n': break;
            default: return makeError("unknown column kind");
        }
        entry.row.set(std::move(name), std::move(value));
    }
    // Bytes left after the log line mean the frame length and the encoding disagree, so the whole
    // entry is refused.
    if (!in.getText(entry.logLine) || !in.atEnd()) return makeError("entry length does not match");
    return entry;
}

std::vector<BatchEntry> JournalContents::unfinished() const {
    std::vector<BatchEntry> open;
    for (const BatchEntry& entry : entries) {
        // An entry stays open until some done mark carries its id; a mark for an id with no entry
        // changes nothing.
        if (!done.count(entry.id)) open.push_back(entry);
    }
    return open;
}

Result<JournalContents> readJournal(const fs::path& path) {
    JournalContents contents;
    std::error_code ec;
    // A missing file is an empty journal, not an error; the error code from exists is not checked.
    if (!fs::exists(path, ec)) return contents;
    std::ifstream in(path, std::ios::binary);
    if (!in) return logged("cannot read " + path.string());
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return parseJournal(bytes, path.string());
}

JournalContents parseJournal(std::string_view bytes, const std::string& where) {
    JournalContents contents;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::uint32_t size = 0;
        std::uint32_t crc = 0;
        // A frame is sound only if a full header is present, it starts with the magic, its length
        // is within kLongestPayload and wholly present, and the CRC matches.
        bool sound = bytes.size() - at >= kHeaderBytes && bytes.substr(at, 4) == kMagic;
        if (sound) {
            std::memcpy(&size, bytes.data() + at + 4, 4);
            std::memcpy(&crc, bytes.data() + at + 8, 4);
            sound = size <= kLongestPayload && bytes.size() - at - kHeaderBytes >= size &&
                    crc32Of(bytes.substr(at + kHeaderBytes, size)) == crc;
        }
        if (!sound) {
            // A torn append ends the file; damage in the middle is skipped up to the next frame.
            const std::size_t next = bytes.find(kMagic, at + 1);
            // With no later magic, the rest is taken as a torn final append: it is not counted as
            // damage, and soundLength stays at the end of the last sound frame.
            if (next == std::string::npos) break;
            ++contents.damagedFrames;
            diag().write("batch journal", where + ": damaged entry at byte " + std::to_string(at) + " skipped");
            at = next;
            continue;
        }
        const std::string_view payload = bytes.substr(at + kHeaderBytes, size);
        at += kHeaderBytes + size;
        // Advanced after every sound frame, even one whose entry then fails to decode, so open
        // never cuts such frames off.
        contents.soundLength = at;
        if (!payload.empty() && payload[0] == kDoneKind) {
            Reader mark(payload.substr(1));
            std::uint64_t id = 0;
            // A mark too short to hold an id is dropped without counting as damage.
            if (mark.get(id)) contents.done.insert(id);
            continue;
        }
        auto entry = decodeEntry(payload);
        if (!entry) {
            ++contents.damagedFrames;
            diag().write("batch journal", where + ": unreadable entry: " + entry.error().message);
            continue;
        }
        // Only entries raise lastId; done marks do not.
        contents.lastId = std::max(contents.lastId, entry->id);
        contents.entries.push_back(std::move(*entry));
    }
    return contents;
}

BatchJournal::~BatchJournal() { close(); }

void BatchJournal::close() {
    // Calling this again does nothing, because fd_ is already -1.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

Status BatchJournal::open(std::uint64_t lastId) {
    close();
    auto contents = readJournal(path_);
    if (!contents) return contents.error();
    // The caller's id may be higher than any id in the file, for example once clear has emptied
    // it, so ids keep rising.
    lastId_ = std::max(lastId, contents->lastId);
    std::error_code ec;
    const bool existed = fs::exists(path_, ec);
    // O_APPEND puts every write at the current end of the file, including after an ftruncate.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) return logged("cannot open " + path_.string() + ": " + errnoText());
    struct stat info {};
    // With soundLength 300 and a 310-byte file, the last 10 bytes are dropped.
    if (::fstat(fd_, &info) == 0 && static_cast<std::size_t>(info.st_size) > contents->soundLength) {
        // The end of an append that a crash cut short: it was never acknowledged.
        if (::ftruncate(fd_, static_cast<off_t>(contents->soundLength)) != 0 || ::fsync(fd_) != 0) {
            const Error error = logged("cannot cut the torn end of " + path_.string() + ": " + errnoText());
            close();
            return error;
        }
        diag().write("batch journal", path_.string() + ": torn end cut off");
    }
    // For a newly created file, syncPath is asked to sync the parent directory; its result is
    // ignored.
    if (!existed) (void)syncPath(path_.parent_path(), true);
    return {};
}

Status BatchJournal::appendFrame(const std::string& payload, bool flush, const char* killAt) {
    if (fd_ < 0) return logged(path_.string() + " is not open");
    struct stat before {};
    // The size before writing lets a failed append be cut back to it; if fstat fails, no cut is
    // tried.
    const bool sized = ::fstat(fd_, &before) == 0;
    const std::string frame = frameOf(payload);
    if (killPointDue(killAt)) {
        // The crash tests cut the append in its middle, as a power cut would.
        (void)::write(fd_, frame.data(), frame.size() / 2);
        killNow();
    }
    const ssize_t written = ::write(fd_, frame.data(), frame.size());
    // Without flush no fsync runs, so the frame can still be lost in a crash after success has
    // been returned.
    if (written != static_cast<ssize_t>(frame.size()) || (flush && ::fsync(fd_) != 0)) {
        // The reason is taken before ftruncate can change errno; a full write followed by a failed
        // fsync reports the fsync's error.
        const std::string reason = written >= 0 && written < static_cast<ssize_t>(frame.size()) ? "short write" : errnoText();
        // A part of a frame is cut off again; if even that fails, the reader skips it.
        if (written > 0 && sized) (void)::ftruncate(fd_, before.st_size);
        // After any failure the journal is closed, so later appends return "is not open" until
        // open is called again.
        close();
        return logged("cannot append to " + path_.string() + ": " + reason);
    }
    return {};
}

Status BatchJournal::append(BatchEntry& entry) {
    // The id is set on the entry before writing, but lastId_ advances only once the frame has been
    // written and synced.
    entry.id = lastId_ + 1;
    if (Status appended = appendFrame(encodeEntry(entry), true, "journal-append"); !appended) return appended;
    lastId_ = entry.id;
    return {};
}

Status BatchJournal::appendUnflushed(BatchEntry& entry) {
    // Works like append but skips the fsync; the next append's fsync of the same file also makes
    // this frame durable.
    entry.id = lastId_ + 1;
    if (Status appended = appendFrame(encodeEntry(entry), false, "journal-append"); !appended) return appended;
    lastId_ = entry.id;
    return {};
}

// The duplicate is close-on-exec and belongs to the caller; the result is -1 when the journal is
// closed or fcntl fails.
int BatchJournal::duplicateHandle() const { return fd_ >= 0 ? ::fcntl(fd_, F_DUPFD_CLOEXEC, 0) : -1; }

// Done marks are not synced: if a crash loses one, its entry reads back as unfinished and is
// handed out again.
Status BatchJournal::markDone(std::uint64_t id) { return appendFrame(doneMark(id), false, "journal-done"); }

Status BatchJournal::clear() {
    if (fd_ < 0) return logged(path_.string() + " is not open");
    // Only a file whose every entry is done is emptied, whoever wrote the entries.
    auto contents = readJournal(path_);
    if (!contents) return contents.error();
    // While any entry still lacks its done mark, this returns success without emptying the file.
    if (!contents->unfinished().empty()) return {};
    // No fsync follows the truncate, and lastId_ is kept, so ids continue from where they were.
    if (::ftruncate(fd_, 0) != 0) return logged("cannot empty " + path_.string() + ": " + errnoText());
    return {};
}

}  // namespace kelmar
