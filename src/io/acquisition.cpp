#include "io/acquisition.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/alarm_queue.h"
#include "core/format.h"
#include "platform/packed_writer.h"

namespace kelmar {

namespace {

constexpr int kSlumpRawEntry = 17;
constexpr int kSlumpChannel = 1;
constexpr int kSlumpMonitorOffset = 30;
constexpr int kAutoZeroLampRow = 2;
constexpr int kAutoZeroLampBit = 6;

int decimalsOf(int pnt) { return pnt == 0 ? 0 : pnt == 1 ? 1 : 2; }

long long floorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Int of a value computed in floating point whose exact value is often a whole
// number (0.1 A per count times 290 counts): a product that lands a hair below
// the whole number must not lose a step.
long long intFloorComputed(double value) { return intFloor(value + 1e-9); }

// The ammeter unit reports whole counts; a channel whose source index is not a
// channel of the frame reads nothing rather than someone else's value.
double ammeterRaw(const Plant& plant, int source) {
    return OneBased<double, kAmmeterCount>::contains(source) ? plant.AmmeterRaw[source] : 0.0;
}

}  // namespace

// The rounding of the scale's weight pattern; a finite value goes without reading the
// pattern's text on every scan (both round to the same units, or fall back to the same
// digits).
double roundWeight(double value, int pnt) {
    return std::isfinite(value) ? roundDecimals(value, decimalsOf(pnt)) : roundWith(value, weightPattern(pnt));
}

// The text of a value, made again only when the value or its form changed.
const std::string& shownText(Acquisition::ShownValue& shown, double value, int kind) {
    if (!shown.made || shown.kind != kind || !(shown.value == value)) {
        shown.made = true;
        shown.kind = kind;
        shown.value = value;
        shown.text = kind < 0 ? formatGeneral(value) : formatNumber(value, weightPattern(kind));
    }
    return shown.text;
}

double grossWeight(const ScaleRecord& scale, int count) {
    const int p = decimalsOf(scale.Pnt);
    const long long d = p == 0 ? 1 : p == 1 ? 10 : 100;
    const double a = roundWeight((count - static_cast<double>(scale.ZeroG)) * scale.Span, scale.Pnt);
    // `a` is already a whole number of last-decimal units; work in those units so
    // 0.29 kg on a two-decimal scale stays 29 units instead of 28.999….
    // A division of 0 (or a nonsensical negative one) counts as 1, as the loaders make it.
    const long long enkg = scale.Enkg > 0 ? scale.Enkg : 1;
    const long long units = std::llround(a * static_cast<double>(d));
    return static_cast<double>(floorDiv(units, enkg) * enkg) / static_cast<double>(d);
}

double netWeight(const ScaleRecord& scale, int count) {
    return roundWeight(grossWeight(scale, count) - static_cast<double>(scale.ZeroOffset), scale.Pnt);
}

int barTopTwips(double graphWeight, double fullScaleKg, int heightTwips) {
    if (graphWeight >= fullScaleKg) return 0;
    if (graphWeight <= 0) return heightTwips;
    const long long steps = intFloor(graphWeight * (heightTwips / fullScaleKg) / kBarStepTwips);
    return heightTwips - static_cast<int>(steps) * kBarStepTwips;
}

double channelAmps(const AmmeterChannel& channel, double raw) {
    const double halfAmps = static_cast<double>(intFloorComputed((raw - channel.Zero) * channel.Factor * 10 / 5));
    const double amps = halfAmps * 5 / 10;
    return amps < 0 ? 0.0 : amps;
}

Acquisition::Acquisition(Plant& plant, CardAccess& card, IoImage& io, MimicView& mimic, SettingsWriter& settings)
    : plant_(plant), card_(card), io_(io), mimic_(mimic), settings_(settings) {}

void Acquisition::readCurrents() {
    if (!card_.enabled()) return;
    for (int c = 1; c <= kAmmeterCount; ++c) {
        AmmeterChannel& channel = plant_.ammeters[c];
        const double raw = ammeterRaw(plant_, channel.Source);
        const double amps = channelAmps(channel, raw);
        ShownAmps& shown = shownAmps_[c];
        if (!shown.made || amps != shown.amps) shown = ShownAmps{true, amps, formatNumber(amps, "0.0")};
        mimic_.currentLabels[c].text = shown.text;
        mimic_.dialAmps[c] = amps;
        const bool overload = amps >= channel.Limit;
        const bool hasOutput = channel.AlarmBit >= 1 && channel.AlarmBit <= 8;
        if (hasOutput) {
            plant_.outputImage[kOverloadRow][channel.AlarmBit] = overload ? 1 : 0;
            io_.Io192OutPut(kOverloadRow);
        }
        mimic_.overloadLamps[c] = overload;
        channel.Raw = static_cast<float>(raw);
        channel.Amps = static_cast<float>(amps);
    }
}

void Acquisition::readCounts() {
    if (!card_.enabled()) return;
    const int scales = std::min(plant_.ScaleCount, kScaleRows);
    for (int s = 1; s <= scales; ++s) {
        const int count = card_.readAdc(kAdcFirstOffset + 2 * s - 2);
        plant_.RawCount[s] = count;
        io_.noteAnalogue(kAdcFirstOffset + 2 * s - 2, count);
    }

    // The mixer current of channel 1 doubles as the slump meter.
    const AmmeterChannel& meter = plant_.ammeters[kSlumpChannel];
    const int raw = static_cast<int>(std::lround(ammeterRaw(plant_, meter.Source)));
    plant_.RawCount[kSlumpRawEntry] = raw;
    plant_.Slump = roundWith((raw - static_cast<double>(meter.Zero)) * meter.Factor, "0.0");
    mimic_.slump.text = shownText(shownSlump_, plant_.Slump, 1);
    // The I/O monitor shows the slump meter's raw value on the last two lines of the analogue grid.
    io_.noteAnalogue(kSlumpMonitorOffset, raw);
}

void Acquisition::convertWeights() {
    if (!card_.enabled()) return;
    const int scales = std::min(plant_.ScaleCount, kScaleRows);
    for (int s = 1; s <= scales; ++s) {
        const ScaleRecord& scale = plant_.scales[s];
        const int decimals = decimalsOf(scale.Pnt);
        const double weight = netWeight(scale, plant_.RawCount[s]);
        plant_.Weights[s] = weight;

        MimicScaleView& view = mimic_.scales[s];
        view.weight.text = shownText(shownWeight_[s], weight, decimals);
        view.barTopTwips = barTopTwips(weight * scale.GraphRatio, scale.FuSc);
        view.number.text = plant_.ShowGross ? shownText(shownNumber_[s], weight + scale.ZeroOffset, decimals)
                                            : shownText(shownNumber_[s], stepValue(scale.step), -1);
    }
}

void Acquisition::acquire() {
    readCurrents();
    readCounts();
    convertWeights();
}

bool Acquisition::anyScaleWorking() const {
    const int scales = std::min(plant_.ScaleCount, kScaleRows);
    for (int s = 1; s <= scales; ++s) {
        if (plant_.scales[s].step != Step::Idle) return true;
    }
    return false;
}

bool Acquisition::zero() {
    if (anyScaleWorking()) return false;
    const int scales = std::min(plant_.ScaleCount, kScaleRows);
    for (int s = 1; s <= scales; ++s) {
        if (scaleInAutomatic(plant_, s)) continue;
        ScaleRecord& scale = plant_.scales[s];
        const double weight = plant_.Weights[s];
        if (weight <= scale.ZeroRange) {
            scale.ZeroOffset = static_cast<float>(scale.ZeroOffset + weight);
        } else {
            raiseAlarm(plant_.AlarmQueue, AlarmEntry{s, kAlarmNoBin, kAlarmZeroRange, true});
        }
    }
    storeZeroOffsets();
    return true;
}

bool Acquisition::zeroReset() {
    if (anyScaleWorking()) return false;
    const int scales = std::min(plant_.ScaleCount, kScaleRows);
    for (int s = 1; s <= scales; ++s) {
        if (!scaleInAutomatic(plant_, s)) plant_.scales[s].ZeroOffset = 0;
    }
    storeZeroOffsets();
    return true;
}

bool Acquisition::autoZero(int scale) {
    if (!OneBased<ScaleRecord, kScaleRows>::contains(scale)) return false;
    if (plant_.panel.lamp(Lamp::AutoZero) != 1) return false;
    ScaleRecord& record = plant_.scales[scale];
    const double weight = plant_.Weights[scale];
    // Zero is taken from a scale that came back near zero, on either side. A weight far
    // below zero after a discharge is no zero but a load cell or cable that stopped
    // answering: taken in, its offset would show every later load that much heavier once
    // the cell answered again, and the next discharge would wait for a zero that never
    // comes.
    if (weight > record.ZeroRange || weight < -record.ZeroRange) return false;
    record.ZeroOffset = static_cast<float>(roundWith(weight + record.ZeroOffset, weightPattern(record.Pnt)));
    storeZeroOffsets();
    return true;
}

void Acquisition::storeZeroOffsets() {
    std::string text = packZeroOffsets(plant_);
    plant_.settings.text(SettingText::ZeroOffsets) = text;
    settings_.submit(kZeroOffsetsApp, kZeroOffsetsSection, kZeroOffsetsKey, std::move(text), "zero offsets");
}

}  // namespace kelmar
