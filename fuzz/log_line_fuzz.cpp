// The day log as the day counters and the reports read it back: any bytes, in code page
// 949 or UTF-8 or neither, long or short lines, with or without line ends. No line may
// crash the reader or the column parser, and a batch line's numbers must be numbers.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "records/batch_log.h"

namespace {

void checkLine(std::string_view line) {
    if (auto batch = kelmar::parseLogLine(line)) {
        fuzz_check(std::isfinite(batch->serial) && std::isfinite(batch->volumeM3));
        fuzz_check(std::isfinite(batch->truck) && std::isfinite(batch->design));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kelmar::fuzz::useMemoryLog();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    checkLine(bytes);
    // The file itself is read on one input in eight (see journal_fuzz.cpp); the splitting
    // into lines on every input.
    const std::vector<std::string> lines = kelmar::splitLogLines(bytes);
    if (size % 8 == 0) {
        auto read = kelmar::readLogLines(kelmar::fuzz::writeScratch("1213.Txt", bytes));
        fuzz_check(read && *read == lines);
    }
    for (const auto& line : lines) {
        fuzz_check(line.find('\n') == std::string::npos);
        checkLine(line);
    }
    return 0;
}
