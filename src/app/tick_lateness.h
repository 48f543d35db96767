#pragma once
// How late each periodic tick ran against its deadline. The plant thread notes one
// sample per tick; --stats prints the figures at the end of a run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelmar {

/// Lateness of one tick's runs in milliseconds.
class LatenessLog {
public:
    void add(double lateMs);
    std::size_t count() const { return count_; }
    /// The p-th percentile (0..100) of the samples, to 10 µs below 100 ms and to 1 ms
    /// above it; 0 without samples.
    double percentile(double p) const;
    double maximum() const { return maximum_; }
    /// Deadlines that passed without their tick running (a tick more than a whole
    /// period late): they are not made up.
    int missed() const { return missed_; }
    void countMissed(int n = 1) { missed_ += n; }

private:
    // The plant runs for weeks: a sample kept per tick grew by 40 MB a day. The samples
    // are counted in buckets instead (10 µs up to 100 ms, then 1 ms up to 10 s, the
    // last bucket taking everything later), so the log's size is fixed.
    std::vector<std::uint64_t> buckets_;
    std::size_t count_ = 0;
    double maximum_ = 0;
    int missed_ = 0;
};

/// One line per tick: "<name> tick (<period> ms): n ticks, lateness p50 …, p99 …, max …, m missed".
std::string latenessLine(const std::string& name, int periodMs, const LatenessLog& log);

}  // namespace kelmar
