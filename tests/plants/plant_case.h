#pragma once
// One drawn case run on the simulated plant in process, on a virtual clock: the drawn
// plant laid out and composed, its designs stored in a scratch data folder, its orders
// queued and planned, and an operator at the panel who gives the starts the lamps ask
// for, answers every alarm after a few seconds and, when the case says so, stops a
// scale with its stop input. The invariants are checked after every scan and once
// the queue is empty.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "plants/plant_draw.h"

namespace kelmar::cases {

struct CaseResult {
    std::uint32_t seed = 0;
    std::vector<std::string> violations;
    int batches = 0;            // batches stored
    int refused = 0;            // orders planning refused (with its alarm)
    int answers = 0;            // alarms the operator answered
    double plantSeconds = 0;
    long scans = 0;
    bool clean() const { return violations.empty(); }
    /// The seed, the case and every violation, for a failure message.
    std::string text(const DrawnCase& drawn) const;
};

/// Longest a case may run, in plant seconds, before it counts as hung.
inline constexpr double kCaseLimitS = 4 * 3600;

/// `trace`: a line of the plant's state every `traceEveryS` plant seconds, for finding
/// out what a failing seed does.
CaseResult runCase(const DrawnCase& drawn, std::ostream* trace = nullptr, double traceEveryS = 5);
inline CaseResult runSeed(std::uint32_t seed) { return runCase(drawCase(seed)); }

}  // namespace kelmar::cases
