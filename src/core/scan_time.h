#pragma once
// The plant's time as the plant thread took it. The application reads its clock once
// per tick (before the tick's commands and passes) into one `ScanTime`, and every part
// that times a step, stamps a record or shows the time reads that stamp: the passes of
// one scan all see the same instant, and no plant part reads a clock of its own.
#include "core/format.h"

namespace kelmar {

struct ScanTime {
    DateTime now{};        // local date and time of the tick
    double seconds = 0.0;  // the same instant in seconds since local midnight, with fractions (the plant's clock stamp)

    /// The stamp of the instant `t`.
    static ScanTime at(const DateTime& t) { return ScanTime{t, secondsSinceMidnight(t)}; }
};

}  // namespace kelmar
