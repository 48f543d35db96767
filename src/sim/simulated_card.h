#pragma once
// An I/O card with a simulated plant behind it. The program talks to it exactly
// as to the real card; every call first brings the plant up to the clock's time,
// so on a virtual clock the plant runs at whatever speed the test drives it.
//
// Like the hardware, the card keeps input and output registers apart: writing
// offset 64 sets output row 1, reading it gives the plant's inputs; writing 96
// lights keypad lamps, reading it gives the keys held down. Calls outside the
// card's offsets are ignored, as the hardware ignores them, and counted.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "io/io_card.h"
#include "platform/clock.h"
#include "sim/plant_model.h"
#include "sim/wet_aggregates.h"

namespace kelmar {

class SimulatedCard final : public IoCard {
public:
    /// The plant's time starts at the clock's time of construction.
    SimulatedCard(const Clock& clock, SimPlantConfig config);

    /// Start-up, once: marks the card up. Output registers start at 0 as at power-on.
    Status initialize() override;
    /// Output rows 1..16 (64..79) and 17..32 (128..143), keypad lamps (96..100); the
    /// start-up clearing of 32..139 is accepted. Other offsets are ignored and counted.
    Status writeByte(int offset, int value, int mode) override;
    /// Plant inputs (64..79), keypad keys (96..100); other offsets read 0 and are counted.
    Result<int> readByte(int offset, int mode) override;
    /// Load-cell channels 1..8 at offsets 0, 2, … 14, the moisture probes of bins 1..10
    /// at 16..25 where a probe is fitted; other offsets read 0 and are counted.
    Result<int> readAdc(int offset, int mode) override;

    /// Runs the plant up to the clock's time; card calls do this themselves. Used by
    /// tests and the simulator's loop before looking at the model.
    void advanceToNow();
    /// The plant behind the card: faults, loads, what is where.
    PlantModel& plant() { return model_; }
    const PlantModel& plant() const { return model_; }
    /// The water in the aggregates and the probes that read it.
    WetAggregates& wet() { return wet_; }
    /// Fits the probes of `bins` (1..10) in their gates as the plant's bin lists place them.
    void fitProbes(const Plant& plant, std::initializer_list<int> bins);
    /// Ammeter raw value of channel 1..16 at the clock's time, for the simulated ammeter unit.
    int ammeterRaw(int channel);

    /// Keypad keys r.b (row 1..5, bit 1..8), pressed and released by tests and by the
    /// program's virtual keypad; a key stays down until released.
    void pressKey(int row, int bit);
    void releaseKey(int row, int bit);
    /// Keypad lamp r.b as the program last wrote it.
    bool lamp(int row, int bit) const;

    /// Forces one input bit at offset 64..79 (stop inputs, special inputs, indicator
    /// inputs, or any plant input) until released; used by tests and the simulator's panel.
    void setInput(int offset, int bit, bool on);
    /// Gives an input bit back to the plant.
    void releaseInput(int offset, int bit);

    /// Output row 1..32 as last written; read by tests.
    int outputRow(int row) const { return model_.outputRow(row); }
    /// The program has brought the card up; read by tests.
    bool initialized() const { return initialized_; }
    /// Calls the card ignored because their offset is not one of the card's.
    int ignoredCalls() const { return ignoredCalls_; }

private:
    static constexpr int kInputCount = 16;  // offsets 64..79
    static constexpr int kKeypadRows = 5;   // offsets 96..100

    static bool isInputOffset(int offset) { return offset >= 64 && offset <= 79; }
    static bool isKeypadOffset(int offset) { return offset >= 96 && offset <= 100; }

    const Clock& clock_;
    double origin_ = 0;
    PlantModel model_;
    WetAggregates wet_;
    double settledAt_ = -1;            // the clock's time (s since origin) of the last full look
    std::uint64_t sharedRevision_ = 0;  // the moisture's revision last handed to the gates
    bool initialized_ = false;
    int ignoredCalls_ = 0;
    std::array<int, kInputCount> forcedMask_{};
    std::array<int, kInputCount> forcedValue_{};
    std::array<int, kKeypadRows> keys_{};
    std::array<int, kKeypadRows> lamps_{};
};

}  // namespace kelmar
