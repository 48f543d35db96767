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
    const auto file = kelmar::fuzz::writeScratch("1213.Txt", bytes);
    auto lines = kelmar::readLogLines(file);
    fuzz_check(static_cast<bool>(lines));
    for (const auto& line : *lines) {
        fuzz_check(line.find('\n') == std::string::npos);
        checkLine(line);
    }
    return 0;
}
