/*
 * Stops the process with SIGKILL at a named point when KELMAR_KILL_AT, read once, names that
 * point, on the chosen passage through it. killPoint dies on the spot; killPointSoon returns at
 * once and a detached thread sends the signal after the delay, so the caller runs on for that
 * long.
 */
#include "platform/kill_point.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

namespace kelmar {

namespace {

struct Armed {
    std::string name;
    long passage = 1;
};

// Read once; the variable cannot change under a running program.
const Armed& armed() {
    static const Armed value = [] {
        Armed a;
        const char* text = std::getenv("KELMAR_KILL_AT");
        if (text == nullptr) return a;
        std::string_view entry(text);
        const auto colon = entry.find(':');
        a.name = std::string(entry.substr(0, colon));
        // "name:3" arms the third passage; a missing, zero or negative count becomes 1, e.g.
        // "name:0" stops at the first passage.
        if (colon != std::string_view::npos) a.passage = std::max(1L, std::strtol(text + colon + 1, nullptr, 10));
        return a;
    }();
    return value;
}

std::atomic<long> gPassages{0};

}  // namespace

bool killPointDue(const char* name) {
    const Armed& a = armed();
    if (a.name.empty() || a.name != name) return false;
    // Only passages of the armed name are counted, and only the exact passage fires, so later
    // passages run on.
    return ++gPassages == a.passage;
}

void killNow() {
    ::kill(::getpid(), SIGKILL);
    std::abort();  // not reached: SIGKILL cannot be caught
}

void killPoint(const char* name) {
    if (killPointDue(name)) killNow();
}

void killPointSoon(const char* name, int delayUs) {
    if (!killPointDue(name)) return;
    // Detached so that the caller keeps running until the signal arrives.
    std::thread([delayUs] {
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        ::kill(::getpid(), SIGKILL);
    }).detach();
}

}  // namespace kelmar
