#pragma once
// What the plant does while the card cannot reach it (remote I/O whose network link
// is down): nothing it reads can be trusted, so no sequence moves and no input
// changes; every feed of every scale is closed in the output image, so that the
// image the card writes first on reconnection holds no open feed; and the operator
// sees "I/O 통신 이상" on the alarm line until the link is back. Then the feeds a
// scale was using are opened again and its sequence goes on with the weight read
// afresh: a batch either finishes within its tolerances or stops with its own alarm.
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

    /// True while the sequences are held for a lost link.
    bool holding() const { return holding_; }

private:
    void hold();
    void release();

    Plant& plant_;
    CardAccess& card_;
    IoImage& io_;
    Alarms& alarms_;
    bool holding_ = false;
    OneBased<BitRow, kScaleRows> heldFeeds_{};  // feed bits each scale had when the link went
};

}  // namespace kelmar
