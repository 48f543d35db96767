#pragma once
// One moisture probe in an aggregate bin's gate. A microwave probe reads nonsense on a
// still or falling surface, so its reading counts only while the material flows past
// it: from one second after the gate opens until it shuts. The average of those
// readings is the bin's moisture for the batches still to be weighed. A reading
// outside the 4-20 mA live range (a broken loop, a probe at full scale, no reading
// at all) held for a second is a fault; a second of good readings ends it.
#include <optional>

#include "io/io_map.h"

namespace kelmar {

/// Readings of the first second after the gate opens are skipped.
inline constexpr double kProbeSkipSeconds = 1.0;
/// A reading out of range (or none) must last this long to be a fault, and a good
/// reading this long ends one: a scan's missed exchange is no fault.
inline constexpr double kProbeFaultSeconds = 1.0;

/// What the scan saw of one probe.
struct ProbeReading {
    double at = 0;          // the scan's clock stamp, s since midnight
    bool gateOpen = false;  // the bin's feed gate is open (its scale feeds this bin)
    bool readable = true;   // the card reached the plant in this scan
    int count = 0;          // the probe's channel, 0..4095
};

/// What changed with one reading.
struct ProbeUpdate {
    bool faultBegan = false;
    bool faultEnded = false;
    bool feedEnded = false;              // the gate shut
    std::optional<double> average;       // with feedEnded: the feed's moisture, % (empty: no usable reading)
    bool tooShort = false;               // with feedEnded: the gate was open for less than the skip time
};

class MoistureProbe {
public:
    explicit MoistureProbe(const MapItem& probe);

    ProbeUpdate update(const ProbeReading& reading);

    int bin() const { return bin_; }
    bool faulty() const { return faulty_; }
    /// The moisture a count stands for, % (clamped to the probe's span).
    double percentOf(int count) const;
    /// True for a count within the live range.
    static bool live(int count) { return count >= kProbeFaultBelowCount && count < kProbeCountAt20mA; }

private:
    int bin_;
    double percentLow_;
    double percentHigh_;
    bool open_ = false;
    double openedAt_ = 0;
    double sum_ = 0;
    int samples_ = 0;
    bool faulty_ = false;
    std::optional<double> changeSince_;  // since when the readings disagree with faulty_
};

}  // namespace kelmar
