/*
 * Reads the Modbus I/O map text into an IoMap and translates between card offsets and map items.
 * parseIoMap walks the text line by line: the three setting lines fill the map's limits, and every
 * other line goes through parseItem, or parseProbe for moisture. Each new item is checked against
 * all earlier ones for a repeated kind and number or a shared address. checkIoMapCovers then
 * checks the parsed map against the composed plant. On each exchange an offset names an item, find
 * gives its table and address, and countFromRaw and rawFromCount scale its register value to and
 * from the card's 0..4095 count.
 */
#include "io/io_map.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "io/io_card.h"

namespace kelmar {

namespace {

// Highest protocol address; an item on bits must fit all eight of its addresses at or below it.
constexpr int kMaxAddress = 65535;
// Upper bounds of the timeout_ms and link_lost_ms settings.
constexpr int kMaxTimeoutMs = 1000;
constexpr int kMaxLinkLostMs = 60000;

// One entry per item kind: the word a map line starts with, the highest row or channel number it
// accepts, and whether the card writes it.
struct KindInfo {
    MapItemKind kind;
    std::string_view name;
    int count;
    bool written;  // outputs and lamps are written, the rest read
};

// Every MapItemKind has an entry here, so info never reaches its fallback for a declared kind;
// parseItem matches a line's first word against these names.
constexpr KindInfo kKinds[] = {
    {MapItemKind::Output, "output", kOutputRows, true}, {MapItemKind::Input, "input", 8, false},
    {MapItemKind::Indicator, "indicator", 8, false},    {MapItemKind::Key, "key", 5, false},
    {MapItemKind::Lamp, "lamp", 5, true},                {MapItemKind::Analog, "analog", 8, false},
    {MapItemKind::Moisture, "moisture", 10, false},
};

bool analogue(MapItemKind kind) { return kind == MapItemKind::Analog || kind == MapItemKind::Moisture; }

const KindInfo& info(MapItemKind kind) {
    for (const KindInfo& k : kKinds) {
        if (k.kind == kind) return k;
    }
    return kKinds[0];
}

// Strips spaces, tabs and carriage returns from both ends; the carriage return lets a map saved
// with CRLF line ends parse, since loadIoMap reads in binary mode.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits on runs of spaces and tabs, so "input  0" and "input\t0" both give two words; an empty or
// blank text gives none.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    while (true) {
        s = trim(s);
        if (s.empty()) return out;
        const std::size_t end = s.find_first_of(" \t");
        out.push_back(s.substr(0, end));
        if (end == std::string_view::npos) return out;
        s.remove_prefix(end);
    }
}

