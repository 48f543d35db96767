#include "control/io_link_guard.h"

#include <algorithm>

#include "core/alarm_queue.h"
#include "control/weighing_sequencer.h"

namespace kelmar {

namespace {

constexpr int kFeedBits[] = {kFineBit, kCoarseBit, kFeedGateBit};

}  // namespace

IoLinkGuard::IoLinkGuard(Plant& plant, CardAccess& card, IoImage& io, Alarms& alarms)
    : plant_(plant), card_(card), io_(io), alarms_(alarms) {}

bool IoLinkGuard::beginScan() {
    if (card_.beginScan()) {
        if (paused_) release();
        return true;
    }
    if (!paused_) pause();
    if (!card_.linkUp()) {
        // The buzzer sounds for the loss itself; an operator who answered the alarm
        // sees it come back while the link is still down.
        raiseAlarm(plant_.AlarmQueue, AlarmEntry{kAlarmIoLink, kAlarmNoBin, 0, !holding_});
        holding_ = true;
    }
    return false;
}

void IoLinkGuard::endScan() { card_.endScan(); }

void IoLinkGuard::pause() {
    paused_ = true;
    const int scales = std::clamp(plant_.ScaleCount, 0, kScaleRows);
    for (int s = 1; s <= scales; ++s) {
        heldFeeds_[s].fill(0);
        if (!OneBased<BitRow, kOutputRows>::contains(plant_.scales[s].OutRow)) continue;
        BitRow& row = plant_.outputImage[plant_.scales[s].OutRow];
        for (int bit : kFeedBits) {
            heldFeeds_[s][bit] = row[bit];
            row[bit] = 0;
        }
        io_.Io192OutPut(plant_.scales[s].OutRow);
    }
}

void IoLinkGuard::release() {
    paused_ = false;
    if (holding_) {
        holding_ = false;
        const int position = removeAlarm(plant_.AlarmQueue, kAlarmIoLink, kAlarmNoBin, 0);
        if (position == 1) alarms_.lampReset(false);
    }
    // The card has written the image with every feed closed and read the plant again;
    // a scale that was feeding takes up its feed where it left it. The sequence looks
    // at the fresh weight in this same scan.
    const int scales = std::clamp(plant_.ScaleCount, 0, kScaleRows);
    for (int s = 1; s <= scales; ++s) {
        if (!isFeeding(plant_.scales[s].step) || !OneBased<BitRow, kOutputRows>::contains(plant_.scales[s].OutRow)) continue;
        BitRow& row = plant_.outputImage[plant_.scales[s].OutRow];
        bool changed = false;
        for (int bit : kFeedBits) {
            if (heldFeeds_[s][bit] == 1 && row[bit] != 1) {
                row[bit] = 1;
                changed = true;
            }
        }
        if (changed) io_.Io192OutPut(plant_.scales[s].OutRow);
    }
}

}  // namespace kelmar
