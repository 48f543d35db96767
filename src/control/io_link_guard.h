#pragma once
// What the plant does while the card cannot read it (remote I/O on a network link).
// A scan whose exchange did not go through (one late answer) has no fresh weight: no
// sequence moves and no input changes, and every feed of every scale is closed in the
// output image, so that nothing is fed on a weight older than one scan; the next scan
// that reads the plant opens the feeds again and the sequences go on with the weight
// read afresh, without an alarm. Once the card says the link is lost (no exchange for
// the map's link_lost_ms) the operator also sees "I/O 통신 이상" on the alarm line
// until the link is back. Either way a batch either finishes within its tolerances
// or stops with its own alarm.
#include "control/alarms.h"
#include "core/one_based.h"
#include "core/plant.h"
#include "io/io_card.h"
#include "io/io_image.h"

namespace kelmar {

class IoLinkGuard {
public:
    /// Built once by the application; every reference outlives the guard.
    IoLinkGuard(Plant& plant, CardAccess& card, IoImage& io, Alarms& alarms);

    /// The scan's exchange with the card, first thing after the queued output. Returns
    /// whether the plant's inputs of this scan were read, so the scan may go on.
    bool beginScan();
    /// The scan's last step: the rows written during the scan go to the card.
    void endScan();

    /// True while the sequences are held for a lost link (with its alarm).
    bool holding() const { return holding_; }
    /// True while the feeds are closed for a scan without fresh inputs (lost link or not).
    bool paused() const { return paused_; }

private:
    void pause();
    void release();

    Plant& plant_;
    CardAccess& card_;
    IoImage& io_;
    Alarms& alarms_;
    bool paused_ = false;
    bool holding_ = false;
    OneBased<BitRow, kScaleRows> heldFeeds_{};  // feed bits each scale had when the inputs went
};

}  // namespace kelmar
