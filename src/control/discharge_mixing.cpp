/*
 * Builds the post-weighing sequences from one set of plant references and owns them for the
 * application's lifetime.
 */
#include "control/discharge_mixing.h"

namespace kelmar {

// Members are built in declaration order, so endOfBatch_ and mixer_ exist before the parts that
// take references to them.
DischargeMixing::DischargeMixing(Plant& plant, const Clock& clock, IoImage& io, Acquisition& acquisition,
                                 Alarms& alarms, WeighingGroups& groups, MimicView& mimic, MainScreenView& mainScreen)
    : endOfBatch_(plant, clock, io, mimic, mainScreen),
      groupSteps_(plant, clock, io, acquisition, mimic, mainScreen, groups, endOfBatch_),
      mixer_(plant, clock, io, mimic, mainScreen, groups, endOfBatch_),
      loading_(plant, clock, io, mimic, endOfBatch_, mixer_),
      truck_(plant, clock, io, alarms, mimic) {}

}  // namespace kelmar
