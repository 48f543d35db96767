/*
 * Turns a feed mode into the fine, coarse and feed-gate bits of a scale's output row and writes
 * that row.
 */
#include "control/scale_io.h"

namespace kelmar {

void setFeedBits(BitRow& bits, Feed feed) {
    bits[kFineBit] = feed == Feed::Fine || feed == Feed::Jog ? 1 : 0;
    bits[kCoarseBit] = feed == Feed::Coarse ? 1 : 0;
    bits[kFeedGateBit] = feed == Feed::Coarse || feed == Feed::Jog ? 1 : 0;
}

void ScaleIo::setFeed(int s, Feed feed) {
    setFeedBits(row(s), feed);
    writeRow(s);
}

}  // namespace kelmar
