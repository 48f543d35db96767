#pragma once
// The loop that runs the application without windows: the three ticks fire at their
// periods on the program's clock. On a virtual clock the loop moves the clock from
// tick to tick itself and paces the run at `speed` times real time (as fast as it can
// when the plant cannot keep up); on the system clock it sleeps until the next tick
// is due, and a tick that comes late is not made up.
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "app/application.h"
#include "platform/clock.h"

namespace kelmar {

class HeadlessLoop {
public:
    using Hook = std::function<void()>;

    /// `virtualClock` is the application's clock when it runs on a virtual clock (nullptr
    /// on the system clock); `speed` is how many times real time it runs.
    HeadlessLoop(Application& app, VirtualClock* virtualClock, double speed);

    /// Runs before every scan (the simulated operator presses its keys here).
    void beforeScan(Hook hook) { beforeScan_.push_back(std::move(hook)); }
    /// Runs after every link tick (the simulated peers answer here).
    void afterLink(Hook hook) { afterLink_.push_back(std::move(hook)); }

    /// Runs until the work ends (a confirmed end of work), `stop` is set (a signal), or
    /// `runForS` seconds of plant time have passed; in the last two cases the work is
    /// ended as if the end of work had been confirmed. Returns the exit status, 0.
    int run(std::optional<double> runForS, const std::atomic<bool>& stop);

    /// Plant seconds the loop has run, and the real time it took.
    double plantSeconds() const { return static_cast<double>(nowMs_) / 1000.0; }
    double wallSeconds() const;
    /// Real time from the loop's start to the end of the first scan.
    std::optional<std::chrono::steady_clock::time_point> firstScanAt() const { return firstScanAt_; }

private:
    void waitFor(long long dueMs);

    Application& app_;
    VirtualClock* virtual_;
    double speed_;
    std::vector<Hook> beforeScan_;
    std::vector<Hook> afterLink_;
    long long nowMs_ = 0;  // plant time since the loop started
    std::chrono::steady_clock::time_point realStart_{};
    std::chrono::steady_clock::time_point realEnd_{};
    std::optional<std::chrono::steady_clock::time_point> firstScanAt_;
};

}  // namespace kelmar