// The whole text must be a decimal int: "12x", " 12", an empty text and a value beyond int give
// nothing, and from_chars takes no leading '+'.
std::optional<int> integer(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// The table words of a map line; "input" here means input registers, unlike the item kind of the
// same name.
std::optional<ModbusTable> tableNamed(std::string_view name) {
    if (name == "coils") return ModbusTable::Coils;
    if (name == "discrete") return ModbusTable::DiscreteInputs;
    if (name == "holding") return ModbusTable::HoldingRegisters;
    if (name == "input") return ModbusTable::InputRegisters;
    return std::nullopt;
}

// Decides by kind alone: "key 1 = coils 0" fails because a key is read and coils are accepted only
// for written kinds.
bool tableSuits(MapItemKind kind, ModbusTable table) {
    if (analogue(kind)) return table == ModbusTable::InputRegisters;
    if (info(kind).written) return table == ModbusTable::Coils || table == ModbusTable::HoldingRegisters;
    return table == ModbusTable::DiscreteInputs || table == ModbusTable::InputRegisters;
}

// Label for messages: "output 8", or "moisture S1" for a probe, whose number is a bin rather than
// a row.
std::string itemName(const MapItem& item) {
    if (item.kind == MapItemKind::Moisture) return "moisture " + probeBinName(item.number);
    return std::string(info(item.kind).name) + " " + std::to_string(item.number);
}

// "G1".."G5" are bins 1..5, "S1".."S5" bins 6..10.
std::optional<int> probeBin(std::string_view name) {
    // "G3" gives 3 and "S2" gives 7; any other length, letter or digit, including "G0" and "S6",
    // gives nothing.
    if (name.size() != 2 || (name[0] != 'G' && name[0] != 'S') || name[1] < '1' || name[1] > '5') return std::nullopt;
    return (name[0] == 'G' ? 0 : 5) + (name[1] - '0');
}

// "P1..P2": moisture percents, decimals allowed, 0..100, P1 below P2.
std::optional<double> decimal(std::string_view text) {
    // Same whole-text rule as integer but for a double, so "12.5" passes and "12.5%" does not.
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}
// Splits at the first ".."; "0..20" passes, while "20..0" and "5..5" fail because P1 must be below
// P2, and the two bound tests together keep both ends within 0..100.
std::optional<std::pair<double, double>> percentsOf(std::string_view text) {
    const std::size_t dots = text.find("..");
    if (dots == std::string_view::npos) return std::nullopt;
    const auto low = decimal(text.substr(0, dots));
    const auto high = decimal(text.substr(dots + 2));
    if (!low || !high || *low < 0 || *high > 100 || *low >= *high) return std::nullopt;
    return std::pair{*low, *high};
}

Error lineError(int line, const std::string& what) { return makeError("line " + std::to_string(line) + ": " + what); }

// "LOW..HIGH" with whole numbers a 16-bit register can hold, signed or not.
std::optional<std::pair<int, int>> rangeOf(std::string_view text) {
    const std::size_t dots = text.find("..");
    if (dots == std::string_view::npos) return std::nullopt;
    const auto low = integer(text.substr(0, dots));
    const auto high = integer(text.substr(dots + 2));
    if (!low || !high || *low == *high) return std::nullopt;
    const bool isSigned = std::min(*low, *high) < 0;
    const int lowest = isSigned ? -32768 : 0;
    const int highest = isSigned ? 32767 : 65535;
    if (std::min(*low, *high) < lowest || std::max(*low, *high) > highest) return std::nullopt;
    return std::pair{*low, *high};
}

// moisture BIN = input ADDRESS range LOW..HIGH [percent P1..P2]: the range is required,
// since the register's readings at 4 and 20 mA are the module's own.
Result<MapItem> parseProbe(std::string_view bin, std::string_view value, int line) {
    const std::optional<int> number = probeBin(bin);
    if (!number) return lineError(line, "moisture takes an aggregate bin G1..G5 or S1..S5, not \"" + std::string(bin) + "\"");
    MapItem item;
    item.kind = MapItemKind::Moisture;
    item.number = *number;
    item.line = line;
    // Fixes the count ends at 4 and 20 mA, so the range's LOW stands for count 819 and HIGH for
    // 4095; percentLow and percentHigh keep their defaults unless a percent clause follows.
    item.countLow = kProbeCountAt4mA;
    item.countHigh = kProbeCountAt20mA;
    const std::vector<std::string_view> v = words(value);
    // Accepts exactly four words, or six with "percent" fifth; v[2] is read only once one of these
    // sizes holds, by the short-circuit.
    const bool withPercent = v.size() == 6 && v[4] == "percent";
    if ((v.size() != 4 && !withPercent) || v[2] != "range") {
        return lineError(line, "expected input ADDRESS range LOW..HIGH [percent P1..P2], not \"" + std::string(value) + "\"");
    }
    // Any other table word, known or not, gives the same message naming the input register.
    if (tableNamed(v[0]) != ModbusTable::InputRegisters) return lineError(line, itemName(item) + " is read from an input register");
    item.table = ModbusTable::InputRegisters;
    const std::optional<int> address = integer(v[1]);
    // A probe is one register wide, so the address alone must lie in 0..65535.
    if (!address || *address < 0 || *address > kMaxAddress) return lineError(line, "address \"" + std::string(v[1]) + "\" is out of range");
    item.address = *address;
    const auto range = rangeOf(v[3]);
    if (!range) return lineError(line, "range \"" + std::string(v[3]) + "\" is not LOW..HIGH of two different 16-bit values");
    item.rangeLow = range->first;
    item.rangeHigh = range->second;
    if (withPercent) {
        const auto percents = percentsOf(v[5]);
        if (!percents) return lineError(line, "percent \"" + std::string(v[5]) + "\" is not P1..P2 with 0 <= P1 < P2 <= 100");
        item.percentLow = percents->first;
        item.percentHigh = percents->second;
    }
    return item;
}

Result<MapItem> parseItem(std::string_view key, std::string_view value, int line) {
    const std::vector<std::string_view> k = words(key);
    const KindInfo* kind = nullptr;
    // Matches the first key word to a kind name; a key without exactly two words, such as "output"
    // or "output 1 2", is then an unknown item.
    for (const KindInfo& candidate : kKinds) {
        if (!k.empty() && k[0] == candidate.name) kind = &candidate;
    }
    if (kind == nullptr || k.size() != 2) return lineError(line, "unknown item \"" + std::string(key) + "\"");
    if (kind->kind == MapItemKind::Moisture) return parseProbe(k[1], value, line);
    const std::optional<int> number = integer(k[1]);
    // The number must lie within the kind's count, e.g. 1..5 for key and lamp; probes were handed
    // off above, since their number is a bin name.
    if (!number || *number < 1 || *number > kind->count) {
        return lineError(line, std::string(kind->name) + " takes a number from 1 to " + std::to_string(kind->count));
    }
    MapItem item;
    item.kind = kind->kind;
    item.number = *number;
    item.line = line;

    const std::vector<std::string_view> v = words(value);
    // Two words, or four with "range" third; the range form is then refused for every kind but
    // Analog, so "input 1 = discrete 0 range 0..1" fails.
    const bool withRange = v.size() == 4 && v[2] == "range";
    if (v.size() != 2 && !withRange) return lineError(line, "expected TABLE ADDRESS, not \"" + std::string(value) + "\"");
    const std::optional<ModbusTable> table = tableNamed(v[0]);
    if (!table) return lineError(line, "unknown table \"" + std::string(v[0]) + "\" (coils, discrete, holding, input)");
    if (!tableSuits(item.kind, *table)) return lineError(line, itemName(item) + " cannot be carried by " + std::string(v[0]));
    item.table = *table;
    const std::optional<int> address = integer(v[1]);
    // The item's last address must fit too: "coils 65530" for an output row needs 65530..65537 and
    // fails, while "holding 65535" passes.
    if (!address || *address < 0 || *address + item.width() - 1 > kMaxAddress) {
        return lineError(line, "address \"" + std::string(v[1]) + "\" is out of range");
    }
    item.address = *address;
    if (withRange) {
        if (item.kind != MapItemKind::Analog) return lineError(line, "only analogue channels take a range");
        const auto range = rangeOf(v[3]);
        if (!range) return lineError(line, "range \"" + std::string(v[3]) + "\" is not LOW..HIGH of two different 16-bit values");
        item.rangeLow = range->first;
        item.rangeHigh = range->second;
    }
    return item;
}

// Half-open address spans in the same table intersect: coils 0 (0..7) and coils 5 (5..12) overlap,
// coils 0 and coils 8 do not, and a coil and a holding register at one address never do.
bool overlap(const MapItem& a, const MapItem& b) {
    return a.table == b.table && a.address < b.address + b.width() && b.address < a.address + a.width();
}

}  // namespace

