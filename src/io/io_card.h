#pragma once
// The plant is wired to one I/O card with digital ports and a 12-bit analogue
// section. Plant code reaches it only through this interface; the real driver
// and the simulated plant are two backends of it.
#include <cstdint>
#include <optional>

#include "core/result.h"

namespace kelmar {

/// Mode byte of the start-up clearing writes, and of every other call.
inline constexpr int kModeClear = 10;
inline constexpr int kModeNormal = 120;

/// Register offsets of the card.
inline constexpr int kAdcFirstOffset = 0;     // channel n at offset 2n - 2, n = 1..8
inline constexpr int kProbeFirstOffset = 16;  // moisture probe of aggregate bin b at offset 15 + b, b = 1..10
inline constexpr int kClearFirstOffset = 32;  // 32..139 are cleared at start-up
inline constexpr int kClearLastOffset = 139;
inline constexpr int kInputFirstOffset = 64;  // 64..79 inputs; also output rows 1..16
inline constexpr int kKeypadFirstOffset = 96; // 96..100 keypad keys; also keypad lamps
inline constexpr int kUpperRowsOffset = 128;  // output rows 17..32 at 128..143

class IoCard {
public:
    virtual ~IoCard() = default;
    /// Brings the card up; called once at start-up before any other call.
    virtual Status initialize() = 0;
    /// Writes one output register; output rows, keypad lamps and the start-up clearing.
    virtual Status writeByte(int offset, int value, int mode) = 0;
    /// Reads one input register; the low 8 bits are the port's inputs. Called by the input scan.
    virtual Result<int> readByte(int offset, int mode) = 0;
    /// Reads one analogue channel; the low 12 bits are the count 0..4095. Called by the acquisition.
    virtual Result<int> readAdc(int offset, int mode) = 0;

    /// A card on the plant network exchanges the whole image once per scan instead of
    /// once per call. Called by the scan before it reads anything: sends what is still
    /// to be written, then reads every input; the reads of the scan are answered from
    /// it. A card on the computer's own bus has nothing to do here.
    virtual Status beginScan() { return {}; }
    /// Called by the scan at its end: sends the rows written during the scan.
    virtual Status endScan() { return {}; }
    /// False while the card cannot reach the plant; the scan then holds the sequences.
    virtual bool linkUp() const { return true; }
};

/// The one door to the card. No call reaches the card unless IoEnabled is 1,
/// and a failed call is skipped as the plant expects: a failed digital read
/// gives no value (the caller keeps its previous image), a failed analogue
/// read gives the count 0. Failures go to the diagnostic log.
class CardAccess {
public:
    CardAccess(IoCard* card, const int& ioEnabled) : card_(card), ioEnabled_(ioEnabled) {}

    bool enabled() const { return card_ != nullptr && ioEnabled_ == 1; }

    /// Start-up: initialise the card.
    void initialize();
    /// Writes a byte; nothing happens while the card is disabled.
    void writeByte(int offset, int value, int mode = kModeNormal);
    /// Reads a digital port; empty while disabled or on failure.
    std::optional<int> readByte(int offset, int mode = kModeNormal);
    /// Reads an analogue channel masked to 12 bits; 0 on failure or while disabled.
    int readAdc(int offset, int mode = kModeNormal);

    /// The scan's exchange with a networked card (see IoCard); true when the plant's
    /// inputs of this scan could be read. Always true for a card on the bus.
    bool beginScan();
    void endScan();
    /// False while the card cannot reach the plant.
    bool linkUp() const { return !enabled() || card_->linkUp(); }

    IoCard* card() const { return card_; }

private:
    IoCard* card_;
    const int& ioEnabled_;
    int reportedFailures_ = 0;
};

}  // namespace kelmar
