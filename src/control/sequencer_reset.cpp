// The sequencer reset: the operator's way out when the plant and the program
// disagree about where a batch stands (a gate emptied by hand, a batch thrown
// away). Every sequence returns to waiting, every scale output goes off and the
// mixer door is commanded closed, so nothing moves until a new start.
#include <algorithm>
#include <vector>

#include "control/plant_commands.h"
#include "core/composition.h"
#include "core/format.h"
#include "orders/order_set.h"

namespace kelmar {
namespace {

constexpr int kLastResetRecord = 5;  // Planned and Discharged: the batches a reset can catch in flight
constexpr int kLastFinishedCleared = 3;
constexpr int kLastValueBin = 30;
constexpr int kLastScaleRow = 12;  // rows 1..12 carry the outputs of scales 1..12
constexpr int kLastWrittenRow = 16;
constexpr const char* kZeroCount = "  0.0";

void clearValues(BatchRecord& record) {
    for (int b = 1; b <= kLastValueBin; ++b) {
        record.ActKg[b] = 0;
        record.SetKg[b] = 0;
    }
}

}  // namespace

void PlantCommands::sequencerReset() {
    plant_.GsPhase = 0;
    mimic_.batchNumber.text = "0";
    resetRecords();
    resetScales();
    resetDisplays();

    // The running-time stamp follows the mixer motor, not a sequence; dropping it
    // would lose the current run from the mixer's running time.
    const double mixStart = plant_.mixer.MixStart;
    plant_.mixer = MixerState{};
    plant_.mixer.MixStart = mixStart;
    plant_.FirstCwaStart = false;
    plant_.AwaitTruck = false;
    plant_.NextOrderPending = false;
    plant_.OperatorGo = false;
    plant_.LastBatch = false;
    plant_.AlarmQueue.clear();
    WeighingGroups& groups = sequencer_.groups();
    groups.gs.weighing = false;
    groups.cwa.weighing = false;

    resetOutputs();
}

void PlantCommands::resetRecords() {
    for (int n = 1; n <= kLastFinishedCleared; ++n) clearValues(plant_.finished[n]);
    for (int n = 1; n <= kLastResetRecord; ++n) {
        clearValues(plant_.discharged[n]);
        clearValues(plant_.planned[n]);
        plant_.planned[n].CwaGo = 0;
        plant_.discharged[n].GsGone = 0;
    }
}

void PlantCommands::resetScales() {
    const int last = std::clamp(plant_.ScaleCount, 0, kScaleRows);
    for (int s = 1; s <= kScaleRows; ++s) {
        ScaleRecord& scale = plant_.scales[s];
        scale.step = Step::Idle;
        scale.SavedStep = Step::Idle;
        scale.ResumeAwaited = false;
        scale.ModeAlarm = 0;
        scale.ZeroAlarm = 0;
        scale.DoneLatch = 0;
        scale.Activity = 0;
        if (s > last) continue;
        MimicScaleView& view = mimic_.scales[s];
        view.feeding = false;
        view.discharging = false;
        view.rate.text.clear();
        // No target is left: the set bar, the set value and the material label go
        // back to what an idle scale shows.
        scale.ShownSet = 0;
        view.gaugeValue = 0;
        view.gaugeSecondPointer = 0;
        view.setBarTopTwips = kBarHeightTwips;
        view.setValue.text = formatNumber(0, weightPattern(scale.Pnt));
        view.materialName.text = letterOf(materialKindOf(scale.SoJa));
    }
}

void PlantCommands::resetDisplays() {
    plant_.orders[1].Started.clear();
    showCommand(Command::WeighingStart, false);
    showCommand(Command::DischargeStart, false);
    mimic_.gsLine.text = kResetGroupLine;
    mimic_.cwaLine.text = kResetGroupLine;
    mimic_.mixerLine.text = kMixerEmptyText;
    mainScreen_.labels[kMainMixerLabel].text = kMixerEmptyText;
    plant_.panel.lamp(Lamp::WeighingStart) = 0;
    plant_.panel.lamp(Lamp::DischargeStart) = 0;

    clearBatchSummary(mimic_);
    GridView& times = mimic_.timeGrid;
    if (times.rows >= 3 && times.cols >= 3) {
        times.at(1, 2) = kZeroCount;
        times.at(2, 2) = kZeroCount;
    }

    plant_.panel.lamp(Lamp::AlarmPending) = 0;
    plant_.panel.lamp(Lamp::BuzzerSounding) = 0;
    showCommand(Command::AlarmGo, false);
    showCommand(Command::BuzzerReset, false);
    showCommand(Command::AGoReset, false);
    io_.TenKeyLedOutPut(kModeLampRow);
    io_.TenKeyLedOutPut(kPlantLampRow);

    // The material table keeps its heading column and the aggregate working row (row 3).
    GridView& table = mimic_.materialGrid;
    for (int row : {1, 2, 4}) {
        if (row >= table.rows) continue;
        for (int col = 1; col < table.cols; ++col) table.at(row, col).clear();
    }
}

void PlantCommands::resetOutputs() {
    for (int row = 1; row <= kLastScaleRow; ++row) plant_.outputImage[row].fill(0);
    // Scales 13..16 sit on rows 17..20; a plant that uses them gets them off too.
    std::vector<int> upperRows;
    const int last = std::clamp(plant_.ScaleCount, 0, kScaleRows);
    for (int s = 1; s <= last; ++s) {
        const int row = plant_.scales[s].OutRow;
        if (row > kLastWrittenRow && OneBased<BitRow, kOutputRows>::contains(row)) {
            plant_.outputImage[row].fill(0);
            upperRows.push_back(row);
        }
    }
    plant_.out(Out::TruckCall) = 0;
    plant_.out(Out::LoadingPermit) = 0;
    plant_.out(Out::DoorOpen) = 0;
    plant_.out(Out::DoorClose) = 1;
    for (int row = 1; row <= kLastWrittenRow; ++row) io_.Io192OutPut(row);
    for (int row : upperRows) io_.Io192OutPut(row);
}

}  // namespace kelmar
