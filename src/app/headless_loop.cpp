#include "app/headless_loop.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace kelmar {

namespace {

using Steady = std::chrono::steady_clock;

Steady::duration fromSeconds(double seconds) {
    return std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

HeadlessLoop::HeadlessLoop(Application& app, VirtualClock* virtualClock, double speed)
    : app_(app), virtual_(virtualClock), speed_(speed > 0 ? speed : 1) {}

double HeadlessLoop::wallSeconds() const {
    const Steady::time_point end = realEnd_ == Steady::time_point{} ? Steady::now() : realEnd_;
    return std::chrono::duration<double>(end - realStart_).count();
}

void HeadlessLoop::waitFor(long long dueMs) {
    if (virtual_ != nullptr) {
        virtual_->advanceMs(dueMs - nowMs_);
        nowMs_ = dueMs;
        // Paced at `speed` times real time; a run that falls behind does not sleep.
        const Steady::time_point at = realStart_ + fromSeconds(static_cast<double>(dueMs) / 1000.0 / speed_);
        if (at > Steady::now()) std::this_thread::sleep_until(at);
        return;
    }
    const Steady::time_point at = realStart_ + std::chrono::milliseconds(dueMs);
    if (at > Steady::now()) std::this_thread::sleep_until(at);
    nowMs_ = dueMs;
}

int HeadlessLoop::run(std::optional<double> runForS, const std::atomic<bool>& stop) {
    realStart_ = Steady::now();
    // Without a time limit the loop runs until the work ends or a signal stops it.
    const long long endMs = runForS ? std::llround(*runForS * 1000.0) : -1;
    long long nextScan = kScanPeriodMs;
    long long nextLink = kLinkPeriodMs;
    long long nextPoll = kPollPeriodMs;

    while (!app_.ended() && !stop.load()) {
        const long long due = std::min({nextScan, nextLink, nextPoll});
        if (endMs >= 0 && due > endMs) {
            waitFor(endMs);
            break;
        }
        waitFor(due);
        if (due == nextScan) {
            for (const Hook& hook : beforeScan_) hook();
            app_.scanTick();
            if (!firstScanAt_) firstScanAt_ = Steady::now();
            nextScan += kScanPeriodMs;
        }
        if (due == nextLink) {
            app_.linkTick();
            for (const Hook& hook : afterLink_) hook();
            nextLink += kLinkPeriodMs;
        }
        if (due == nextPoll) {
            app_.pollTick();
            nextPoll += kPollPeriodMs;
        }
        if (virtual_ == nullptr) {
            // On the system clock a late tick is not made up: a timer that fell behind
            // fires once now and keeps its period from there.
            const long long realMs =
                std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - realStart_).count();
            nextScan = std::max(nextScan, realMs);
            nextLink = std::max(nextLink, realMs);
            nextPoll = std::max(nextPoll, realMs);
        }
    }
    app_.endOfWork();
    realEnd_ = Steady::now();
    return 0;
}

}  // namespace kelmar
