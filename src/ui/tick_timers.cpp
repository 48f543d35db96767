/*
 * Drives periodic work from Qt timers and measures how late each tick fires against an ideal
 * schedule. TickTimers makes one precise QTimer per TickSpec, and all of them share one elapsed
 * clock. start() restarts that clock and sets each due time to one period. Each timeout goes
 * through fire(), which logs the lateness in that tick's LatenessLog, moves the due time on and
 * only then runs the work. report() reads the logs into one text line per timer.
 */
#include "ui/tick_timers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kelmar::ui {

void LatenessLog::add(double lateMs) {
    samples_.push_back(lateMs);
    // Sorting is put off until the next percentile read, so adding samples stays cheap.
    sorted_ = false;
}

double LatenessLog::percentile(double p) const {
    if (samples_.empty()) return 0;
    if (!sorted_) {
        std::sort(samples_.begin(), samples_.end());
        sorted_ = true;
    }
    // Nearest rank by rounding: with 5 samples, p99 gives rank 0.99 × 4 = 3.96, which rounds to
    // index 4, the largest sample.
    const double rank = std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(samples_.size() - 1);
    return samples_[static_cast<std::size_t>(std::lround(rank))];
}

double LatenessLog::maximum() const { return samples_.empty() ? 0 : *std::max_element(samples_.begin(), samples_.end()); }

TickTimers::TickTimers(std::vector<TickSpec> ticks, QObject* parent)
    : QObject(parent), specs_(std::move(ticks)), dueMs_(specs_.size(), 0), logs_(specs_.size()) {
    for (std::size_t i = 0; i < specs_.size(); ++i) {
        auto* timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(specs_[i].periodMs);
        connect(timer, &QTimer::timeout, this, [this, i] { fire(i); });
        timers_.push_back(timer);
    }
}

void TickTimers::start() {
    elapsed_.start();
    for (std::size_t i = 0; i < specs_.size(); ++i) {
        dueMs_[i] = specs_[i].periodMs;
        timers_[i]->start();
    }
}

void TickTimers::stop() {
    for (QTimer* timer : timers_) timer->stop();
}

void TickTimers::fire(std::size_t tick) {
    const double now = static_cast<double>(elapsed_.nsecsElapsed()) / 1e6;
    const double period = specs_[tick].periodMs;
    const double late = now - dueMs_[tick];
    // A timeout that comes early is logged as 0 ms late.
    logs_[tick].add(std::max(0.0, late));
    // Example with a 30 ms period: due at 30 ms and fired at 65 ms, the tick is 35 ms late, which
    // is at least 30. It counts as missed, and the next tick is due at 65 + 30 = 95 ms instead of
    // 60.
    if (late >= period) {
        // A whole period behind: that tick is lost and not made up; the schedule restarts from now.
        logs_[tick].countMissed();
        dueMs_[tick] = now;
    }
    dueMs_[tick] += period;
    // The work runs after the schedule is updated, so a slow run shows up only as lateness of
    // later ticks.
    if (specs_[tick].work) specs_[tick].work();
}

std::string TickTimers::report() const {
    std::string text;
    for (std::size_t i = 0; i < specs_.size(); ++i) {
        // snprintf truncates any line longer than the 200-character buffer, for example one with a
        // long timer name.
        char line[200];
        std::snprintf(line, sizeof line, "%s tick (%d ms): %zu ticks, lateness p50 %.2f ms, p99 %.2f ms, max %.2f ms, %d missed\n",
                      specs_[i].name.c_str(), specs_[i].periodMs, logs_[i].count(), logs_[i].percentile(50),
                      logs_[i].percentile(99), logs_[i].maximum(), logs_[i].missed());
        text += line;
    }
    return text;
}

}  // namespace kelmar::ui
