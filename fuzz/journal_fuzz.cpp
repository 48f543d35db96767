// The write-ahead file as the start-up finds it after anything: a torn append, a disk
// that returned garbage, a file from another program. Reading it must never fail the
// start-up; what it keeps must be whole entries that encode back to themselves, and the
// sound length it reports (where the next append goes) must lie inside the file.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "records/batch_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kelmar::fuzz::useMemoryLog();
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // A payload on its own: what decodes must encode to a payload that decodes the same.
    if (auto entry = kelmar::decodeEntry(bytes)) {
        auto again = kelmar::decodeEntry(kelmar::encodeEntry(*entry));
        fuzz_check(again && kelmar::encodeEntry(*again) == kelmar::encodeEntry(*entry));
    }

    // The bytes as the whole file. The reading of the file itself (a missing file, an
    // unreadable one) is a few lines of its own; it runs on one input in eight so that the
    // parser, where the garbage goes, gets the executions.
    const kelmar::JournalContents contents = kelmar::parseJournal(bytes, "MzSvD.Jnl");
    if (size % 8 == 0) {
        auto read = kelmar::readJournal(kelmar::fuzz::writeScratch("MzSvD.Jnl", bytes));
        fuzz_check(static_cast<bool>(read));
        fuzz_check(read->soundLength == contents.soundLength && read->entries.size() == contents.entries.size());
    }
    fuzz_check(contents.soundLength <= size);
    for (const auto& entry : contents.entries) {
        auto again = kelmar::decodeEntry(kelmar::encodeEntry(entry));
        fuzz_check(again && kelmar::encodeEntry(*again) == kelmar::encodeEntry(entry));
        fuzz_check(entry.id <= contents.lastId);
    }
    for (const auto& entry : contents.unfinished()) fuzz_check(!contents.done.count(entry.id));
    return 0;
}
