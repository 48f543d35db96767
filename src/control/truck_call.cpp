/*
 * Runs the truck call from the scan. callTimer switches the call output on once the delay after an
 * automatic bell has run. bellAndPicture ends the wait when the driver's bell is seen and starts
 * the picture, which then moves one step per scan through leaving, coming back and standing.
 */
#include "control/truck_call.h"

#include "core/format.h"

namespace kelmar {

namespace {

// The values of `truck.motion` that movePicture switches on.
constexpr int kStanding = 0, kLeaving = 1, kComingBack = 2;

}  // namespace

TruckCall::TruckCall(Plant& plant, const ScanTime& time, IoImage& io, Alarms& alarms, MimicView& mimic)
    : plant_(plant), time_(time), io_(io), alarms_(alarms), mimic_(mimic) {}

void TruckCall::callTimer() {
    MixerState& mixer = plant_.mixer;
    // The timer is cleared once it fires, so the call goes out once for each start of the bell
    // timer.
    if (mixer.BellTimerOn != 1) return;
    if (elapsedSeconds(time_.seconds, mixer.BellClock) < plant_.timer(Timer::TruckCallS)) return;
    plant_.out(Out::TruckCall) = 1;
    io_.Io192OutPut(kTruckRow);
    plant_.AwaitTruck = true;
    mixer.BellTimerOn = 0;
}

void TruckCall::bellAndPicture() {
    // The picture moves every scan, even with no truck awaited, so a drive already begun finishes.
    movePicture();
    if (!plant_.AwaitTruck || plant_.panel.input(In::DriverBell) != 1) return;
    plant_.out(Out::TruckCall) = 0;
    io_.Io192OutPut(kTruckRow);
    plant_.AwaitTruck = false;
    TruckPictureView& truck = mimic_.truck;
    truck.leavingLabel.text = truck.label.text;
    truck.label.text.clear();
    // The loaded truck's label goes with the leaving picture; the standing label stays empty until
    // it is set again.
    truck.motion = kLeaving;
    // The door may open for the new truck whatever else the operator has to answer.
    (void)alarms_.removeBellAlarm();
}

void TruckCall::movePicture() {
    TruckPictureView& truck = mimic_.truck;
    switch (truck.motion) {
        case kLeaving:
            truck.leftTwips += kTruckStepTwips;
            truck.dropTwips += kTruckDropTwips;
            if (truck.leftTwips > TruckPictureView::kTurnLeftTwips) {
                truck.leftTwips = TruckPictureView::kTurnLeftTwips;
                truck.dropTwips = 0;
                truck.leavingLabel.text.clear();
                truck.motion = kComingBack;
            }
            break;
        case kComingBack:
            truck.leftTwips -= kTruckStepTwips;
            if (truck.leftTwips <= TruckPictureView::kHomeLeftTwips) {
                truck.leftTwips = TruckPictureView::kHomeLeftTwips;
                truck.motion = kStanding;
            }
            break;
        default: break;
    }
}

}  // namespace kelmar
