#pragma once
// A virtual clock for tests that also keeps the plant's time: every move of the clock
// takes a new stamp, as the application does at every tick, so the plant parts a test
// builds on the stamp see the clock's time. It stands wherever a test passed a
// `VirtualClock`: as a `const Clock&` (the simulated card, the stores) and as a
// `const ScanTime&` (the plant parts).
#include <cstdint>

#include "core/scan_time.h"
#include "platform/clock.h"

namespace kelmar {

class TestClock {
public:
    explicit TestClock(DateTime start = DateTime{2026, 12, 12, 8, 0, 0, 0}) : clock_(start) { take(); }

    void advance(double seconds) {
        clock_.advance(seconds);
        take();
    }
    void advanceMs(std::int64_t milliseconds) {
        clock_.advanceMs(milliseconds);
        take();
    }
    void set(const DateTime& t) {
        clock_.set(t);
        take();
    }

    DateTime now() const { return clock_.now(); }
    double secondsSinceMidnight() const { return clock_.secondsSinceMidnight(); }
    double monotonicSeconds() const { return clock_.monotonicSeconds(); }
    const ScanTime& time() const { return time_; }

    operator const Clock&() const { return clock_; }       // NOLINT(google-explicit-constructor)
    operator const ScanTime&() const { return time_; }     // NOLINT(google-explicit-constructor)

private:
    void take() { time_ = ScanTime::at(clock_.now()); }

    VirtualClock clock_;
    ScanTime time_;
};

}  // namespace kelmar
