/*
 * Turns program faults, unopened serial ports and failed workers into alarm entries and queues
 * them ahead of every scale alarm. The mimic's alarm line shows the entry's message at once. An
 * entry whose source, bin and code are already pending is not queued again.
 */
#include "control/plant_faults.h"

#include "control/alarms.h"

namespace kelmar {

AlarmEntry plantFaultEntry(PlantFault fault) {
    switch (fault) {
        case PlantFault::StoreFailed: return {kAlarmRecordsNotStored, kAlarmNoBin, 0, true};
        case PlantFault::ProductionDbRepaired:
            return {kAlarmDatabaseRepaired, kAlarmNoBin, kRepairedProductionDb, true};
        case PlantFault::SettingsDbRepaired:
            return {kAlarmDatabaseRepaired, kAlarmNoBin, kRepairedSettingsDb, true};
        case PlantFault::DatabaseRepaired: return {kAlarmDatabaseRepaired, kAlarmNoBin, kRepairedOtherDb, true};
        case PlantFault::AccessCodeRestored: return {kAlarmAccessCodeDamaged, kAlarmNoBin, 0, true};
        case PlantFault::PrinterFailed: return {kAlarmPrinterFailed, kAlarmNoBin, 0, true};
    }
    // Reached only by a value outside the enumerators, which then reports as a failed store.
    return {kAlarmRecordsNotStored, kAlarmNoBin, 0, true};
}

AlarmEntry portOpenFailedEntry(int portNumber, int role) {
    // The entry's fields hold two digits each.
    return {kAlarmPortOpenFailed, portNumber % 100, role, true};
}

// As with the port number, only the last two digits of the worker number fit the entry.
AlarmEntry workerFailedEntry(int worker) { return {kAlarmWorkerFailed, kAlarmNoBin, worker % 100, true}; }

bool raisePlantFault(Plant& plant, MimicView& mimic, PlantFault fault) {
    return raisePlantAlarm(plant, mimic, plantFaultEntry(fault));
}

bool raisePlantAlarm(Plant& plant, MimicView& mimic, const AlarmEntry& entry) {
    // The same source, bin and code already waiting means the operator has not yet answered it, so
    // it is refused.
    if (alarmPending(plant.AlarmQueue, entry.source, entry.bin, entry.code)) return false;
    // In front, as the operator must see it before any alarm of a scale.
    plant.AlarmQueue.insert(0, entry.text());
    mimic.alarmMessage.text = alarmMessage(entry);
    return true;
}

}  // namespace kelmar
