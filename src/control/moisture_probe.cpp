#include "control/moisture_probe.h"

#include <algorithm>

#include "core/format.h"

namespace kelmar {

MoistureProbe::MoistureProbe(const MapItem& probe)
    : bin_(probe.number), percentLow_(probe.percentLow), percentHigh_(probe.percentHigh) {}

double MoistureProbe::percentOf(int count) const {
    const double share = static_cast<double>(count - kProbeCountAt4mA) / (kProbeCountAt20mA - kProbeCountAt4mA);
    return std::clamp(percentLow_ + share * (percentHigh_ - percentLow_), percentLow_, percentHigh_);
}

ProbeUpdate MoistureProbe::update(const ProbeReading& r) {
    ProbeUpdate u;
    const bool good = r.readable && live(r.count);

    // A fault, or its end, only once the readings have said so for a second.
    if (good == faulty_) {
        if (!changeSince_) changeSince_ = r.at;
        if (elapsedSeconds(r.at, *changeSince_) >= kProbeFaultSeconds) {
            faulty_ = !faulty_;
            (faulty_ ? u.faultBegan : u.faultEnded) = true;
            changeSince_.reset();
        }
    } else {
        changeSince_.reset();
    }

    if (r.gateOpen && !open_) {
        open_ = true;
        openedAt_ = r.at;
        sum_ = 0;
        samples_ = 0;
    } else if (!r.gateOpen && open_) {
        open_ = false;
        u.feedEnded = true;
        u.tooShort = elapsedSeconds(r.at, openedAt_) < kProbeSkipSeconds;
        if (samples_ > 0) u.average = sum_ / samples_;
        return u;
    }
    // Out-of-range readings are no moisture, nor are any while the probe is faulty.
    if (open_ && good && !faulty_ && elapsedSeconds(r.at, openedAt_) >= kProbeSkipSeconds) {
        sum_ += percentOf(r.count);
        ++samples_;
    }
    return u;
}

}  // namespace kelmar
