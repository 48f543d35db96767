#pragma once
// The plant thread. One thread runs everything that touches the plant: the scan
// (30 ms), the link tick (50 ms), the poll tick (200 ms), the screen models and
// the commands the windows send. Each tick is paced by an absolute deadline on the
// monotonic clock, the next one scheduled from the previous deadline and never
// from when the tick happened to run; a deadline more than a whole period past is
// counted as missed and not made up. On a virtual clock the runner moves the clock
// from deadline to deadline itself and paces the run at `speed` times real time; when
// the plant cannot keep up, the ticks whose deadline is past run back to back without
// a sleep, at the speed of the plant code.
//
// How a window talks to the plant (the only two ways):
//  - it reads `copyViews`: the views the plant thread published after its last
//    tick, copied under a lock held only for the copy;
//  - it hands work to `post`: a command that runs on the plant thread between
//    ticks, with the application in hand (a click, a key, a dialog's OK).
// The headless program runs the same loop on the same kind of thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/tick_lateness.h"
#include "app/view_snapshot.h"

namespace kelmar {

class Application;
class VirtualClock;

class PlantRunner {
public:
    using Command = std::function<void(Application&)>;
    using Hook = std::function<void()>;

    struct Options {
        VirtualClock* virtualClock = nullptr;  // the application's clock when it is virtual; null on the system clock
        double speed = 1;                      // times real time, on a virtual clock
        std::optional<double> runForS;         // plant seconds to run; empty: until the work ends or a stop
        const std::atomic<bool>* stop = nullptr;  // set by a signal: end the work in order
        bool publishViews = false;             // capture and publish the views for windows
    };

    PlantRunner(Application& app, Options options);
    /// Stops the thread if it still runs (the work is ended in order first).
    ~PlantRunner();
    PlantRunner(const PlantRunner&) = delete;
    PlantRunner& operator=(const PlantRunner&) = delete;

    // Set up before the run; the hooks run on the plant thread.
    /// Before every scan (the simulated operator presses its keys here).
    void beforeScan(Hook hook) { beforeScan_.push_back(std::move(hook)); }
    /// After every scan (held keypad keys seen by the scan come up here).
    void afterScan(Hook hook) { afterScan_.push_back(std::move(hook)); }
    /// After every link tick (the simulated peers answer here).
    void afterLink(Hook hook) { afterLink_.push_back(std::move(hook)); }
    /// After each capture, for views that do not come from the application (the
    /// simulated card's keypad lamps).
    void onCapture(std::function<void(ViewSnapshot&)> fill) { onCapture_ = std::move(fill); }

    // From any thread.
    /// Queues a command for the plant thread; it runs before the next tick.
    void post(Command command);
    /// Copies the latest published views into `into` when they are newer than
    /// `seen`; returns the number of the views now in `into` (0: none published yet).
    std::uint64_t copyViews(ViewSnapshot& into, std::uint64_t seen = 0) const;
    /// Asks the run to end; the work is ended in order on the plant thread.
    void requestStop() { stopAsked_.store(true); }
    /// True once the run is over and the work ended.
    bool finished() const { return finished_.load(); }

    // Driving.
    /// Runs the loop on a thread of its own.
    void start();
    /// Waits for that thread to end.
    void join();
    /// Runs the loop on the calling thread until the work ends, a stop, or the
    /// time limit; the work is then ended as if confirmed. Returns the exit status, 0.
    int run();
    /// For a driver that paces itself (the tests): the next deadline's ticks at
    /// once, without waiting: the clock moved, the queued commands run, the ticks.
    void step();
    /// Runs the queued commands now and publishes the views. Plant thread only.
    void settle();

    // Figures, read once the run is over.
    double plantSeconds() const { return static_cast<double>(nowMs_) / 1000.0; }
    double wallSeconds() const;
    std::optional<std::chrono::steady_clock::time_point> firstScanAt() const { return firstScanAt_; }
    /// Waits for a deadline that actually slept (on a virtual clock, only those not yet past).
    long long sleeps() const { return sleeps_; }
    const LatenessLog& lateness(int tick) const { return lateness_.at(static_cast<std::size_t>(tick)); }
    /// Every tick's lateness, one line each (see `latenessLine`).
    std::string latenessReport() const;

private:
    using Steady = std::chrono::steady_clock;
    struct Tick {
        const char* name;
        int periodMs;
        long long dueMs;  // plant time of the next deadline since the run began
    };

    bool running() const;
    long long nextDueMs() const;
    Steady::time_point realDeadline(long long dueMs) const;
    void waitFor(long long dueMs);
    void runInstant(long long dueMs, bool measured);
    void runTick(std::size_t tick);
    void skipMissed();
    void runCommands();
    void publish();
    void finish();

    Application& app_;
    Options options_;
    std::vector<Hook> beforeScan_;
    std::vector<Hook> afterScan_;
    std::vector<Hook> afterLink_;
    std::function<void(ViewSnapshot&)> onCapture_;

    std::vector<Tick> ticks_;
    std::vector<LatenessLog> lateness_;
    long long nowMs_ = 0;
    long long sleeps_ = 0;
    long long endMs_ = -1;  // the time limit in plant ms; −1 without one
    Steady::time_point realStart_{};
    Steady::time_point realEnd_{};
    Steady::time_point lastPublish_{};
    std::optional<Steady::time_point> firstScanAt_;

    mutable std::mutex commandsMutex_;
    std::deque<Command> commands_;

    mutable std::mutex viewsMutex_;
    std::unique_ptr<ViewSnapshot> staging_;    // plant thread only
    std::unique_ptr<ViewSnapshot> published_;  // under viewsMutex_
    std::uint64_t publishedNo_ = 0;            // under viewsMutex_

    bool realTime_ = false;  // the thread runs at a real-time priority
    std::atomic<bool> stopAsked_{false};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

}  // namespace kelmar
