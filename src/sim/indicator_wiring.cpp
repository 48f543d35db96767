/*
 * Computes the indicator bytes the simulated plant presents at offsets 72..79 and writes the
 * matching lamp label file. Inputs 1..32 are read one by one from the model's faults, door, bins,
 * truck and the scales' output rows. From input 33 on, each present scale's gates take consecutive
 * bits for their bins' low levels. simIndicatorLabelText walks the same numbering from a Plant
 * record so each label lands on the input the model drives.
 */
#include "sim/indicator_wiring.h"

#include <algorithm>

#include "core/composition.h"
#include "core/format.h"
#include "sim/plant_model.h"

namespace kelmar {
namespace {

constexpr int kFirstIndicatorOffset = 72;
constexpr int kIndicatorBits = 64;
// Feed, discharge and vibrator inputs exist only for scales 1..8, one block of eight inputs each.
constexpr int kWiredScales = 8;
constexpr int kDischargeGateBit = 8;
constexpr int kVibratorBit = 4;

// Tests a one-based bit of the scale's output row: bit 8 is the row shifted right by 7.
bool scaleOutput(const PlantModel& model, int scale, int bit) {
    return ((model.outputRow(outRowOfScale(scale)) >> (bit - 1)) & 1) != 0;
}

// Indicator input n (1..32: motors, door, bins, feeds, discharges, vibrators) as the plant drives it now.
bool indicatorInput(const PlantModel& model, int n) {
    const SimPlantConfig& config = model.config();
    switch (n) {
        case kSimMixerMotorBit: return !model.faults().mixerStopped;
        case kSimBeltMotorBit: return !model.faults().beltStopped;
        // The door counts as open or shut only at its ends, within 1e-9; halfway both inputs read
        // false.
        case kSimDoorOpenBit: return model.doorPosition() >= 1 - 1e-9;
        case kSimDoorClosedBit: return model.doorPosition() <= 1e-9;
        case kSimIntermediateBinLoadedBit: return model.intermediateBinKg() > config.emptyThresholdKg;
        case kSimTruckPresentBit: return model.truckPresent();
        case kSimShippingBellBit: return model.bellPressed();
        case kSimMixerLoadingBit: return model.mixerLoading();
        default: break;
    }
    // Subtracting simFeedingBit(0) turns input 9..16 back into scale 1..8.
    if (n >= simFeedingBit(1) && n <= simFeedingBit(kWiredScales)) return model.feeding(n - simFeedingBit(0));
    if (n >= simDischargeBit(1) && n <= simDischargeBit(kWiredScales)) {
        return scaleOutput(model, n - simDischargeBit(0), kDischargeGateBit);
    }
    if (n >= simVibratorBit(1) && n <= simVibratorBit(kWiredScales)) {
        // The row's bit 4 means "weighing busy" while the scale weighs; the
        // vibrator runs only with the discharge gate open.
        const int scale = n - simVibratorBit(0);
        return scaleOutput(model, scale, kDischargeGateBit) && scaleOutput(model, scale, kVibratorBit);
    }
    return false;
}

// The low-level switches of the bits first..first+7, one per bin in the order of the
// scales and their gates, from kSimFirstBinLowBit on: one walk over the bins per byte.
int binLowByte(const PlantModel& model, int first) {
    const SimPlantConfig& config = model.config();
    const int last = std::min(first + 7, kIndicatorBits);
    int byte = 0;
    int bit = kSimFirstBinLowBit;
    // Absent scales take no bits, so the numbering depends on which scales are present: with scale
    // 1 of 3 gates and scale 2 of 2 gates, inputs 33..35 are scale 1 and 36..37 scale 2.
    for (int s = 1; s <= kScaleRows && bit <= last; ++s) {
        const SimScaleConfig& scale = config.scales[s];
        if (!scale.present) continue;
        for (int g = 1; g <= scale.gateCount && bit <= last; ++g, ++bit) {
            // Bits below first still advance the walk but set nothing, so offset 77 (first 41)
            // skips the bins already reported at offset 76.
            if (bit >= first && model.binLow(s, g)) byte |= 1 << (bit - first);
        }
    }
    return byte;
}

const char* kindNoun(MaterialKind kind) {
    switch (kind) {
        case MaterialKind::Gravel: return "자갈";
        case MaterialKind::Sand: return "모래";
        case MaterialKind::Cement: return "시멘트";
        case MaterialKind::Water: return "물";
        case MaterialKind::Admixture: return "혼화제";
    }
    return "";
}

const char* feeder(MaterialKind kind) {
    switch (kind) {
        case MaterialKind::Gravel:
        case MaterialKind::Sand: return "게이트 열림";
        case MaterialKind::Cement: return "스크류 운전";
        case MaterialKind::Water: return "밸브 열림";
        case MaterialKind::Admixture: return "펌프 운전";
    }
    return "";
}

const char* store(MaterialKind kind) {
    switch (kind) {
        case MaterialKind::Gravel:
        case MaterialKind::Sand: return "빈";
        case MaterialKind::Cement: return "사일로";
        case MaterialKind::Water:
        case MaterialKind::Admixture: return "탱크";
    }
    return "";
}

}  // namespace

int simIndicatorByte(const PlantModel& model, int offset) {
    if (offset < kFirstIndicatorOffset || offset >= kFirstIndicatorOffset + kIndicatorBits / 8) return 0;
    // E.g. offset 74 gives first input 17, the discharge gates of scales 1..8.
    const int first = (offset - kFirstIndicatorOffset) * 8 + 1;
    static_assert((kSimFirstBinLowBit - 1) % 8 == 0, "the low levels start a byte of their own");
    // Offsets 76..79 are the low levels; the earlier ones put input first+k in bit k.
    if (first >= kSimFirstBinLowBit) return binLowByte(model, first);
    int byte = 0;
    for (int k = 0; k < 8; ++k) {
        if (indicatorInput(model, first + k)) byte |= 1 << k;
    }
    return byte;
}

std::string simIndicatorLabelText(const Plant& plant) {
    std::string text =
        "# 표시등 이름: 한 줄에 하나, \"번호 이름\" (번호 0..65). '#'으로 시작하는 줄은 설명입니다.\n";
    const auto line = [&text](int lamp, const std::string& name) {
        text += formatNumber(lamp, "0") + " " + name + "\n";
    };
    // Lamps 0 and 65 lie outside inputs 1..64 and repeat the labels of inputs 1 and 2.
    line(0, "믹서 모터 운전");
    line(kSimMixerMotorBit, "믹서 모터 운전");
    line(kSimBeltMotorBit, "벨트 컨베이어 운전");
    line(kSimDoorOpenBit, "믹서 도어 열림");
    line(kSimDoorClosedBit, "믹서 도어 닫힘");
    line(kSimIntermediateBinLoadedBit, "중간빈 재료 있음");
    line(kSimTruckPresentBit, "트럭 대기");
    line(kSimShippingBellBit, "출하벨");
    line(kSimMixerLoadingBit, "믹서 투입중");
    // At most eight scales get feed, discharge and vibrator labels, as with kWiredScales.
    const int scales = std::clamp(plant.ScaleCount, 0, kWiredScales);
    for (int s = 1; s <= scales; ++s) {
        const MaterialKind kind = materialKindOf(plant.scales[s].SoJa);
        line(simFeedingBit(s), formatNumber(s, "0") + "번 " + kindNoun(kind) + " " + feeder(kind));
    }
    for (int s = 1; s <= scales; ++s) line(simDischargeBit(s), formatNumber(s, "0") + "번 계량조 배출문 열림");
    for (int s = 1; s <= scales; ++s) line(simVibratorBit(s), formatNumber(s, "0") + "번 계량조 진동기");
    int bit = kSimFirstBinLowBit;
    // These labels follow the Plant record's ScaleCount and BinCount, whereas binLowByte follows
    // the model's present scales and gateCount, so the names match the lamps only where these
    // agree.
    for (int s = 1; s <= std::clamp(plant.ScaleCount, 0, kScaleRows) && bit <= kIndicatorBits; ++s) {
        const ScaleRecord& scale = plant.scales[s];
        const MaterialKind kind = materialKindOf(scale.SoJa);
        for (int g = 1; g <= scale.BinCount && bit <= kIndicatorBits; ++g, ++bit) {
            // The list holds the bin's number within its kind's block.
            line(bit, binName(firstBinOf(kind) + scale.BinList[g] - 1) + " " + store(kind) + " 저레벨");
        }
    }
    line(65, "벨트 컨베이어 운전");
    return text;
}

}  // namespace kelmar
