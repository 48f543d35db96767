#pragma once
// The only source of time for plant code. The program reads the system clock;
// tests and the simulator drive a virtual clock by hand or at any speed.
#include <cstdint>

#include "core/format.h"

namespace kelmar {

class Clock {
public:
    virtual ~Clock() = default;
    /// Local date and time now; called by the scan, the stores and the print line.
    virtual DateTime now() const = 0;
    /// Seconds since local midnight with fractions (the plant's clock stamp).
    double secondsSinceMidnight() const;
    /// Monotonic seconds since an arbitrary origin, for the simulator's physics.
    virtual double monotonicSeconds() const = 0;
};

class SystemClock final : public Clock {
public:
    DateTime now() const override;
    double monotonicSeconds() const override;
};

/// A clock that moves only when told to. Starts at the given local time.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(DateTime start = DateTime{2026, 12, 12, 8, 0, 0, 0});

    DateTime now() const override;
    double monotonicSeconds() const override { return elapsedMs_ / 1000.0; }

    /// Moves the clock forward; the date rolls over at midnight, month and year ends.
    void advance(double seconds);
    void advanceMs(std::int64_t milliseconds);
    /// Sets the local time (for tests of the midnight wrap and the month change).
    void set(const DateTime& t);

private:
    std::int64_t epochMs_ = 0;    // local time as milliseconds since 1970-01-01 00:00 (no time zone)
    std::int64_t elapsedMs_ = 0;  // monotonic
};

/// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
std::int64_t daysFromCivil(int year, int month, int day);
void civilFromDays(std::int64_t days, int& year, int& month, int& day);

}  // namespace kelmar
