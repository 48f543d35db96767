/*
 * Keeps the program's image of the I/O card in step with the plant. Output rows and keypad lamps
 * are written from the plant's bit rows, and while deferring_ is set they are only marked, then
 * written once each by endScan. The input scan fills the panel's input and key rows first; the
 * special inputs, lamp points and indicator bits are then taken from what it stored. read_ and
 * written_ hold the last byte seen at each card offset, for lastRead and lastWritten.
 */
#include "io/io_image.h"

#include <algorithm>

#include "core/format.h"

namespace kelmar {

namespace {

// Input row r is read at offset 63 + r, so rows 1..8 cover 64..71.
constexpr int kDigitalInputRows = 8;        // offsets 64..71
constexpr int kIndicatorFirstOffset = 72;   // offsets 72..79
constexpr int kIndicatorPorts = 8;
constexpr int kMainLampsFromIndicators = 61; // indicator bits 1..61 drive main screen lamps 1..61
constexpr int kMainLampOfBit1 = 0;           // bits 1 and 2 drive one more lamp each
constexpr int kMainLampOfBit2 = 65;

// Special inputs 1..4 sit on input row 8, bits 8, 7, 6, 5.
constexpr int kSpecialInputRow = 8;
// Input 1 is bit 8 and input 4 is bit 5.
constexpr int specialInputBit(int input) { return 9 - input; }

// Where each lamp point is wired: input row and bit, 0 for points that do not exist.
struct PointWire {
    int row = 0;
    int bit = 0;
};

// Points 21..24 and 37..40, and any point past 44, have no wire, and refreshLampPoints leaves them
// as they were. Example: point 18 is row 8 bit 5, and point 34 is row 6 bit 5.
constexpr PointWire lampPointWire(int point) {
    if (point >= 1 && point <= 8) return {1, point};
    if (point >= 9 && point <= 16) return {2, point - 8};
    if (point >= 17 && point <= 20) return {8, point - 13};  // row 8 bits 4..7
    if (point >= 25 && point <= 32) return {3, point - 24};
    if (point >= 33 && point <= 36) return {6, point - 29};  // row 6 bits 4..7
    switch (point) {
        case 41: return {4, 2};  // mixer loading done
        case 42: return {4, 3};  // intermediate bin empty
        case 43: return {4, 6};  // mixer door open
        case 44: return {4, 8};  // mixer door closed
        default: return {};
    }
}

// Bounds every read_ and written_ index, so an offset off the card reads back as 0 and is never
// stored.
bool onCard(int offset) { return offset >= 0 && offset < kCardOffsets; }

// Bit k of the row is bit k - 1 of the byte; for example, 0x05 sets bits 1 and 3 and clears the
// rest.
void storeByte(BitRow& row, int value) {
    for (int k = 1; k <= 8; ++k) row[k] = (value >> (k - 1)) & 1;
}

}  // namespace

// Any nonzero entry counts as set and adds that bit's kBitWeight entry.
int rowByte(const BitRow& bits) {
    int value = 0;
    for (int k = 1; k <= 8; ++k) {
        if (bits[k] != 0) value += kBitWeight[static_cast<std::size_t>(k)];
    }
    return value;
}

// Scales 1..8 read their switch from input row 7, bits 1..8, and scales 9..12 from row 8, bits
// 1..4. Any other number counts as automatic, so the zero commands pass it by.
bool scaleInAutomatic(const Plant& plant, int scale) {
    if (scale >= 1 && scale <= 8) return plant.panel.In[7][scale] == 1;
    if (scale >= 9 && scale <= 12) return plant.panel.In[8][scale - 8] == 1;
    return true;
}

IoImage::IoImage(Plant& plant, CardAccess& card, const Clock& clock, MimicView& mimic,
                 MainScreenView& mainScreen)
    : plant_(plant), card_(card), clock_(clock), mimic_(mimic), mainScreen_(mainScreen) {}

// A disabled card or a row outside 1..kOutputRows is dropped without a mark, so endScan never
// writes it.
void IoImage::Io192OutPut(int row) {
    if (!card_.enabled() || !OneBased<BitRow, kOutputRows>::contains(row)) return;
    if (deferring_) {
        outputMarked_[row] = true;
        return;
    }
    const BitRow& bits = plant_.outputImage[row];
    card_.writeByte(outputRowOffset(row), rowByte(bits));
    written_[static_cast<std::size_t>(outputRowOffset(row))] = rowByte(bits);
}

void IoImage::TenKeyLedOutPut(int row) {
    if (!card_.enabled() || row < 1 || row > kKeypadRows) return;
    if (deferring_) {
        lampMarked_[row] = true;
        return;
    }
    const BitRow& bits = plant_.panel.Lamp[row];
    card_.writeByte(kKeypadFirstOffset - 1 + row, rowByte(bits));
    written_[static_cast<std::size_t>(kKeypadFirstOffset - 1 + row)] = rowByte(bits);
}

int IoImage::lastRead(int offset) const { return onCard(offset) ? read_[static_cast<std::size_t>(offset)] : 0; }

int IoImage::lastWritten(int offset) const { return onCard(offset) ? written_[static_cast<std::size_t>(offset)] : 0; }

// The count is split as a low and a high byte; for example, 4095 is stored as 255 at offset and 15
// at offset + 1.
void IoImage::noteAnalogue(int offset, int count) {
    if (onCard(offset)) read_[static_cast<std::size_t>(offset)] = count & 0xFF;
    if (onCard(offset + 1)) read_[static_cast<std::size_t>(offset + 1)] = (count >> 8) & 0xFF;
}

// deferring_ is cleared first, so the calls below write to the card instead of marking the rows
// again; each marked row is written once however often it changed.
void IoImage::endScan() {
    deferring_ = false;
    for (int row = 1; row <= kOutputRows; ++row) {
        if (!outputMarked_[row]) continue;
        outputMarked_[row] = false;
        Io192OutPut(row);
    }
    for (int row = 1; row <= kKeypadRows; ++row) {
        if (!lampMarked_[row]) continue;
        lampMarked_[row] = false;
        TenKeyLedOutPut(row);
    }
}

// Writes every row whether marked or not; while deferring, it only marks them all.
void IoImage::writeAllRows() {
    for (int row = 1; row <= kOutputRows; ++row) Io192OutPut(row);
    for (int row = 1; row <= kKeypadRows; ++row) TenKeyLedOutPut(row);
}

// A failed read skips its row, so that row keeps last scan's bits and read_ entry.
void IoImage::scanInputs() {
    for (int row = 1; row <= kDigitalInputRows; ++row) {
        const std::optional<int> value = card_.readByte(kInputFirstOffset - 1 + row);
        if (!value) continue;
        storeByte(plant_.panel.In[row], *value);
        read_[static_cast<std::size_t>(kInputFirstOffset - 1 + row)] = *value;
    }

    processSpecialInputs();
    refreshLampPoints();
    readIndicatorBits();

    for (int row = 1; row <= kKeypadRows; ++row) {
        const std::optional<int> value = card_.readByte(kKeypadFirstOffset - 1 + row);
        if (!value) continue;
        storeByte(plant_.panel.Key[row], *value);
        read_[static_cast<std::size_t>(kKeypadFirstOffset - 1 + row)] = *value;
    }
}

// Inputs 3 and 4 act only on a change, and a steady input leaves its picture alone.
void IoImage::processSpecialInputs() {
    const double now = clock_.secondsSinceMidnight();
    BitRow& special = plant_.outputImage[kSpecialOutputRow];
    for (int input = 1; input <= kSpecialInputCount; ++input) {
        const int value = plant_.panel.In[kSpecialInputRow][specialInputBit(input)];
        const int prev = specialPrev_[input];
        const bool rising = value == 1 && prev == 0;
        const bool falling = value == 0 && prev == 1;
        if (input <= 2) {
            // Inputs 1 and 2 are passed on only once they have stayed on for their
            // delay, so a short bounce of the contact never reaches the plant.
            if (rising) specialStamp_[input] = now;
            const double delayS = plant_.timer(input == 1 ? Timer::SpecialInput1S : Timer::SpecialInput2S);
            if (value == 1 && elapsedSeconds(now, specialStamp_[input]) >= delayS) {
                special[input] = 1;
                Io192OutPut(kSpecialOutputRow);
            } else if (falling) {
                special[input] = 0;
                Io192OutPut(kSpecialOutputRow);
            }
        } else if (rising || falling) {
            if (input == 3) {
                mimic_.indicatorPicture = rising;
            } else {
                mainScreen_.indicatorPicture = rising;
            }
        }
        specialPrev_[input] = value;
    }
}

// A lamp is redrawn only when its point changed since the last scan. Example: with 6 materials and
// 4 scales, the points in use are 1..6, 25..28 and 41 onward.
void IoImage::refreshLampPoints() {
    for (int point = 1; point <= kLampPointCount; ++point) {
        const PointWire wire = lampPointWire(point);
        if (wire.row != 0) lampPoints_[point] = plant_.panel.In[wire.row][wire.bit];
    }
    // Only the lamps the plant picture has in use follow their points: the
    // material bins, the scales and the mixer signals.
    const int materials = std::min(plant_.MaterialCount, kLampPointCount);
    const int scalesLast = std::min(24 + plant_.ScaleCount, kLampPointCount);
    for (int point = 1; point <= kLampPointCount; ++point) {
        const bool used = point <= materials || (point >= 25 && point <= scalesLast) || point >= 41;
        if (used && lampPoints_[point] != lampPointsPrev_[point]) showPlantLamp(point, lampPoints_[point] == 1);
        lampPointsPrev_[point] = lampPoints_[point];
    }
}

void IoImage::showPlantLamp(int n, bool on) { mimic_.plantLamps[n] = on; }

// Bit k of port p becomes indicator bit p * 8 + k, so port 7 bit 8 is bit 64. Bits above 61 are
// tracked but light no lamp.
void IoImage::readIndicatorBits() {
    for (int port = 0; port < kIndicatorPorts; ++port) {
        const std::optional<int> value = card_.readByte(kIndicatorFirstOffset + port);
        if (!value) continue;
        for (int k = 1; k <= 8; ++k) indicatorBits_[port * 8 + k] = (*value >> (k - 1)) & 1;
        read_[static_cast<std::size_t>(kIndicatorFirstOffset + port)] = *value;
    }
    auto& lamps = mainScreen_.indicatorLamps;
    for (int bit = 1; bit <= kIndicatorBitCount; ++bit) {
        const int value = indicatorBits_[bit];
        if (bit <= kMainLampsFromIndicators && value != indicatorBitsPrev_[bit]) {
            const bool on = value == 1;
            lamps[static_cast<std::size_t>(bit)] = on;
            if (bit == 1) lamps[kMainLampOfBit1] = on;
            if (bit == 2) lamps[kMainLampOfBit2] = on;
        }
        indicatorBitsPrev_[bit] = value;
    }
}

}  // namespace kelmar
