#include "control/discharge_mixing.h"

namespace kelmar {

DischargeMixing::DischargeMixing(Plant& plant, const Clock& clock, IoImage& io, Acquisition& acquisition,
                                 Alarms& alarms, WeighingSequencer& sequencer, MimicView& mimic,
                                 MainScreenView& mainScreen)
    : sequencer_(sequencer),
      endOfBatch_(plant, clock, io, mimic, mainScreen),
      groupSteps_(plant, clock, io, acquisition, mimic, mainScreen, sequencer.groups(), endOfBatch_),
      mixer_(plant, clock, io, mimic, mainScreen, sequencer.groups(), endOfBatch_),
      loading_(plant, clock, io, mimic, endOfBatch_, mixer_),
      truck_(plant, clock, io, alarms, mimic) {
    sequencer_.attachGroupSteps(&groupSteps_);
}

DischargeMixing::~DischargeMixing() { sequencer_.attachGroupSteps(nullptr); }

}  // namespace kelmar
