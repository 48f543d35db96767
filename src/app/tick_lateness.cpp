#include "app/tick_lateness.h"

#include <algorithm>
#include <cmath>

#include "core/format.h"

namespace kelmar {

namespace {

constexpr double kFineMs = 0.01;      // bucket width below kFineEndMs
constexpr double kFineEndMs = 100.0;
constexpr double kCoarseMs = 1.0;     // bucket width from kFineEndMs to kCoarseEndMs
constexpr double kCoarseEndMs = 10000.0;
constexpr std::size_t kFineBuckets = 10000;   // kFineEndMs / kFineMs
constexpr std::size_t kCoarseBuckets = 9900;  // (kCoarseEndMs - kFineEndMs) / kCoarseMs
constexpr std::size_t kBuckets = kFineBuckets + kCoarseBuckets + 1;

std::size_t bucketOf(double ms) {
    if (!(ms > 0)) return 0;
    if (ms < kFineEndMs) return std::min(kFineBuckets - 1, static_cast<std::size_t>(ms / kFineMs));
    if (ms < kCoarseEndMs) {
        return kFineBuckets + std::min(kCoarseBuckets - 1, static_cast<std::size_t>((ms - kFineEndMs) / kCoarseMs));
    }
    return kBuckets - 1;
}

// The middle of a bucket: the value a percentile falling into it is given.
double middleOf(std::size_t bucket) {
    if (bucket < kFineBuckets) return (static_cast<double>(bucket) + 0.5) * kFineMs;
    if (bucket < kFineBuckets + kCoarseBuckets) {
        return kFineEndMs + (static_cast<double>(bucket - kFineBuckets) + 0.5) * kCoarseMs;
    }
    return kCoarseEndMs;  // the last bucket: percentile() answers with the maximum
}

}  // namespace

void LatenessLog::add(double lateMs) {
    if (buckets_.empty()) buckets_.assign(kBuckets, 0);
    ++buckets_[bucketOf(lateMs)];
    maximum_ = count_ == 0 ? lateMs : std::max(maximum_, lateMs);
    ++count_;
}

double LatenessLog::percentile(double p) const {
    if (count_ == 0) return 0;
    const double rank = std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(count_ - 1);
    const auto wanted = static_cast<std::uint64_t>(std::llround(rank));
    std::uint64_t seen = 0;
    for (std::size_t b = 0; b < buckets_.size(); ++b) {
        seen += buckets_[b];
        // The last bucket has no upper edge: what falls in it is told by the maximum.
        if (seen > wanted) return b == kBuckets - 1 ? maximum_ : std::min(middleOf(b), maximum_);
    }
    return maximum_;
}

std::string latenessLine(const std::string& name, int periodMs, const LatenessLog& log) {
    return name + " tick (" + std::to_string(periodMs) + " ms): " + std::to_string(log.count()) +
           " ticks, lateness p50 " + formatNumber(log.percentile(50), "0.000") + " ms, p99 " +
           formatNumber(log.percentile(99), "0.000") + " ms, max " + formatNumber(log.maximum(), "0.000") + " ms, " +
           std::to_string(log.missed()) + " missed\n";
}

}  // namespace kelmar
