#include "app/plant_runner.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <pthread.h>
#include <sched.h>

#include "app/application.h"
#include "platform/clock.h"

namespace kelmar {
namespace {

using Steady = std::chrono::steady_clock;

// On a virtual clock the views are published at most this often in real time: a run
// at many times real time would otherwise spend itself copying views nobody sees.
constexpr auto kVirtualPublishEvery = std::chrono::milliseconds(5);

// A low real-time priority: above every normal thread, below the kernel's own.
constexpr int kRealTimePriority = 10;

enum TickIndex : std::size_t { kScanTick = 0, kLinkTick = 1, kPollTick = 2 };

// Sleeps until `at` on the monotonic clock (the clock steady_clock reads), as an
// absolute deadline so that time spent before the call does not push it later.
void sleepUntil(Steady::time_point at) {
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
    if (since <= 0) return;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(since / 1000000000);
    ts.tv_nsec = static_cast<long>(since % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

double millisecondsBetween(Steady::time_point from, Steady::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

PlantRunner::PlantRunner(Application& app, Options options)
    : app_(app),
      options_(options),
      ticks_{{"scan", kScanPeriodMs, kScanPeriodMs}, {"link", kLinkPeriodMs, kLinkPeriodMs},
             {"poll", kPollPeriodMs, kPollPeriodMs}},
      lateness_(3) {
    if (options_.speed <= 0) options_.speed = 1;
}

PlantRunner::~PlantRunner() {
    if (thread_.joinable()) {
        requestStop();
        thread_.join();
    }
}

void PlantRunner::post(Command command) {
    const std::lock_guard lock(commandsMutex_);
    commands_.push_back(std::move(command));
}

std::uint64_t PlantRunner::copyViews(ViewSnapshot& into, std::uint64_t seen) const {
    const std::lock_guard lock(viewsMutex_);
    if (!published_ || publishedNo_ == seen) return seen;
    into = *published_;
    return publishedNo_;
}

void PlantRunner::start() {
    thread_ = std::thread([this] {
        // In real time the plant thread asks to run ahead of everything else on the
        // machine (drawing, compiling, …): its work is short and it sleeps between
        // deadlines. Where the system refuses, it runs at the normal priority. On a
        // virtual clock it may run flat out, so it never asks.
        if (options_.virtualClock == nullptr) {
            sched_param param{};
            param.sched_priority = kRealTimePriority;
            realTime_ = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
        }
        run();
    });
}

void PlantRunner::join() {
    if (thread_.joinable()) thread_.join();
}

bool PlantRunner::running() const {
    return !app_.ended() && !stopAsked_.load() && !(options_.stop && options_.stop->load());
}

long long PlantRunner::nextDueMs() const {
    long long due = ticks_.front().dueMs;
    for (const Tick& t : ticks_) due = std::min(due, t.dueMs);
    return due;
}

Steady::time_point PlantRunner::realDeadline(long long dueMs) const {
    const double realMs = options_.virtualClock ? static_cast<double>(dueMs) / options_.speed : static_cast<double>(dueMs);
    return realStart_ + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double, std::milli>(realMs));
}

int PlantRunner::run() {
    realStart_ = Steady::now();
    // Without a time limit the loop runs until the work ends or a stop.
    endMs_ = options_.runForS ? std::llround(*options_.runForS * 1000.0) : -1;
    const long long endMs = endMs_;
    publish();
    while (running()) {
        const long long due = nextDueMs();
        if (endMs >= 0 && due > endMs) {
            waitFor(endMs);
            if (options_.virtualClock) options_.virtualClock->advanceMs(endMs - nowMs_);
            nowMs_ = endMs;
            break;
        }
        waitFor(due);
        runInstant(due, true);
        publish();
        if (!options_.virtualClock) skipMissed();
    }
    finish();
    return 0;
}

void PlantRunner::waitFor(long long dueMs) {
    const Steady::time_point at = realDeadline(dueMs);
    // On a virtual clock faster than the machine the deadlines run ahead of the real
    // time: a deadline already past is not slept for (even a sleep that returns at once
    // costs a call into the kernel), so the ticks follow each other as fast as the
    // plant code goes. In real time every deadline is slept for as it was.
    if (options_.virtualClock != nullptr && at <= Steady::now()) return;
    ++sleeps_;
    sleepUntil(at);
}

void PlantRunner::step() {
    if (realStart_ == Steady::time_point{}) realStart_ = Steady::now();
    runInstant(nextDueMs(), false);
}

void PlantRunner::settle() {
    runCommands();
    lastPublish_ = {};
    publish();
}

void PlantRunner::runInstant(long long dueMs, bool measured) {
    if (options_.virtualClock) options_.virtualClock->advanceMs(dueMs - nowMs_);
    nowMs_ = dueMs;
    runCommands();
    const Steady::time_point deadline = realDeadline(dueMs);
    // Ticks due at the same moment run scan, link, poll, in that order.
    for (std::size_t i = 0; i < ticks_.size(); ++i) {
        if (ticks_[i].dueMs != dueMs) continue;
        if (measured) lateness_[i].add(std::max(0.0, millisecondsBetween(deadline, Steady::now())));
        ticks_[i].dueMs += ticks_[i].periodMs;
        if (!app_.ended()) runTick(i);
    }
}

void PlantRunner::runTick(std::size_t tick) {
    switch (tick) {
        case kScanTick:
            for (const Hook& hook : beforeScan_) hook();
            app_.scanTick();
            if (!firstScanAt_) firstScanAt_ = Steady::now();
            for (const Hook& hook : afterScan_) hook();
            break;
        case kLinkTick:
            app_.linkTick();
            for (const Hook& hook : afterLink_) hook();
            break;
        case kPollTick:
            app_.pollTick();
            break;
    }
}

void PlantRunner::skipMissed() {
    // A deadline already a whole period or more behind would run that late: it is
    // counted as missed and the tick keeps to its own grid from the next one.
    const double nowMs = millisecondsBetween(realStart_, Steady::now());
    for (std::size_t i = 0; i < ticks_.size(); ++i) {
        Tick& t = ticks_[i];
        int missed = 0;
        while (static_cast<double>(t.dueMs + t.periodMs) <= nowMs && (endMs_ < 0 || t.dueMs <= endMs_)) {
            t.dueMs += t.periodMs;
            ++missed;
        }
        if (missed > 0) lateness_[i].countMissed(missed);
    }
}

void PlantRunner::runCommands() {
    std::deque<Command> queued;
    {
        const std::lock_guard lock(commandsMutex_);
        queued.swap(commands_);
    }
    // The commands see the time of this deadline, as the ticks after them do.
    if (!queued.empty()) app_.takeTime();
    for (Command& command : queued) {
        if (app_.ended()) break;  // after the end of work nothing more reaches the plant
        command(app_);
    }
}

void PlantRunner::publish() {
    if (!options_.publishViews) return;
    const Steady::time_point now = Steady::now();
    if (options_.virtualClock && !app_.ended() && lastPublish_ != Steady::time_point{} &&
        now - lastPublish_ < kVirtualPublishEvery) {
        return;
    }
    lastPublish_ = now;
    if (!staging_) staging_ = std::make_unique<ViewSnapshot>();
    captureViews(app_, *staging_);
    if (onCapture_) onCapture_(*staging_);
    const std::lock_guard lock(viewsMutex_);
    std::swap(staging_, published_);
    ++publishedNo_;
}

void PlantRunner::finish() {
    if (!app_.ended()) app_.endOfWork();
    realEnd_ = Steady::now();
    lastPublish_ = {};
    publish();
    finished_.store(true);
}

double PlantRunner::wallSeconds() const {
    const Steady::time_point end = realEnd_ == Steady::time_point{} ? Steady::now() : realEnd_;
    return millisecondsBetween(realStart_, end) / 1000.0;
}

std::string PlantRunner::latenessReport() const {
    std::string text = realTime_ ? "plant thread: real-time priority (SCHED_FIFO)\n" : "plant thread: normal priority\n";
    for (std::size_t i = 0; i < ticks_.size(); ++i) text += latenessLine(ticks_[i].name, ticks_[i].periodMs, lateness_[i]);
    return text;
}

}  // namespace kelmar
