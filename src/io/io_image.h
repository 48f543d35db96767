#pragma once
// The digital side of the card as the control code sees it: the output image
// and the panel bits of the plant tables, the two row writers, and the input
// scan with its special inputs, lamp points and indicator bits. Control code
// never writes a port itself: it sets bits in an image row and asks for the
// whole row to be written, so the card always holds exactly the image.
#include <array>

#include "core/one_based.h"
#include "core/plant.h"
#include "core/views.h"
#include "io/io_card.h"
#include "platform/clock.h"

namespace kelmar {

inline constexpr int kKeypadRows = 5;
inline constexpr int kLampPointCount = 44;
inline constexpr int kIndicatorBitCount = 64;
inline constexpr int kSpecialInputCount = 4;
/// Card offsets 0..143: the analogue counts, the digital ports, the keypad and the upper output rows.
inline constexpr int kCardOffsets = 144;

/// Card offset of output row 1..32: rows 1..16 at 64..79, rows 17..32 at 128..143.
/// 0 for a row outside 1..32.
constexpr int outputRowOffset(int row) {
    if (row >= 1 && row <= 16) return kInputFirstOffset - 1 + row;
    if (row >= 17 && row <= 32) return kUpperRowsOffset - 17 + row;
    return 0;
}

/// The byte of eight image bits, bit 1 the least significant. Any non-zero bit counts as 1.
int rowByte(const BitRow& bits);

/// True while the mode switch of `scale` reads automatic (`In` row 7 bit s for
/// scales 1..8, row 8 bit s - 8 for scales 9..12). Scales 13..16 have no switch
/// wired and count as automatic, so nothing waits on a switch that does not exist.
/// Used by the zero commands and by the sequences' manual-mode checks.
bool scaleInAutomatic(const Plant& plant, int scale);

class IoImage {
public:
    IoImage(Plant& plant, CardAccess& card, const Clock& clock, MimicView& mimic,
            MainScreenView& mainScreen);

    /// Writes output image row `row` (1..32) to its port as one byte. Called by
    /// every sequence and command right after it changes bits of that row, and
    /// at start-up for every row. Does nothing while the card is not enabled.
    /// During a scan the row is only marked; `endScan` writes it.
    void Io192OutPut(int row);

    /// Writes keypad lamp row `row` (1..5) to the panel. Called by the commands
    /// and the alarm display whenever a lamp bit changes. Does nothing while the
    /// card is not enabled. During a scan the row is only marked; `endScan` writes it.
    void TenKeyLedOutPut(int row);

    /// The scan's bracket around its passes: between the two the sequences set bits
    /// in the image and mark their rows, and at the end each marked row reaches the
    /// card once, in row order (output rows 1..32, then lamp rows 1..5), as the
    /// image stands after the whole scan. Writes outside a scan (commands, start-up,
    /// end of work) go to the card at once.
    void beginScan() { deferring_ = true; }
    void endScan();

    /// Start-up and end of work: writes all 32 output rows and the 5 lamp rows.
    void writeAllRows();

    /// The scan's input step: digital inputs 64..71 into `In`, the special
    /// inputs, lamp points and indicator bits, then the keypad into `Key`.
    /// A port that cannot be read keeps its previous image.
    void scanInputs();

    /// Lamp point n (1..44) and indicator bit n (1..64) as of the last scan; for
    /// the plant picture and the main screen.
    int lampPoint(int n) const { return lampPoints_[n]; }
    int indicatorBit(int n) const { return indicatorBits_[n]; }

    /// The byte last read from, and last written to, card offset 0..143 (0 until
    /// the first exchange, and outside the card); the I/O monitor shows them.
    int lastRead(int offset) const;
    int lastWritten(int offset) const;
    /// The acquisition's analogue count of the two offsets from `offset`: the low
    /// byte at `offset`, the high byte at the next one.
    void noteAnalogue(int offset, int count);

private:
    void processSpecialInputs();
    void refreshLampPoints();
    void readIndicatorBits();
    void showPlantLamp(int n, bool on);

    Plant& plant_;
    CardAccess& card_;
    const Clock& clock_;
    MimicView& mimic_;
    MainScreenView& mainScreen_;
    std::array<int, kCardOffsets> read_{};
    std::array<int, kCardOffsets> written_{};

    OneBased<int, kSpecialInputCount> specialPrev_{};
    OneBased<double, 2> specialStamp_{};  // clock stamps of the rising edges of inputs 1 and 2
    OneBased<int, kLampPointCount> lampPoints_{};
    OneBased<int, kLampPointCount> lampPointsPrev_{};
    OneBased<int, kIndicatorBitCount> indicatorBits_{};
    OneBased<int, kIndicatorBitCount> indicatorBitsPrev_{};
    bool deferring_ = false;
    OneBased<bool, kOutputRows> outputMarked_{};
    OneBased<bool, kKeypadRows> lampMarked_{};
};

}  // namespace kelmar