int MapItem::width() const {
    return table == ModbusTable::Coils || table == ModbusTable::DiscreteInputs ? 8 : 1;
}

// Returns the first match; parseIoMap refuses a repeated kind and number, so a parsed map holds at
// most one.
const MapItem* IoMap::find(MapItemKind kind, int number) const {
    for (const MapItem& item : items) {
        if (item.kind == kind && item.number == number) return &item;
    }
    return nullptr;
}

// Copies the probes in the order their lines appear in the file.
std::vector<MapItem> IoMap::probes() const {
    std::vector<MapItem> out;
    for (const MapItem& item : items) {
        if (item.kind == MapItemKind::Moisture) out.push_back(item);
    }
    return out;
}

Result<IoMap> parseIoMap(std::string_view text) {
    IoMap map;
    bool timeoutSet = false;
    bool linkLostSet = false;
    bool fallbackSet = false;
    int line = 0;
    while (!text.empty()) {
        // Every line is counted, blank and comment lines included, so the numbers in messages
        // match the file.
        ++line;
        const std::size_t newline = text.find('\n');
        std::string_view content = text.substr(0, newline);
        // A last line without a newline is consumed whole, which ends the loop.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        // Cuts at the first '#' or ';' anywhere on the line, so neither character can appear in a
        // value.
        content = trim(content.substr(0, content.find_first_of("#;")));
        if (content.empty()) continue;
        // Splits at the first '='; the key and the value are trimmed separately.
        const std::size_t eq = content.find('=');
        if (eq == std::string_view::npos) return lineError(line, "expected NAME = VALUE");
        const std::string_view key = trim(content.substr(0, eq));
        const std::string_view value = trim(content.substr(eq + 1));
        if (key == "timeout_ms") {
            const std::optional<int> ms = integer(value);
            // The repeat test comes before the range test, so a second timeout_ms is reported as
            // given twice even when its value is bad.
            if (timeoutSet) return lineError(line, "timeout_ms is given twice");
            if (!ms || *ms < 1 || *ms > kMaxTimeoutMs) return lineError(line, "timeout_ms takes 1 to 1000");
            map.timeoutMs = *ms;
            timeoutSet = true;
            continue;
        }
        if (key == "moisture_fallback_batches") {
            const std::optional<int> n = integer(value);
            if (fallbackSet) return lineError(line, "moisture_fallback_batches is given twice");
            if (!n || *n < 0 || *n > kPlannedRows) return lineError(line, "moisture_fallback_batches takes 0 to 30");
            map.probeFallbackBatches = *n;
            fallbackSet = true;
            continue;
        }
        if (key == "link_lost_ms") {
            const std::optional<int> ms = integer(value);
            if (linkLostSet) return lineError(line, "link_lost_ms is given twice");
            if (!ms || *ms < 1 || *ms > kMaxLinkLostMs) return lineError(line, "link_lost_ms takes 1 to 60000");
            map.linkLostMs = *ms;
            linkLostSet = true;
            continue;
        }
        // Any key that is not one of the three settings is taken as an item line.
        Result<MapItem> item = parseItem(key, value, line);
        if (!item) return item.error();
        // The new item is compared with every earlier one, so the error names the later line and
        // the first earlier line it clashes with.
        for (const MapItem& other : map.items) {
            if (other.kind == item->kind && other.number == item->number) {
                return lineError(line, itemName(*item) + " is already mapped on line " + std::to_string(other.line));
            }
            if (overlap(other, *item)) {
                return lineError(line, itemName(*item) + " shares an address with " + itemName(other) + " on line " +
                                           std::to_string(other.line));
            }
        }
        map.items.push_back(*item);
    }
    return map;
}

