#pragma once
// A simulated plant on a virtual clock, driven through the card as the program
// drives it: output rows written whole, inputs and counts read back, time moved
// on in 30 ms scans.
#include <cmath>

#include "platform/clock.h"
#include "sim/simulated_card.h"

namespace kelmar::testing {

// Bits of a scale's output row.
inline constexpr int kFine = 1 << 4;
inline constexpr int kCoarse = 1 << 5;
inline constexpr int kFeedGate = 1 << 6;
inline constexpr int kDischarge = 1 << 7;
inline constexpr int kVibrator = 1 << 3;

// Inputs of row 4 (offset 67).
inline constexpr int kPlantInputs = 67;
inline constexpr int kLoadingDone = 1 << 1;
inline constexpr int kBinEmpty = 1 << 2;
inline constexpr int kBell = 1 << 3;
inline constexpr int kMixerRunning = 1 << 4;
inline constexpr int kDoorOpen = 1 << 5;
inline constexpr int kBeltRunning = 1 << 6;
inline constexpr int kDoorClosed = 1 << 7;

inline int offsetOfRow(int row) { return row <= 16 ? 63 + row : 111 + row; }

struct SimRig {
    explicit SimRig(SimPlantConfig config = SimPlantConfig::typical()) : card(clock, std::move(config)) {
        (void)card.initialize();
    }

    void writeRow(int row, int byte) { (void)card.writeByte(offsetOfRow(row), byte, kModeNormal); }
    /// Coarse feeding of the gate at bin-list position `gate`, as the weighing sequence sets it.
    void coarse(int scale, int gate) { writeRow(outRowOfScale(scale), gate | kCoarse | kFeedGate | 8); }
    void fine(int scale, int gate) { writeRow(outRowOfScale(scale), gate | kFine | kFeedGate | 8); }
    void stop(int scale) { writeRow(outRowOfScale(scale), 0); }

    int inputs(int offset = kPlantInputs) { return card.readByte(offset, kModeNormal).value(); }
    bool input(int bitMask, int offset = kPlantInputs) { return (inputs(offset) & bitMask) != 0; }
    int count(int scale) { return card.readAdc(2 * scale - 2, kModeNormal).value(); }
    /// The weight the count stands for under the load cell's true calibration.
    double weight(int scale) {
        const SimScaleConfig& sc = card.plant().config().scales[scale];
        return (count(scale) - sc.zeroCount) * sc.spanKgPerCount;
    }
    const SimGate& gate(int scale, int position) const { return card.plant().config().scales[scale].gates[position]; }

    /// Moves time on in scans of 30 ms, reading the scale's count each scan as the program does.
    void run(double seconds, int pollScale = 1) {
        const int scans = static_cast<int>(std::lround(seconds / 0.03));
        for (int i = 0; i < scans; ++i) {
            clock.advanceMs(30);
            (void)count(pollScale);
        }
    }
    /// Runs until the predicate holds, at most `limitS` seconds; returns the time taken, or -1.
    template <typename Pred>
    double runUntil(Pred pred, double limitS) {
        for (double t = 0; t <= limitS; t += 0.03) {
            if (pred()) return t;
            clock.advanceMs(30);
        }
        return -1;
    }

    VirtualClock clock;
    SimulatedCard card;
};

}  // namespace kelmar::testing
