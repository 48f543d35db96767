#pragma once
// The simulated plant behind a Modbus server on a loopback port of its own, served
// from a thread as a plant process would serve it. The test and the server share one
// virtual clock, which only the test moves; the lock keeps the two threads from
// looking at the clock or the plant at the same moment.
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "core/plant.h"
#include "modbus/plant_server.h"
#include "platform/clock.h"
#include "sim/sim_config.h"
#include "sim/simulated_card.h"

namespace kelmar::testing {

class LockedClock final : public Clock {
public:
    DateTime now() const override {
        std::lock_guard lock(mutex_);
        return clock_.now();
    }
    double monotonicSeconds() const override {
        std::lock_guard lock(mutex_);
        return clock_.monotonicSeconds();
    }
    void advanceMs(std::int64_t ms) {
        std::lock_guard lock(mutex_);
        clock_.advanceMs(ms);
    }

private:
    mutable std::mutex mutex_;
    VirtualClock clock_{DateTime{2026, 12, 12, 8, 0, 0, 0}};
};

class PlantServerThread {
public:
    /// A plant built to match `plant`, served with `map` on a free loopback port, or on
    /// `port` when given (a new plant process on the port of the one before).
    PlantServerThread(const Clock& clock, const Plant& plant, const IoMap& map, int port = 0)
        : card_(clock, SimPlantConfig::fromPlant(plant, 7)), server_(card_, map, clock) {
        (void)card_.initialize();
        listening_ = server_.listen("127.0.0.1", port).ok();
        thread_ = std::thread([this] {
            while (!stop_.load()) {
                {
                    std::lock_guard lock(mutex_);
                    server_.serve(1);
                }
                std::this_thread::yield();  // lets inspect() in
            }
        });
    }
    ~PlantServerThread() {
        stop_.store(true);
        thread_.join();
        server_.close();
    }

    bool listening() const { return listening_; }
    int port() const { return server_.port(); }
    /// Switches a link fault on or off; takes effect with the next request.
    void setLinkFault(LinkFault fault) { server_.setLinkFault(fault); }
    void answerLate(int requests) { server_.answerLate(requests); }
    /// Runs `look` with the server paused: the plant, its card and the server's records.
    void inspect(const std::function<void(SimulatedCard&, PlantServer&)>& look) {
        std::lock_guard lock(mutex_);
        look(card_, server_);
    }

private:
    SimulatedCard card_;
    PlantServer server_;
    bool listening_ = false;
    std::mutex mutex_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace kelmar::testing
