#pragma once
// A scale's own outputs and step clock as every step of its weighing and discharge
// sequences uses them: the bits of its output row, the row written once after a
// change, the time its current step began and the weight it shows.
#include "core/plant.h"
#include "io/io_image.h"
#include "core/format.h"
#include "core/scan_time.h"

namespace kelmar {

/// The three feed outputs of a scale's row (fine, coarse, feed gate) in their four uses.
enum class Feed {
    Off,     // every feed shut
    Coarse,  // coarse feed with the feed gate open
    Fine,    // fine feed alone; jogging pulses the feed gate
    Jog,     // fine feed with the feed gate open (a jog, or a fine feed poured without pauses)
};

/// Sets the three feed outputs of a scale's row for `feed`, leaving its other bits.
void setFeedBits(BitRow& bits, Feed feed);

class ScaleIo {
public:
    ScaleIo(Plant& plant, const ScanTime& time, IoImage& io) : plant_(plant), time_(time), io_(io) {}

    /// The scale's output row (`ScaleRecord::OutRow`) in the output image.
    BitRow& row(int s) { return plant_.outputImage[plant_.scales[s].OutRow]; }
    /// Writes the scale's row to the card once, after its bits changed.
    void writeRow(int s) { io_.Io192OutPut(plant_.scales[s].OutRow); }
    /// Sets the three feed outputs for `feed` and writes the row.
    void setFeed(int s, Feed feed);

    /// The current step of the scale begins now.
    void stamp(int s) { plant_.scales[s].StepClock = time_.seconds; }
    /// Seconds since the current step began (across midnight too).
    double elapsed(int s) const { return elapsedSeconds(time_.seconds, plant_.scales[s].StepClock); }
    /// The scale's net weight of this scan.
    double weight(int s) const { return plant_.Weights[s]; }

private:
    Plant& plant_;
    const ScanTime& time_;
    IoImage& io_;
};

}  // namespace kelmar
