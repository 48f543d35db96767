#pragma once
// Faults of the simulated plant by name, for the plant process's --fault option:
// "belt-stopped", "mixer-stopped", "door-stuck", "door-slow", "truck-never-rings",
// "manual-S" (scale S's mode switch on manual), "dead-cell-S" (scale S's load cell
// reads 0), "gate-stuck-S-P" (the gate at position P of scale S sticks open).
#include <string>

#include "core/result.h"
#include "sim/sim_faults.h"

namespace kelmar {

/// Sets the fault `name` in `faults`; an unknown name or a scale or position out of
/// range is an error naming it.
Status applyFaultNamed(SimFaults& faults, const std::string& name);

/// The names applyFaultNamed knows, for the usage text.
const char* faultNamesText();

}  // namespace kelmar
