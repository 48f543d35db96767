#pragma once
// The truck: after an order's last load the mixer calls the next truck (at
// once, or after the truck-call delay when the shipping bell runs
// automatically); the call stays on until the driver of the new truck rings the
// shipping bell, which also lets a mixer door that waited for him open. The
// loaded truck's picture then drives off the mimic and the empty one rolls in.
#include "control/alarms.h"
#include "core/plant.h"
#include "core/views.h"
#include "io/io_image.h"
#include "core/scan_time.h"

namespace kelmar {

/// Twips the truck picture moves each scan.
inline constexpr int kTruckStepTwips = 30;
inline constexpr int kTruckDropTwips = 5;

class TruckCall {
public:
    /// Built once by the discharge and mixing sequences; every reference outlives it.
    TruckCall(Plant& plant, const ScanTime& time, IoImage& io, Alarms& alarms, MimicView& mimic);

    /// The scan's truck-call timer: once the delay after an automatic call has run,
    /// the truck call goes out and the next truck is awaited.
    void callTimer();

    /// The scan's truck step: the truck picture moves, and the driver's bell ends the
    /// wait for the truck (and the alarm that held the mixer door for it).
    void bellAndPicture();

private:
    void movePicture();

    Plant& plant_;
    const ScanTime& time_;
    IoImage& io_;
    Alarms& alarms_;
    MimicView& mimic_;
};

}  // namespace kelmar
