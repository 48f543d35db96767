#pragma once
// Scale acquisition: every scan reads each load cell once and turns its 12-bit
// count into the scale's net weight in its own division and decimals; the same
// scan converts the ammeter readings into currents and the mixer current into
// the slump value. The zero offsets that the weights are taken from are kept
// here too: the operator's ZERO and ZERO RESET, the automatic zero after a
// discharge, and storing them so they survive a restart (through the settings
// writer's thread: the scan never waits for the disk).
#include <string>

#include "core/plant.h"
#include "core/result.h"
#include "core/views.h"
#include "io/io_card.h"
#include "io/io_image.h"
#include "platform/settings_writer.h"

namespace kelmar {

/// Bar gauge of a scale on the mimic: height in twips and the step it moves in.
inline constexpr int kBarHeightTwips = 4575;
inline constexpr int kBarStepTwips = 15;

/// A scale's weight from its count, before the zero offset: the count over the
/// zero count times the span, rounded to the scale's decimals, then cut down to
/// whole multiples of its division `Enkg`. Used by the scan and the calibration view.
double grossWeight(const ScaleRecord& scale, int count);

/// The net weight shown and sequenced: the gross weight less the zero offset,
/// rounded to the scale's decimals.
double netWeight(const ScaleRecord& scale, int count);

/// Top of a bar gauge of `heightTwips` for a weight already multiplied by the
/// scale's graph gain: 0 (full) at or above `fullScaleKg`, the full height
/// (empty) at or below 0, else in steps of 15 twips.
int barTopTwips(double graphWeight, double fullScaleKg, int heightTwips = kBarHeightTwips);

/// Current of an ammeter channel from its raw value: whole half-amperes, rounded
/// down, never below 0.
double channelAmps(const AmmeterChannel& channel, double raw);

class Acquisition {
public:
    Acquisition(Plant& plant, CardAccess& card, IoImage& io, MimicView& mimic, SettingsWriter& settings);

    /// First step of the scan: the 16 current channels from the ammeter unit's
    /// last readings, the overload outputs of row 14 and the current displays.
    void readCurrents();

    /// Second step of the scan: the load-cell count of every scale in use and the
    /// slump meter's raw value and slump.
    void readCounts();

    /// After the input scan: each scale's weight from this scan's count, its
    /// weight label, bar gauge and scale number label on the mimic.
    void convertWeights();

    /// The three steps above in scan order without the input scan between them;
    /// used by the benchmark and by tests that need weights only.
    void acquire();

    /// The operator's "ZERO": only while no scale of the plant is working. Each
    /// scale switched to manual takes its weight into its offset when the weight
    /// is within its zero range, or queues its zero-range alarm once. Returns
    /// false when refused because a scale is working.
    bool zero();

    /// The operator's "ZERO RESET": only while no scale is working; clears the
    /// offset of each scale switched to manual. Returns false when refused.
    bool zeroReset();

    /// The discharge sequence at the end of a scale's discharge: with "AUTO ZERO"
    /// on and the weight within the zero range, the scale's gross weight becomes
    /// its offset. Returns whether the scale was zeroed.
    bool autoZero(int scale);

    /// Puts the offsets in setting text 22 at once and hands them to the settings
    /// writer for "SpanEd". Called after every change of an offset (the zero
    /// commands, the automatic zero, the answer to a zero-range alarm). A store that
    /// cannot be written is logged by the writer, which tries again.
    void storeZeroOffsets();

    /// A value's text as last shown; it is made again only for a new value or form.
    struct ShownValue {
        bool made = false;
        int kind = 0;  // the weight pattern's decimals, or -1 for the general form
        double value = 0;
        std::string text;
    };

private:
    bool anyScaleWorking() const;

    Plant& plant_;
    CardAccess& card_;
    IoImage& io_;
    MimicView& mimic_;
    SettingsWriter& settings_;
    // The text last made for each current: the sixteen currents seldom change between
    // scans, and a text is made only for a new value.
    struct ShownAmps {
        bool made = false;
        double amps = 0;
        std::string text;
    };
    OneBased<ShownAmps, kAmmeterCount> shownAmps_{};
    // The same for the weights and the number under each scale: a scale at rest reads the
    // same weight scan after scan.
    OneBased<ShownValue, kScaleRows> shownWeight_{};
    OneBased<ShownValue, kScaleRows> shownNumber_{};
    ShownValue shownSlump_{};
};

}  // namespace kelmar
