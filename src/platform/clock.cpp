/*
 * Gives plant code its time in two ways: SystemClock reads the system clock as local date and time
 * with milliseconds, plus a steady counter for elapsed time. VirtualClock keeps local time as one
 * millisecond count since 1970-01-01 and converts it to a date through the day-count functions.
 * Its advance calls move both that count and a separate elapsed counter, while set() changes only
 * the local time.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace kelmar {

double Clock::secondsSinceMidnight() const { return kelmar::secondsSinceMidnight(now()); }

DateTime SystemClock::now() const {
    using namespace std::chrono;
    const auto tp = system_clock::now();
    const std::time_t t = system_clock::to_time_t(tp);
    std::tm local{};
    localtime_r(&t, &local);
    // The milliseconds come from the same time point `tp` as the seconds, so the fraction belongs
    // to the second shown.
    const auto ms = duration_cast<milliseconds>(tp.time_since_epoch()).count() % 1000;
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                    local.tm_min,         local.tm_sec,     static_cast<int>(ms)};
}

double SystemClock::monotonicSeconds() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Howard Hinnant's civil-date algorithms.
std::int64_t daysFromCivil(int year, int month, int day) {
    // Counts years from March so the leap day falls at the year's end; 1970-01-01 gives y=1969,
    // mp=10, doy=306, and the result is 0.
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (month + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

VirtualClock::VirtualClock(DateTime start) { set(start); }

void VirtualClock::set(const DateTime& t) {
    epochMs_ = daysFromCivil(t.year, t.month, t.day) * 86'400'000LL +
               ((t.hour * 60LL + t.minute) * 60LL + t.second) * 1000LL + t.millisecond;
}

DateTime VirtualClock::now() const {
    // Floor division keeps the remainder non-negative before 1970: -1 ms gives day -1 and
    // 86,399,999 ms, that is 23:59:59.999.
    const std::int64_t days = epochMs_ >= 0 ? epochMs_ / 86'400'000LL : (epochMs_ - 86'399'999LL) / 86'400'000LL;
    std::int64_t ms = epochMs_ - days * 86'400'000LL;
    DateTime t;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(ms / 3'600'000LL);
    ms %= 3'600'000LL;
    t.minute = static_cast<int>(ms / 60'000LL);
    ms %= 60'000LL;
    t.second = static_cast<int>(ms / 1000);
    t.millisecond = static_cast<int>(ms % 1000);
    return t;
}

void VirtualClock::advance(double seconds) {
    // Rounds half away from zero: 0.0004 s gives 0 ms, -0.0006 s gives -1 ms.
    advanceMs(static_cast<std::int64_t>(seconds * 1000.0 + (seconds >= 0 ? 0.5 : -0.5)));
}

void VirtualClock::advanceMs(std::int64_t milliseconds) {
    // Both counters move together, so monotonicSeconds() counts only advances and never a set().
    epochMs_ += milliseconds;
    elapsedMs_ += milliseconds;
}

}  // namespace kelmar
