// The I/O map a site writes by hand. Whatever the text, the parser answers with a map or
// an error naming a line; a map it accepts keeps every item inside its table's addresses,
// never two items on one address, and the timings positive.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "fuzz_check.h"
#include "io/io_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kelmar::fuzz::useMemoryLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto map = kelmar::parseIoMap(text);
    if (!map) {
        fuzz_check(!map.error().message.empty());
        return 0;
    }
    fuzz_check(map->timeoutMs > 0 && map->linkLostMs > 0);
    std::map<std::pair<int, int>, int> taken;  // (table, address) -> item line
    for (const auto& item : map->items) {
        fuzz_check(item.address >= 0 && item.address + item.width() <= 65536);
        fuzz_check(item.width() >= 1);
        for (int a = item.address; a < item.address + item.width(); ++a) {
            fuzz_check(taken.emplace(std::make_pair(static_cast<int>(item.table), a), item.line).second);
        }
        fuzz_check(map->find(item.kind, item.number) != nullptr);
    }
    return 0;
}
