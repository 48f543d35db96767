#include "core/alarm_queue.h"

#include "core/format.h"

namespace kelmar {

namespace {

// Keys are built and compared on every scan, so the usual two digits skip the number
// pattern; anything else takes the pattern's own text.
std::string twoDigits(int value) {
    if (value >= 0 && value <= 99) return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
    return formatNumber(value, "00");
}

std::string makeKey(int source, int bin, int code) {
    return twoDigits(source) + twoDigits(bin) + twoDigits(code);
}

}  // namespace

std::string AlarmEntry::key() const { return makeKey(source, bin, code); }

std::string AlarmEntry::text() const { return key() + (buzzer ? "1" : "0"); }

std::optional<AlarmEntry> AlarmEntry::parse(std::string_view text) {
    if (static_cast<int>(text.size()) != kAlarmEntryLength) return std::nullopt;
    AlarmEntry e;
    e.source = static_cast<int>(val(text.substr(0, 2)));
    e.bin = static_cast<int>(val(text.substr(2, 2)));
    e.code = static_cast<int>(val(text.substr(4, 2)));
    e.buzzer = text[6] == '1';
    return e;
}

int alarmCount(const std::string& queue) {
    return static_cast<int>(queue.size()) / kAlarmEntryLength;
}

std::optional<AlarmEntry> alarmAt(const std::string& queue, int index) {
    if (index < 1 || index > alarmCount(queue)) return std::nullopt;
    const auto start = static_cast<std::size_t>((index - 1) * kAlarmEntryLength);
    return AlarmEntry::parse(std::string_view(queue).substr(start, kAlarmEntryLength));
}

int findAlarm(const std::string& queue, int source, std::optional<int> bin, int code) {
    // Keys are compared entry by entry: a search through the whole text could
    // match six characters straddling two entries and hold a sequence on an
    // alarm nobody raised.
    if (queue.empty()) return 0;  // the usual case on every scan
    const std::string_view text(queue);
    const std::string sourceText = twoDigits(source);
    const std::string codeText = twoDigits(code);
    const std::string binText = bin ? twoDigits(*bin) : std::string();
    for (int i = 1; i <= alarmCount(queue); ++i) {
        const std::string_view key =
            text.substr(static_cast<std::size_t>((i - 1) * kAlarmEntryLength), kAlarmKeyLength);
        if (key.substr(0, 2) == sourceText && key.substr(4, 2) == codeText &&
            (!bin || key.substr(2, 2) == binText)) {
            return i;
        }
    }
    return 0;
}

bool alarmPending(const std::string& queue, int source, int bin, int code) {
    return findAlarm(queue, source, bin, code) != 0;
}

bool raiseAlarm(std::string& queue, const AlarmEntry& entry) {
    if (alarmPending(queue, entry.source, entry.bin, entry.code)) return false;
    if (entry.goesFirst()) {
        queue.insert(0, entry.text());
    } else {
        queue += entry.text();
    }
    return true;
}

void removeAlarmAt(std::string& queue, int index) {
    if (index < 1 || index > alarmCount(queue)) return;
    queue.erase(static_cast<std::size_t>((index - 1) * kAlarmEntryLength), kAlarmEntryLength);
}

int removeAlarm(std::string& queue, int source, int bin, int code) {
    const int index = findAlarm(queue, source, bin, code);
    removeAlarmAt(queue, index);
    return index;
}

}  // namespace kelmar
