#include "control/discharge_mixing.h"

namespace kelmar {

DischargeMixing::DischargeMixing(Plant& plant, const ScanTime& time, IoImage& io, Acquisition& acquisition,
                                 Alarms& alarms, WeighingGroups& groups, MimicView& mimic, MainScreenView& mainScreen)
    : endOfBatch_(plant, time, io, mimic, mainScreen),
      groupSteps_(plant, time, io, acquisition, mimic, mainScreen, groups, endOfBatch_),
      mixer_(plant, time, io, mimic, mainScreen, groups, endOfBatch_),
      loading_(plant, time, io, mimic, endOfBatch_, mixer_),
      truck_(plant, time, io, alarms, mimic) {}

}  // namespace kelmar
