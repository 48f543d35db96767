#pragma once
// Where the card's rows and channels live on remote I/O that speaks Modbus: a small
// text file, one line per item, read once at start-up. The plant code still sees the
// card's offsets; the map turns an output row, input row, keypad row, lamp row or
// analogue channel into the coils, discrete inputs or registers that carry it.
//
//   # comment                      (also after a value; ';' works too)
//   timeout_ms = 10                answer time allowed per request, ms
//   moisture_fallback_batches = 3  feeds a faulty probe's last good moisture still serves (0..30)
//   link_lost_ms = 100             time without a good exchange that is a lost link, ms
//   output 8 = coils 0             output row 8: coils 0..7, bit 1 on coil 0
//   output 13 = holding 100        output row 13: low byte of holding register 100
//   input 1 = discrete 0           input row 1: discrete inputs 0..7
//   indicator 1 = discrete 64      indicator row 1 (offset 72): optional
//   key 1 = input 20               keypad row 1: low byte of input register 20
//   lamp 1 = coils 64              keypad lamp row 1
//   analog 1 = input 0 range 0..32000   channel 1: input register 0; 0 counts as 0
//                                       and 32000 as 4095 (default range 0..4095)
//   moisture S1 = input 20 range 6400..32000 percent 0..20
//                                  the moisture probe in the gate of sand bin S1 (G1..G5,
//                                  S1..S5): a 4-20 mA probe whose module reads 6400 at
//                                  4 mA (0 %) and 32000 at 20 mA (20 %); default percent 0..20
//
// Outputs and lamps go to coils or holding registers, inputs, indicators and keys
// come from discrete inputs or input registers, analogue channels from input
// registers. Addresses are the protocol's own, counted from 0.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/plant.h"
#include "core/result.h"

namespace kelmar {

enum class ModbusTable { Coils, DiscreteInputs, HoldingRegisters, InputRegisters };

/// What a line of the map places.
enum class MapItemKind { Output, Input, Indicator, Key, Lamp, Analog, Moisture };

/// A moisture probe's loop current as the card's count of a 0-20 mA input: 4 mA reads
/// 819 and 20 mA 4095. Below 3.8 mA (a broken loop, a dead probe, no reading) or at
/// full scale the probe is faulty.
inline constexpr int kProbeCountAt4mA = 819;
inline constexpr int kProbeCountAt20mA = 4095;
inline constexpr int kProbeFaultBelowCount = 778;

/// Answer time per request when the map sets none: well under one 30 ms scan.
inline constexpr int kDefaultRequestTimeoutMs = 10;
/// Time without one good exchange after which the link is lost (the alarm, every feed
/// closed) when the map sets none. A shorter gap only pauses the feeds for its scans.
inline constexpr int kDefaultLinkLostMs = 100;

/// Feeds for which a faulty probe's last good moisture still serves its bin, unless
/// the map says otherwise; then the typed moisture rules again.
inline constexpr int kDefaultProbeFallbackBatches = 3;

struct MapItem {
    MapItemKind kind = MapItemKind::Output;
    int number = 0;  // row or channel, counted as the plant counts them; a probe's bin 1..10 (G1..G5, S1..S5)
    ModbusTable table = ModbusTable::Coils;
    int address = 0;  // first coil / discrete input, or the register
    int line = 0;     // line of the map file, for messages
    // Analogue channels: the module's reading at count 0 and at count 4095.
    int rangeLow = 0;
    int rangeHigh = 4095;
    // The counts the range's ends stand for: 0..4095, a probe's 819..4095 (4..20 mA).
    int countLow = 0;
    int countHigh = 4095;
    // Moisture probes: the moisture at 4 mA and at 20 mA, %.
    double percentLow = 0;
    double percentHigh = 20;

    /// Addresses the item takes in its table: 8 for a row on bits, 1 for a register.
    int width() const;
};

struct IoMap {
    std::vector<MapItem> items;
    int timeoutMs = kDefaultRequestTimeoutMs;
    int linkLostMs = kDefaultLinkLostMs;
    int probeFallbackBatches = kDefaultProbeFallbackBatches;  // moisture_fallback_batches: feeds a faulty probe's last good value still serves

    /// The moisture probes of the map, by bin.
    std::vector<MapItem> probes() const;

    /// The item of a kind and number; null when the map leaves it out.
    const MapItem* find(MapItemKind kind, int number) const;
};

/// Reads a map. A syntax error, a number or address out of range, a table that does
/// not suit the item, an item given twice or two items on one address is an error
/// naming the line ("line 12: ...").
Result<IoMap> parseIoMap(std::string_view text);
/// Reads the map file; a file that cannot be read is an error naming it.
Result<IoMap> loadIoMap(const std::filesystem::path& file);

/// Checks that the map places everything the composed plant reads or writes every
/// scan: the output rows of scales 1..ScaleCount and the plant rows 13..16, input
/// rows 1..8, keypad and lamp rows 1..5 and the load-cell channels 1..ScaleCount.
/// The error names the first item missing. A moisture probe on an aggregate bin that
/// takes no part in the moisture correction (beyond `GradingGravelCount` or
/// `GradingSandCount`) is an error naming its line. Called at start-up, before the card is used.
Status checkIoMapCovers(const IoMap& map, const Plant& plant);

/// The probe's label of an aggregate bin 1..10: "G1".."G5", "S1".."S5".
std::string probeBinName(int bin);

/// The item a card offset stands for when written (output rows, lamp rows) or read
/// (input rows, indicator rows, keys, analogue channels); empty for an offset the
/// map has no kind for. The card and the plant server share this reading of offsets.
std::optional<std::pair<MapItemKind, int>> writtenItem(int offset);
std::optional<std::pair<MapItemKind, int>> readItem(int offset);
/// The card offset that reads item (kind, number): inverse of readItem.
int readOffset(MapItemKind kind, int number);
/// The card offset that writes item (kind, number): inverse of writtenItem.
int writeOffset(MapItemKind kind, int number);

/// A module reading turned into the card's 0..4095 count, clamped; and back. A
/// range that starts below 0 reads the register as a signed 16-bit value.
int countFromRaw(const MapItem& item, int raw);
int rawFromCount(const MapItem& item, int count);

}  // namespace kelmar
