#pragma once
// Faults the simulated plant can be given, so that every alarm and interlock of
// the program can be made to happen on a desk. Tests and the simulator's
// operator set them directly; the plant model reads them on every sub-step, so a
// fault takes effect at once and clearing it heals the plant.
#include "core/one_based.h"
#include "core/plant.h"

namespace kelmar {

struct SimFaults {
    /// The belt conveyor under the aggregate scales stops: its running input
    /// drops and material on it stays where it is.
    bool beltStopped = false;
    /// The mixer motor stops: its running input drops, the intermediate bin
    /// may not empty into it and the mixer current falls to nothing.
    bool mixerStopped = false;
    /// The mixer door does not move whatever its outputs say.
    bool doorStuck = false;
    /// Multiplies the door's travel time (2 = twice as slow). Values below 1 count as 1.
    double doorSlowFactor = 1;
    /// Trucks still come when called, but their drivers never press the bell.
    bool truckNeverRings = false;

    /// A scale's mode switch turned to manual (its input reads 0).
    OneBased<bool, kScaleRows> manualMode{};
    /// A load cell that has died: its channel reads the count 0.
    OneBased<bool, kScaleRows> deadLoadCell{};
    /// A bin gate (scale, position in the scale's bin list) that sticks open:
    /// once opened it keeps delivering at the rate it was opened with.
    OneBased<OneBased<bool, kBinsPerScale>, kScaleRows> gateStuckOpen{};
    /// Share of a gate's flow that is missing (a bridged or nearly empty bin):
    /// 0 healthy, 0.8 delivers a fifth, 1 delivers nothing.
    OneBased<OneBased<double, kBinsPerScale>, kScaleRows> gateShortfall{};
};

}  // namespace kelmar
