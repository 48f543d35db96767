#include "sim/plant_model.h"

#include <algorithm>
#include <cmath>

#include "sim/indicator_wiring.h"

namespace kelmar {

namespace {

constexpr int bitMask(int bit) { return 1 << (bit - 1); }

// The gate select bits 1..3 of a scale's output row as a byte mask.
constexpr int kGateSelectMask = (1 << kGateSelectBits) - 1;

// Input offsets and bits.
constexpr int kPlantInputOffset = 67;  // row 4
constexpr int kModeSwitchOffset = 70;  // row 7: scales 1..8
constexpr int kModeSwitchHighOffset = 71;  // row 8 bits 1..4: scales 9..12
constexpr int kIndicatorOffset = 72;       // 72..79: the indicator inputs

constexpr double kFlowNoiseTimeS = 0.25;  // how long a surge of the flow lasts
constexpr double kMotorLagS = 0.3;        // the motor current follows its load this fast
constexpr double kVibratorTailShare = 0.25;  // the vibrator shortens the slow tail of a discharge
constexpr double kChuteEmptyKg = 0.01;
constexpr double kEmptyKg = 1e-6;  // less than this is dust, not a load
constexpr double kDoorEnd = 1e-9;

std::uint64_t splitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

int PlantModel::stepsFor(double seconds) {
    return std::max(0, static_cast<int>(std::lround(seconds / kSubStepS)));
}

PlantModel::PlantModel(SimPlantConfig config) : config_(std::move(config)), rng_(config_.seed) {
    for (int s = 1; s <= kScaleRows; ++s) {
        const SimScaleConfig& sc = config_.scales[s];
        int longest = 0;
        for (int g = 1; g <= kBinsPerScale; ++g) longest = std::max(longest, stepsFor(sc.gates[g].fallS));
        scales_[s].landing.assign(static_cast<std::size_t>(longest) + 1, 0.0);
        scales_[s].landingMakeup.assign(scales_[s].landing.size(), Makeup{});
        for (int g = 1; g <= kBinsPerScale; ++g) {
            scales_[s].binKg[static_cast<std::size_t>(g)] = std::clamp(sc.gates[g].binStartKg, 0.0, sc.gates[g].binCapacityKg);
        }
    }
    belt_.assign(static_cast<std::size_t>(std::max(1, stepsFor(config_.beltTravelS))), 0.0);
    chute_.assign(static_cast<std::size_t>(stepsFor(config_.chuteFallS)) + 1, 0.0);
    beltMakeup_.assign(belt_.size(), Makeup{});
    chuteMakeup_.assign(chute_.size(), Makeup{});
}

void PlantModel::advanceTo(double seconds) {
    // The small allowance keeps a time that is a whole number of sub-steps from
    // being rounded one sub-step short.
    const auto target = static_cast<std::int64_t>(std::floor(seconds / kSubStepS + 1e-6));
    while (steps_ < target) subStep();
}

void PlantModel::step(double dtSeconds) {
    if (dtSeconds <= 0) return;
    carriedS_ += dtSeconds;
    const auto whole = static_cast<std::int64_t>(std::floor(carriedS_ / kSubStepS + 1e-6));
    carriedS_ -= static_cast<double>(whole) * kSubStepS;
    if (carriedS_ < 0) carriedS_ = 0;
    for (std::int64_t i = 0; i < whole; ++i) subStep();
}

void PlantModel::setOutputRow(int row, int byte) {
    if (row >= 1 && row <= kOutputRows) outputs_[static_cast<std::size_t>(row)] = byte & 0xFF;
}

int PlantModel::outputRow(int row) const {
    return row >= 1 && row <= kOutputRows ? outputs_[static_cast<std::size_t>(row)] : 0;
}

bool PlantModel::output(Out point) const { return (outputRow(rowOf(point)) & bitMask(bitOf(point))) != 0; }

bool PlantModel::loadingDone() const {
    // The mixer reports its load complete once the permitted loading has brought
    // everything in: the intermediate bin is empty and nothing is still falling.
    if (!output(Out::LoadingPermit)) return false;
    if (intermediateBinKg_ > config_.emptyThresholdKg) return false;
    double falling = 0;
    for (double kg : chute_) falling += kg;
    return falling <= kChuteEmptyKg;
}

int PlantModel::inputByte(int offset) const {
    if (offset == kPlantInputOffset) {
        const bool mixerRunning = !faults_.mixerStopped;
        int byte = 0;
        if (mixerRunning) byte |= bitMask(1);  // the mixer's ready signal follows its motor
        if (loadingDone()) byte |= bitMask(2);
        if (intermediateBinKg_ <= config_.emptyThresholdKg) byte |= bitMask(3);
        if (bellPressed()) byte |= bitMask(4);
        if (mixerRunning) byte |= bitMask(5);
        if (doorPosition_ >= 1 - kDoorEnd) byte |= bitMask(6);
        if (!faults_.beltStopped) byte |= bitMask(7);
        if (doorPosition_ <= kDoorEnd) byte |= bitMask(8);
        return byte;
    }
    if (offset >= kIndicatorOffset) return simIndicatorByte(*this, offset);
    if (offset == kModeSwitchOffset || offset == kModeSwitchHighOffset) {
        const int first = offset == kModeSwitchOffset ? 1 : 9;
        const int count = offset == kModeSwitchOffset ? 8 : 4;
        int byte = 0;
        for (int i = 0; i < count; ++i) {
            const int s = first + i;
            if (config_.scales[s].present && !faults_.manualMode[s]) byte |= 1 << i;
        }
        return byte;
    }
    return 0;
}

void PlantModel::setTrueCalibration(int scale, double spanKgPerCount, double zeroCount) {
    config_.scales[scale].spanKgPerCount = spanKgPerCount;
    config_.scales[scale].zeroCount = zeroCount;
}

void PlantModel::setTestWeightKg(int scale, double kg) { scales_[scale].testWeightKg = std::max(0.0, kg); }

void PlantModel::setMixSlumpCm(double cm) { config_.mixSlumpCm = std::max(0.0, cm); }

double PlantModel::hopperKg(int scale) const { return scales_[scale].hopperKg; }

double PlantModel::inFlightKg(int scale) const {
    double kg = 0;
    for (double m : scales_[scale].landing) kg += m;
    return kg;
}

double PlantModel::beltKg() const {
    double kg = 0;
    for (double m : belt_) kg += m;
    return kg;
}

double PlantModel::uniformSigned() { return static_cast<double>(rng_()) / 2147483648.0 - 1.0; }

std::uint64_t PlantModel::hashNoise(std::uint64_t salt) const {
    return splitMix((static_cast<std::uint64_t>(config_.seed) << 40) ^ (static_cast<std::uint64_t>(steps_) << 8) ^
                    salt);
}

void PlantModel::subStep() {
    for (int s = 1; s <= kScaleRows; ++s) {
        if (!config_.scales[s].present) continue;
        feedScale(s);
        refillBins(s);
        dischargeScale(s);
    }
    moveBelt();
    loadMixer();
    runMixer();
    moveDoor();
    runTruck();
    ++steps_;
}

void PlantModel::feedScale(int s) {
    const SimScaleConfig& sc = config_.scales[s];
    ScaleState& st = scales_[s];
    const int bits = outputs_[static_cast<std::size_t>(outRowOfScale(s))];

    // The flow wanders around its nominal value: a first-order random walk whose
    // spread is the kind's flow noise (uniform draws scaled to unit variance).
    const double keep = std::exp(-kSubStepS / kFlowNoiseTimeS);
    st.flowNoise = keep * st.flowNoise +
                   std::sqrt(1 - keep * keep) * sc.flowNoise * std::sqrt(3.0) * uniformSigned();
    const double surge = std::max(0.0, 1 + st.flowNoise);

    // Material leaves only through an open feed gate; the fine-feed bit alone (as
    // while an over-weigh alarm waits) moves nothing. Coarse feed opens the gate wide.
    const int selected = bits & kGateSelectMask;
    const bool gateOpen = (bits & bitMask(kFeedGateBit)) != 0;
    const bool coarse = (bits & bitMask(kCoarseBit)) != 0;
    const std::size_t ring = st.landing.size();
    for (int g = 1; g <= sc.gateCount; ++g) {
        double rate = 0;
        if (g == selected && gateOpen) rate = coarse ? sc.gates[g].coarseKgS : sc.gates[g].fineKgS;
        auto& stuck = st.stuckRateKgS[static_cast<std::size_t>(g)];
        if (faults_.gateStuckOpen[s][g]) {
            stuck = std::max(stuck, rate);
            rate = stuck;
        } else {
            stuck = 0;
        }
        rate *= std::clamp(1 - faults_.gateShortfall[s][g], 0.0, 1.0);
        if (rate <= 0) continue;
        double out = rate * surge * kSubStepS;
        // A stocked bin gives what it holds and no more.
        if (sc.gates[g].binCapacityKg > 0) {
            double& stock = st.binKg[static_cast<std::size_t>(g)];
            out = std::min(out, stock);
            stock -= out;
        }
        const auto slot = static_cast<std::size_t>(steps_ + stepsFor(sc.gates[g].fallS)) % ring;
        st.landing[slot] += out;
        st.landingMakeup[slot] += makeupOf(s, g, out);
    }

    const auto now = static_cast<std::size_t>(steps_) % ring;
    st.hopperKg += st.landing[now];
    st.landing[now] = 0;
    st.hopper += st.landingMakeup[now];
    st.landingMakeup[now] = Makeup{};
}

void PlantModel::refillBins(int s) {
    const SimScaleConfig& sc = config_.scales[s];
    ScaleState& st = scales_[s];
    for (int g = 1; g <= sc.gateCount; ++g) {
        const SimGate& gate = sc.gates[g];
        if (gate.binCapacityKg <= 0) continue;
        const auto i = static_cast<std::size_t>(g);
        // The supply starts when the bin is down to half and runs until it is full.
        if (st.binKg[i] < kSimBinRefillShare * gate.binCapacityKg) st.refilling[i] = true;
        if (!st.refilling[i]) continue;
        st.binKg[i] = std::min(gate.binCapacityKg, st.binKg[i] + gate.refillKgS * kSubStepS);
        if (st.binKg[i] >= gate.binCapacityKg) st.refilling[i] = false;
    }
}

double PlantModel::binKg(int scale, int gate) const {
    if (!OneBased<ScaleState, kScaleRows>::contains(scale) || gate < 1 || gate > kBinsPerScale) return 0;
    return scales_[scale].binKg[static_cast<std::size_t>(gate)];
}

bool PlantModel::binLow(int scale, int gate) const {
    if (!OneBased<ScaleState, kScaleRows>::contains(scale) || gate < 1 || gate > kBinsPerScale) return false;
    const double capacity = config_.scales[scale].gates[gate].binCapacityKg;
    return capacity > 0 && binKg(scale, gate) < kSimBinLowShare * capacity;
}

bool PlantModel::mixerLoading() const {
    double falling = 0;
    for (double kg : chute_) falling += kg;
    return falling > kChuteEmptyKg;
}

bool PlantModel::feeding(int scale) const {
    if (!OneBased<ScaleState, kScaleRows>::contains(scale) || !config_.scales[scale].present) return false;
    const int bits = outputs_[static_cast<std::size_t>(outRowOfScale(scale))];
    return (bits & bitMask(kFeedGateBit)) != 0 && (bits & kGateSelectMask) != 0;
}

int PlantModel::openGate(int scale) const {
    return feeding(scale) ? outputs_[static_cast<std::size_t>(outRowOfScale(scale))] & kGateSelectMask : 0;
}

void PlantModel::dischargeScale(int s) {
    const SimScaleConfig& sc = config_.scales[s];
    ScaleState& st = scales_[s];
    const int bits = outputs_[static_cast<std::size_t>(outRowOfScale(s))];
    if ((bits & bitMask(kDischargeBit)) == 0) {
        st.discharging = false;
        return;
    }
    if (!st.discharging) {
        // Part of each load hangs on the hopper walls until it is shaken loose.
        st.discharging = true;
        st.clingKg = sc.clingShare * st.hopperKg;
    }
    const bool vibrator = (bits & bitMask(kBusyBit)) != 0;
    if (vibrator) st.clingKg = 0;
    const double loose = st.hopperKg - st.clingKg;
    if (loose <= kEmptyKg) return;
    // Full flow while the hopper is well filled; the last few percent trickle out,
    // faster with the vibrator running.
    const double tail = std::max(1e-6, sc.tailKg * (vibrator ? kVibratorTailShare : 1.0));
    const double rate = sc.dischargeKgS * std::min(1.0, loose / tail);
    const double out = std::min(loose, rate * kSubStepS);
    const Makeup leaving = st.hopper.scaled(shareOf(out, st.hopperKg));
    st.hopperKg -= out;
    st.hopper -= leaving;
    if (sc.aggregateGroup) {
        const std::size_t tail = (beltHead_ + belt_.size() - 1) % belt_.size();
        belt_[tail] += out;
        beltMakeup_[tail] += leaving;
    } else {
        const auto slot = static_cast<std::size_t>(steps_ + stepsFor(config_.chuteFallS)) % chute_.size();
        chute_[slot] += out;
        chuteMakeup_[slot] += leaving;
    }
}

void PlantModel::moveBelt() {
    if (faults_.beltStopped) return;
    // The cell at the head drops into the intermediate bin and becomes the new tail.
    intermediateBinKg_ += belt_[beltHead_];
    belt_[beltHead_] = 0;
    intermediateMakeup_ += beltMakeup_[beltHead_];
    beltMakeup_[beltHead_] = Makeup{};
    beltHead_ = (beltHead_ + 1) % belt_.size();
}

void PlantModel::loadMixer() {
    // The intermediate bin empties into the mixer only while loading is permitted and
    // the mixer turns: the plant's own interlock.
    if (output(Out::LoadingPermit) && !faults_.mixerStopped && intermediateBinKg_ > kEmptyKg) {
        const double out = std::min(intermediateBinKg_, config_.intermediateBinKgS * kSubStepS);
        const Makeup leaving = intermediateMakeup_.scaled(shareOf(out, intermediateBinKg_));
        intermediateBinKg_ -= out;
        intermediateMakeup_ -= leaving;
        const auto slot = static_cast<std::size_t>(steps_ + stepsFor(config_.chuteFallS)) % chute_.size();
        chute_[slot] += out;
        chuteMakeup_[slot] += leaving;
    }
    const auto now = static_cast<std::size_t>(steps_) % chute_.size();
    const double landed = chute_[now];
    chute_[now] = 0;
    const Makeup landedMakeup = chuteMakeup_[now];
    chuteMakeup_[now] = Makeup{};
    if (landed > 0) {
        mixerBatches_.landed(landed, landedMakeup);
        // What lands is dry, unmixed material: it dilutes how well mixed the batch is.
        mixedShare_ = mixerKg_ + landed > 0 ? mixedShare_ * mixerKg_ / (mixerKg_ + landed) : 1;
        mixerKg_ += landed;
        mixerInKg_ += landed;
        if (doorPosition_ > 0) mixerInDoorOpenKg_ += landed;
    }
}

void PlantModel::runMixer() {
    double target = 0;
    if (!faults_.mixerStopped) {
        mixedShare_ += (1 - mixedShare_) * std::min(1.0, kSubStepS / std::max(0.1, config_.mixingTimeConstantS));
        // A mixed batch draws less than a dry one, and the wetter the mix the less:
        // about 60 % of the dry current at slump 5, 45 % at 12, 25 % at 20.
        const double wetShare = std::clamp(0.75 - config_.mixSlumpCm / 40.0, 0.15, 0.9);
        const double perTonne = config_.mixerDryAPerTonne * (1 - mixedShare_ * (1 - wetShare));
        target = config_.mixerIdleA + perTonne * mixerKg_ / 1000.0;
    }
    mixerAmps_ += (target - mixerAmps_) * std::min(1.0, kSubStepS / kMotorLagS);

    if (doorPosition_ > 0 && mixerKg_ > 0) {
        const double out = std::min(mixerKg_, config_.mixerDischargeKgS * doorPosition_ * kSubStepS);
        mixerKg_ -= out;
        deliveredKg_ += out;
    }
}

void PlantModel::moveDoor() {
    if (faults_.doorStuck) return;
    const bool open = output(Out::DoorOpen);
    const bool close = output(Out::DoorClose);
    if (open == close) return;  // both or neither: the valve holds the door where it is
    const double travel = std::max(0.01, config_.doorTravelS * std::max(1.0, faults_.doorSlowFactor));
    const double move = kSubStepS / travel;
    const bool wasShut = doorPosition_ <= kDoorEnd;
    doorPosition_ = std::clamp(doorPosition_ + (open ? move : -move), 0.0, 1.0);
    if (wasShut && doorPosition_ > kDoorEnd) mixerBatches_.doorOpening();
}

void PlantModel::runTruck() {
    const bool call = output(Out::TruckCall);
    if (call && !truckCallSeen_) {
        // The truck that was loaded drives off and the next one is on its way.
        truckPresent_ = false;
        truckArrivalStep_ = steps_ + stepsFor(config_.truckArrivalS);
        bellStartStep_ = truckArrivalStep_ + stepsFor(config_.bellDelayS);
    }
    truckCallSeen_ = call;
    if (truckArrivalStep_ >= 0 && steps_ >= truckArrivalStep_) {
        truckPresent_ = true;
        truckArrivalStep_ = -1;
    }
    if (bellStartStep_ >= 0 && steps_ >= bellStartStep_) {
        if (!faults_.truckNeverRings) bellEndStep_ = steps_ + std::max(1, stepsFor(config_.bellPressS));
        bellStartStep_ = -1;
    }
}

}  // namespace kelmar