Result<IoMap> loadIoMap(const std::filesystem::path& file) {
    // Binary mode keeps the text as stored; trim then removes any carriage returns.
    std::ifstream in(file, std::ios::binary);
    if (!in) return makeError("cannot read the I/O map " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    Result<IoMap> map = parseIoMap(text.str());
    // A parse error becomes "FILE, line N: ...".
    if (!map) return makeError(file.string() + ", " + map.error().message);
    return map;
}

Status checkIoMapCovers(const IoMap& map, const Plant& plant) {
    std::vector<std::pair<MapItemKind, int>> needed;
    // Clamping keeps the loop within the scale table even when ScaleCount is negative or too
    // large.
    const int scales = std::clamp(plant.ScaleCount, 0, kScaleRows);
    for (int s = 1; s <= scales; ++s) {
        // Each scale needs the output row it is wired to and the analogue channel of its own
        // number.
        needed.emplace_back(MapItemKind::Output, plant.scales[s].OutRow);
        needed.emplace_back(MapItemKind::Analog, s);
    }
    for (int row = 13; row <= 16; ++row) needed.emplace_back(MapItemKind::Output, row);
    for (int row = 1; row <= 8; ++row) needed.emplace_back(MapItemKind::Input, row);
    for (int row = 1; row <= 5; ++row) {
        needed.emplace_back(MapItemKind::Key, row);
        needed.emplace_back(MapItemKind::Lamp, row);
    }
    // Probe bins are checked before coverage, so a misplaced probe is reported even when items are
    // also missing. Bin 7 is sand bin 2 and fails when GradingSandCount is below 2.
    for (const MapItem& item : map.items) {
        if (item.kind != MapItemKind::Moisture) continue;
        const bool gravel = item.number <= 5;
        const int index = gravel ? item.number : item.number - 5;
        const int taking = gravel ? plant.aggregates.GradingGravelCount : plant.aggregates.GradingSandCount;
        if (index > taking) {
            return makeError("line " + std::to_string(item.line) + ": moisture " + probeBinName(item.number) +
                             " is on a bin the plant does not correct for moisture");
        }
    }
    for (const auto& [kind, number] : needed) {
        // Numbers outside the kind's range are not demanded: with 8 analogue channels, scales
        // above 8 need no channel here, and an OutRow beyond the output row count is skipped.
        if (number < 1 || number > info(kind).count) continue;
        if (map.find(kind, number) == nullptr) {
            return makeError("the map leaves " + std::string(info(kind).name) + " " + std::to_string(number) +
                             " unmapped, and the plant uses it");
        }
    }
    return {};
}

std::optional<std::pair<MapItemKind, int>> writtenItem(int offset) {
    // The subtracted constants turn each offset back into the row number writeOffset maps to it;
    // output rows 1..16 and 17..32 sit in two separate offset blocks.
    if (offset >= kInputFirstOffset && offset <= kInputFirstOffset + 15) return std::pair{MapItemKind::Output, offset - 63};
    if (offset >= kUpperRowsOffset && offset <= kUpperRowsOffset + 15) return std::pair{MapItemKind::Output, offset - 111};
    if (offset >= kKeypadFirstOffset && offset <= kKeypadFirstOffset + 4) return std::pair{MapItemKind::Lamp, offset - 95};
    return std::nullopt;
}

// The first eight input-port offsets are input rows and the next eight indicator rows; an analogue
// channel takes two offsets, and only the even one, its low byte, names the channel.
std::optional<std::pair<MapItemKind, int>> readItem(int offset) {
    if (offset >= kInputFirstOffset && offset <= kInputFirstOffset + 7) return std::pair{MapItemKind::Input, offset - 63};
    if (offset >= kInputFirstOffset + 8 && offset <= kInputFirstOffset + 15) {
        return std::pair{MapItemKind::Indicator, offset - 71};
    }
    if (offset >= kKeypadFirstOffset && offset <= kKeypadFirstOffset + 4) return std::pair{MapItemKind::Key, offset - 95};
    if (offset >= kAdcFirstOffset && offset <= kAdcFirstOffset + 14 && offset % 2 == 0) {
        return std::pair{MapItemKind::Analog, offset / 2 + 1};
    }
    if (offset >= kProbeFirstOffset && offset <= kProbeFirstOffset + 9) return std::pair{MapItemKind::Moisture, offset - 15};
    return std::nullopt;
}

// -1 for the kinds the card only writes.
int readOffset(MapItemKind kind, int number) {
    switch (kind) {
        case MapItemKind::Input: return kInputFirstOffset - 1 + number;
        case MapItemKind::Indicator: return kInputFirstOffset + 7 + number;
        case MapItemKind::Key: return kKeypadFirstOffset - 1 + number;
        case MapItemKind::Analog: return kAdcFirstOffset + 2 * number - 2;
        case MapItemKind::Moisture: return kProbeFirstOffset - 1 + number;
        case MapItemKind::Output:
        case MapItemKind::Lamp: return -1;
    }
    return -1;
}

// -1 for the kinds the card only reads; output rows follow the same two blocks as outputRowOffset.
int writeOffset(MapItemKind kind, int number) {
    switch (kind) {
        case MapItemKind::Output: return number <= 16 ? kInputFirstOffset - 1 + number : kUpperRowsOffset - 17 + number;
        case MapItemKind::Lamp: return kKeypadFirstOffset - 1 + number;
        case MapItemKind::Input:
        case MapItemKind::Indicator:
        case MapItemKind::Key:
        case MapItemKind::Analog:
        case MapItemKind::Moisture: return -1;
    }
    return -1;
}

// Takes the low 16 bits, sign-extended when the range is signed, maps the range linearly onto
// countLow..countHigh, then rounds and clamps to 0..4095. With range 0..32000 and counts 0..4095,
// raw 16000 gives 2047.5, rounded to 2048; with a signed range, raw 0xFFFF reads as -1.
int countFromRaw(const MapItem& item, int raw) {
    const bool isSigned = std::min(item.rangeLow, item.rangeHigh) < 0;
    const int value = isSigned ? static_cast<int>(static_cast<std::int16_t>(raw & 0xFFFF)) : (raw & 0xFFFF);
    const double span = item.countHigh - item.countLow;
    const double count = std::round(item.countLow + static_cast<double>(value - item.rangeLow) * span /
                                                        static_cast<double>(item.rangeHigh - item.rangeLow));
    return static_cast<int>(std::clamp(count, 0.0, 4095.0));
}

// Clamps the count first, then clamps the result to what the register holds and returns its low 16
// bits, so a signed -1 comes back as 0xFFFF. For a probe with range 6400..32000, count 4095 gives
// 32000 and count 0 gives exactly 0.
int rawFromCount(const MapItem& item, int count) {
    const double raw = item.rangeLow + (std::clamp(count, 0, 4095) - item.countLow) *
                                           static_cast<double>(item.rangeHigh - item.rangeLow) / (item.countHigh - item.countLow);
    const bool isSigned = std::min(item.rangeLow, item.rangeHigh) < 0;
    // A probe's count below 4 mA stands for a reading below the range, down to what the register holds.
    const double lowest = isSigned ? -32768.0 : 0.0;
    const double highest = isSigned ? 32767.0 : 65535.0;
    return static_cast<int>(std::lround(std::clamp(raw, lowest, highest))) & 0xFFFF;
}

// Bins up to 5 are gravel and the rest are numbered from 6 as sand: 7 gives "S2".
std::string probeBinName(int bin) { return (bin <= 5 ? "G" : "S") + std::to_string(bin <= 5 ? bin : bin - 5); }

}  // namespace kelmar
