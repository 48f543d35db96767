#pragma once
// How late each periodic tick ran against its deadline. The plant thread notes one
// sample per tick; --stats prints the figures at the end of a run.
#include <cstddef>
#include <string>
#include <vector>

namespace kelmar {

/// Lateness of one tick's runs in milliseconds.
class LatenessLog {
public:
    void add(double lateMs);
    std::size_t count() const { return samples_.size(); }
    /// The p-th percentile (0..100) of the samples; 0 without samples.
    double percentile(double p) const;
    double maximum() const;
    /// Deadlines that passed without their tick running (a tick more than a whole
    /// period late): they are not made up.
    int missed() const { return missed_; }
    void countMissed(int n = 1) { missed_ += n; }

private:
    mutable std::vector<double> samples_;
    mutable bool sorted_ = true;
    int missed_ = 0;
};

/// One line per tick: "<name> tick (<period> ms): n ticks, lateness p50 …, p99 …, max …, m missed".
std::string latenessLine(const std::string& name, int periodMs, const LatenessLog& log);

}  // namespace kelmar
