#include "app/tick_lateness.h"

#include <algorithm>
#include <cmath>

#include "core/format.h"

namespace kelmar {

void LatenessLog::add(double lateMs) {
    samples_.push_back(lateMs);
    sorted_ = false;
}

double LatenessLog::percentile(double p) const {
    if (samples_.empty()) return 0;
    if (!sorted_) {
        std::sort(samples_.begin(), samples_.end());
        sorted_ = true;
    }
    const double rank = std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(samples_.size() - 1);
    return samples_[static_cast<std::size_t>(std::lround(rank))];
}

double LatenessLog::maximum() const { return samples_.empty() ? 0 : *std::max_element(samples_.begin(), samples_.end()); }

std::string latenessLine(const std::string& name, int periodMs, const LatenessLog& log) {
    return name + " tick (" + std::to_string(periodMs) + " ms): " + std::to_string(log.count()) +
           " ticks, lateness p50 " + formatNumber(log.percentile(50), "0.000") + " ms, p99 " +
           formatNumber(log.percentile(99), "0.000") + " ms, max " + formatNumber(log.maximum(), "0.000") + " ms, " +
           std::to_string(log.missed()) + " missed\n";
}

}  // namespace kelmar
