#pragma once
// Work on another thread (the batch writer, the settings writer, the report worker) is
// awaited by its state, never for a fixed time: true as soon as the condition holds,
// false after `limit`.
#include <chrono>
#include <thread>

namespace kelmar::test {

template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace kelmar::test
