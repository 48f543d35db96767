#pragma once
// Faults of the program's own (files and stores rather than the plant's machines) that
// the operator must see: each goes on the alarm line as a plant alarm in front of the
// queue and stays there until "ALARM GO" answers it.
#include "core/alarm_queue.h"
#include "core/plant.h"
#include "core/views.h"

namespace kelmar {

enum class PlantFault {
    StoreFailed,           // a finished batch could not be stored or logged; it is kept and retried
    ProductionDbRepaired,  // a production database was damaged: copied aside and rebuilt
    SettingsDbRepaired,    // the settings database was damaged: rebuilt, its defaults apply
    DatabaseRepaired,      // another database was damaged: copied aside and rebuilt
    AccessCodeRestored,    // the stored access code was damaged: the default code applies
    PrinterFailed,         // the print port refused the print text
};

/// The fleet mirror's alarm source, next to kAlarmWorkerFailed (31) of core/alarm_queue.h.
/// Code 1 (kFleetMirrorLate): the central database has not taken the batches for longer
/// than the site's delay; code 2 (kFleetMirrorRefused): it knows the plant's code from
/// another installation.
inline constexpr int kAlarmFleetMirror = 32;

/// Which database a "database repaired" alarm names, carried in the entry's code.
inline constexpr int kRepairedSettingsDb = 0;
inline constexpr int kRepairedProductionDb = 1;
inline constexpr int kRepairedOtherDb = 2;

/// The alarm entry that stands for the fault on the alarm line.
AlarmEntry plantFaultEntry(PlantFault fault);

/// The alarm entry of a serial port that cannot be opened: its number and what the plant
/// uses it for (the roles of links/ports.h).
AlarmEntry portOpenFailedEntry(int portNumber, int role);

/// The alarm entry of a background worker that threw and went on; `worker` is the
/// number of platform/worker_guard.h's Worker.
AlarmEntry workerFailedEntry(int worker);

/// Puts the entry on the alarm line at once, in front of the queue, unless it waits there
/// already; true when it was queued.
bool raisePlantAlarm(Plant& plant, MimicView& mimic, const AlarmEntry& entry);

/// Puts the fault on the alarm line at once, in front of the queue, unless it waits there
/// already; true when it was queued. Called by whoever meets the fault on the plant thread.
bool raisePlantFault(Plant& plant, MimicView& mimic, PlantFault fault);

}  // namespace kelmar
