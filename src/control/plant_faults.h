#pragma once
// Faults of the program's own (files and stores rather than the plant's machines) that
// the operator must see: each goes on the alarm line as a plant alarm in front of the
// queue and stays there until "ALARM GO" answers it.
#include <string_view>

#include "core/plant.h"
#include "core/views.h"

namespace kelmar {

/// The plant alarm sources of these faults; they follow planning's refusals (22..24) and
/// the I/O link (25).
enum class PlantFault {
    StoreFailed = 26,           // a finished batch could not be stored or logged; it is kept and retried
    ProductionDbRepaired = 27,  // a production database was damaged: copied aside and rebuilt
    SettingsDbRepaired = 28,    // the settings database was damaged: rebuilt, its defaults apply
    DatabaseRepaired = 29,      // another database was damaged: copied aside and rebuilt
    AccessCodeRestored = 30,    // the stored access code was damaged: the default code applies
};

/// The operator's text of a fault's alarm source; empty for another source. Used by the
/// alarm display.
std::string_view plantFaultText(int source);

/// Puts the fault on the alarm line at once, in front of the queue, unless it waits there
/// already; true when it was queued. Called by whoever meets the fault on the plant thread.
bool raisePlantFault(Plant& plant, MimicView& mimic, PlantFault fault);

}  // namespace kelmar
