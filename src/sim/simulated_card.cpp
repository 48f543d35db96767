#include "sim/simulated_card.h"

namespace kelmar {

namespace {

constexpr int kAdcLastOffset = 14;  // channel 8
constexpr int kWriteFirstOffset = kClearFirstOffset;
constexpr int kWriteLastOffset = 143;  // output row 32

bool validBit(int bit) { return bit >= 1 && bit <= 8; }
int mask(int bit) { return 1 << (bit - 1); }

}  // namespace

SimulatedCard::SimulatedCard(const Clock& clock, SimPlantConfig config)
    : clock_(clock), origin_(clock.monotonicSeconds()), model_(std::move(config)), wet_(model_.config().seed) {
    // Every gravel and sand bin carries water, probe or not.
    for (int s = 1; s <= kScaleRows; ++s) {
        const SimScaleConfig& sc = model_.config().scales[s];
        if (!sc.present || (sc.kind != MaterialKind::Gravel && sc.kind != MaterialKind::Sand)) continue;
        for (int g = 1; g <= sc.gateCount; ++g) {
            if (sc.gates[g].bin >= 1 && sc.gates[g].bin <= WetAggregates::kBins) wet_.place(sc.gates[g].bin, s, g);
        }
    }
}

void SimulatedCard::advanceToNow() {
    const double now = clock_.monotonicSeconds() - origin_;
    // A scan makes dozens of card calls at one instant. Once the moisture has followed
    // the model to its time, the gates hold the shares it gives and the physics has
    // reached the clock, another call at that instant has nothing left to do.
    if (now == settledAt_ && wet_.followed(model_) && wet_.revision() == sharedRevision_) return;
    // The bins' moisture as of the last look holds until this one: it changes over
    // minutes, the card is called every scan.
    wet_.follow(model_);
    for (int b = 1; b <= WetAggregates::kBins; ++b) {
        if (wet_.scaleOf(b) > 0) model_.setGateWaterShare(wet_.scaleOf(b), wet_.gateOf(b), wet_.waterShare(b));
    }
    sharedRevision_ = wet_.revision();
    model_.advanceTo(now);
    settledAt_ = now;
}

Status SimulatedCard::initialize() {
    advanceToNow();
    initialized_ = true;
    return {};
}

Status SimulatedCard::writeByte(int offset, int value, int /*mode*/) {
    // The physics up to now ran under the outputs as they were.
    advanceToNow();
    const int byte = value & 0xFF;
    if (offset < kWriteFirstOffset || offset > kWriteLastOffset) {
        ++ignoredCalls_;
        return {};
    }
    if (isInputOffset(offset)) {
        model_.setOutputRow(offset - 63, byte);
    } else if (offset >= kUpperRowsOffset) {
        model_.setOutputRow(offset - 111, byte);
    } else if (isKeypadOffset(offset)) {
        lamps_[static_cast<std::size_t>(offset - kKeypadFirstOffset)] = byte;
    }
    // Other offsets of 32..139 are registers the plant does not use; the start-up
    // clearing writes them and nothing happens.
    return {};
}

Result<int> SimulatedCard::readByte(int offset, int /*mode*/) {
    advanceToNow();
    if (isInputOffset(offset)) {
        const auto i = static_cast<std::size_t>(offset - kInputFirstOffset);
        return (model_.inputByte(offset) & ~forcedMask_[i]) | (forcedValue_[i] & forcedMask_[i]);
    }
    if (isKeypadOffset(offset)) return keys_[static_cast<std::size_t>(offset - kKeypadFirstOffset)];
    ++ignoredCalls_;
    return 0;
}

Result<int> SimulatedCard::readAdc(int offset, int /*mode*/) {
    advanceToNow();
    // A probe channel reads only where a probe is fitted; elsewhere it is no channel of the card.
    if (offset >= kProbeFirstOffset && offset < kProbeFirstOffset + WetAggregates::kBins &&
        wet_.hasProbe(offset - kProbeFirstOffset + 1)) {
        wet_.follow(model_);  // the probe reads the plant as it is now
        return wet_.probeCount(offset - kProbeFirstOffset + 1);
    }
    if (offset < kAdcFirstOffset || offset > kAdcLastOffset || offset % 2 != 0) {
        ++ignoredCalls_;
        return 0;
    }
    return model_.loadCellCount(offset / 2 + 1);
}

void SimulatedCard::fitProbes(const Plant& plant, std::initializer_list<int> bins) {
    for (int b : bins) {
        if (b < 1 || b > WetAggregates::kBins) continue;
        const int s = plant.bins[b].BnSc;
        if (!OneBased<ScaleRecord, kScaleRows>::contains(s)) continue;
        // The bin list numbers the bins within their kind: S1 is 1 on the sand scale.
        const int withinKind = b <= 5 ? b : b - 5;
        for (int g = 1; g <= kBinsPerScale; ++g) {
            if (plant.scales[s].BinList[g] == withinKind) wet_.fitProbe(b, s, g);
        }
    }
}

int SimulatedCard::ammeterRaw(int channel) {
    advanceToNow();
    return model_.ammeterRaw(channel);
}

void SimulatedCard::pressKey(int row, int bit) {
    if (row < 1 || row > kKeypadRows || !validBit(bit)) return;
    keys_[static_cast<std::size_t>(row - 1)] |= mask(bit);
}

void SimulatedCard::releaseKey(int row, int bit) {
    if (row < 1 || row > kKeypadRows || !validBit(bit)) return;
    keys_[static_cast<std::size_t>(row - 1)] &= ~mask(bit);
}

bool SimulatedCard::lamp(int row, int bit) const {
    if (row < 1 || row > kKeypadRows || !validBit(bit)) return false;
    return (lamps_[static_cast<std::size_t>(row - 1)] & mask(bit)) != 0;
}

void SimulatedCard::setInput(int offset, int bit, bool on) {
    if (!isInputOffset(offset) || !validBit(bit)) return;
    const auto i = static_cast<std::size_t>(offset - kInputFirstOffset);
    forcedMask_[i] |= mask(bit);
    if (on) {
        forcedValue_[i] |= mask(bit);
    } else {
        forcedValue_[i] &= ~mask(bit);
    }
}

void SimulatedCard::releaseInput(int offset, int bit) {
    if (!isInputOffset(offset) || !validBit(bit)) return;
    const auto i = static_cast<std::size_t>(offset - kInputFirstOffset);
    forcedMask_[i] &= ~mask(bit);
    forcedValue_[i] &= ~mask(bit);
}

}  // namespace kelmar
