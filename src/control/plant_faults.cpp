#include "control/plant_faults.h"

#include <string>

#include "control/alarm_queue.h"

namespace kelmar {

std::string_view plantFaultText(int source) {
    switch (source) {
        case static_cast<int>(PlantFault::StoreFailed): return "생산 Data 저장 실패";
        case static_cast<int>(PlantFault::ProductionDbRepaired): return "생산 DB 손상 - 사본 보관 후 복구됨";
        case static_cast<int>(PlantFault::SettingsDbRepaired): return "설정 DB 손상 - 기본값으로 복구됨";
        case static_cast<int>(PlantFault::DatabaseRepaired): return "DB 파일 손상 - 사본 보관 후 복구됨";
        case static_cast<int>(PlantFault::AccessCodeRestored): return "접근코드 손상 - 기본값으로 복구됨";
        default: return {};
    }
}

bool raisePlantFault(Plant& plant, MimicView& mimic, PlantFault fault) {
    const AlarmEntry entry{static_cast<int>(fault), kAlarmNoBin, 0, true};
    if (alarmPending(plant.AlarmQueue, entry.source, entry.bin, entry.code)) return false;
    // In front, as the operator must see it before any alarm of a scale.
    plant.AlarmQueue.insert(0, entry.text());
    mimic.alarmMessage.text = std::string(plantFaultText(entry.source));
    return true;
}

}  // namespace kelmar
