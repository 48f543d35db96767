#include "control/alarms.h"

#include "control/discharge_display.h"
#include "control/plant_faults.h"
#include "orders/order_set.h"

namespace kelmar {

namespace {

bool isScale(int source) { return OneBased<ScaleRecord, kScaleRows>::contains(source); }

std::string scaleText(int scale) { return "SCale" + std::to_string(scale); }

// "Com3 열기 실패 (출하관리)": the port's number and what the plant uses it for
// (roles 1 printer, 2 shipping office, 3 ammeter unit).
std::string portFailureText(int port, int role) {
    const char* what = role == 1 ? "프린터" : role == 2 ? "출하관리" : role == 3 ? "전류계" : "";
    std::string text = "Com" + std::to_string(port) + " 열기 실패";
    if (*what != '\0') text += std::string(" (") + what + ")";
    return text;
}

// The entry's code says which database was set aside and rebuilt (control/plant_faults.h).
std::string repairedDatabaseText(int which) {
    switch (which) {
        case 1: return "생산 DB 손상 - 사본 보관 후 복구됨";
        case 2: return "DB 파일 손상 - 사본 보관 후 복구됨";
        default: return "설정 DB 손상 - 기본값으로 복구됨";
    }
}

// The entry's code names the background worker (platform/worker_guard.h's Worker).
std::string workerFailedText(int worker) {
    switch (worker) {
        case 1: return "내부 작업 오류 - 생산 Data 기록";
        case 2: return "내부 작업 오류 - 설정값 저장";
        case 3: return "내부 작업 오류 - 보고서 작성";
        case 4: return "내부 작업 오류 - 중앙 DB 전송";
        default: return "내부 작업 오류";
    }
}

}  // namespace

std::string alarmBinName(int bin) {
    if (bin <= 5) return "G" + std::to_string(bin);
    if (bin <= 10) return "S" + std::to_string(bin - 5);
    if (bin <= 15) return "C" + std::to_string(bin - 10);
    if (bin <= 20) return "W" + std::to_string(bin - 15);
    return "AD" + std::to_string(bin - 20);
}

std::string alarmMessage(const AlarmEntry& entry) {
    if (entry.isPlantAlarm()) {
        switch (entry.source) {
            case kAlarmBeltStopped: return "벨트콘베어 정지 됨";
            case kAlarmMixerStopped: return "Mixer가 STOP 됨";
            case kAlarmShippingBell: return "출하벨을 입력하세요";
            case kAlarmUnknownDesign: return "출하관리에서 등록되지 않은 배합코드 전송 됨";
            case kAlarmIoLink: return "I/O 통신 이상";
            case kAlarmRecordsNotStored: return "생산 Data 저장 실패";
            case kAlarmDatabaseRepaired: return repairedDatabaseText(entry.code);
            case kAlarmPortOpenFailed: return portFailureText(entry.bin, entry.code);
            case kAlarmPrinterFailed: return "프린터 출력 실패";
            case kAlarmAccessCodeDamaged: return "암호 손상 - 기본 암호 적용";
            case kAlarmWorkerFailed: return workerFailedText(entry.code);
            case kAlarmFleetMirror: return entry.code == 2 ? "중앙 DB 공장코드 중복" : "중앙 DB 전송 지연";
            case kAlarmMoistureProbe:
                return entry.code == kMoistureNotApplied ? "수분값 적용 불가 - " + alarmBinName(entry.bin) + " 입력값 사용"
                                                         : "수분계 이상 - " + alarmBinName(entry.bin);
            // An order that planning refused tells the operator why in its own words.
            default: return std::string(planningAlarmText(entry.source));
        }
    }
    const std::string scale = scaleText(entry.source);
    switch (entry.code) {
        case kAlarmManualMode: return scale + "번 수동상태";
        case kAlarmOverWeigh: return scale + "번의 " + alarmBinName(entry.bin) + " 과계량";
        case kAlarmUnderWeigh: return scale + "번의 " + alarmBinName(entry.bin) + " 미계량";
        case kAlarmForcedWeighing: return scale + "번의 " + alarmBinName(entry.bin) + " 계량중에 강제완료";
        case kAlarmForcedDischarge: return scale + "번 방출중에 강제완료";
        case kAlarmZeroRange:
        case kAlarmZeroCheck: return scale + "번 Zero 허용범위 초과";
        case kAlarmDischargeStalled: return scale + "번 방출 미완료";
        default: return {};
    }
}

Alarms::Alarms(Plant& plant, const ScanTime& time, IoImage& io, Acquisition& acquisition, MimicView& mimic,
               MainScreenView& mainScreen)
    : plant_(plant), time_(time), io_(io), acquisition_(acquisition), mimic_(mimic), mainScreen_(mainScreen) {}

void Alarms::setLabel(Command label, bool open) {
    mainScreen_.commands[label].foreColour = open ? kRed : kGrey;
}

bool Alarms::answerOpen(Command label) const { return mainScreen_.commands[label].foreColour == kRed; }

void Alarms::refreshDisplay() {
    const std::optional<AlarmEntry> first = alarmAt(plant_.AlarmQueue, 1);
    if (!first) {
        if (!mimic_.alarmMessage.text.empty()) mimic_.alarmMessage.text.clear();
        plant_.panel.lamp(Lamp::BuzzerOutput) = 0;
        io_.TenKeyLedOutPut(kPlantLampRow);
        return;
    }
    const int buzzer = first->buzzer ? 1 : 0;
    setLabel(Command::BuzzerReset, buzzer == 1);
    plant_.panel.lamp(Lamp::BuzzerSounding) = buzzer;
    plant_.panel.lamp(Lamp::AlarmPending) = 1;
    plant_.panel.lamp(Lamp::BuzzerOutput) = buzzer;

    setLabel(Command::AlarmGo, true);
    if (!first->isPlantAlarm() && isScale(first->source)) {
        switch (first->code) {
            case kAlarmForcedWeighing:
                setLabel(Command::AGoReset, true);
                mimic_.scales[first->source].feeding = false;
                break;
            case kAlarmForcedDischarge:
                setLabel(Command::AGoReset, true);
                mimic_.scales[first->source].discharging = false;
                break;
            case kAlarmZeroRange:
            case kAlarmDischargeStalled: setLabel(Command::AGoReset, true); break;
            default: break;
        }
    }
    io_.TenKeyLedOutPut(kPlantLampRow);
    const std::string text = alarmMessage(*first);
    if (mimic_.alarmMessage.text != text) mimic_.alarmMessage.text = text;
}

void Alarms::lampReset(bool answeredByOperator) {
    plant_.panel.lamp(Lamp::AlarmPending) = 0;
    plant_.panel.lamp(Lamp::BuzzerSounding) = 0;
    setLabel(Command::AlarmGo, false);
    setLabel(Command::BuzzerReset, false);
    if (answeredByOperator) setLabel(Command::AGoReset, false);
    io_.TenKeyLedOutPut(kPlantLampRow);
}

void Alarms::alarmGo() {
    const std::optional<AlarmEntry> first = alarmAt(plant_.AlarmQueue, 1);
    if (!first || !answerOpen(Command::AlarmGo) || plant_.panel.lamp(Lamp::AlarmPending) != 1) return;

    bool remove = false;
    if (first->isPlantAlarm()) {
        switch (first->source) {
            case kAlarmBeltStopped: remove = plant_.panel.input(In::BeltRunning) == 1; break;
            case kAlarmMixerStopped: remove = plant_.panel.input(In::MixerRunning) == 1; break;
            // While the truck is still awaited the mixer raises the bell alarm again
            // at the end of the queue, so answering it only lets the entries behind
            // it be seen; alone it stays.
            case kAlarmShippingBell: remove = !plant_.AwaitTruck || alarmCount(plant_.AlarmQueue) > 1; break;
            // The unknown design code and every other plant message only inform.
            default: remove = true; break;
        }
    } else if (isScale(first->source)) {
        switch (first->code) {
            case kAlarmManualMode:
            case kAlarmOverWeigh:
            case kAlarmUnderWeigh:
            case kAlarmZeroRange:
            case kAlarmZeroCheck: remove = true; break;
            case kAlarmForcedWeighing:
                remove = true;
                if (plant_.option(Option::ForcedCompletes) == 1) {
                    settleForcedWeighing(first->source);
                } else {
                    resumeForcedWeighing(first->source);
                }
                break;
            case kAlarmForcedDischarge:
                remove = true;
                if (plant_.option(Option::ForcedCompletes) == 1) {
                    completeForcedDischarge(first->source);
                } else {
                    resumeForcedDischarge(first->source);
                }
                break;
            case kAlarmDischargeStalled:
                // The scale discharges on and is watched for another while.
                remove = true;
                if (stalledDischarge(first->source)) plant_.scales[first->source].StepClock = time_.seconds;
                break;
            default: break;
        }
    }
    if (!remove) return;
    removeAlarmAt(plant_.AlarmQueue, 1);
    lampReset(true);
}

void Alarms::aGoReset() {
    const std::optional<AlarmEntry> first = alarmAt(plant_.AlarmQueue, 1);
    if (!first || !answerOpen(Command::AGoReset) || plant_.panel.lamp(Lamp::AlarmPending) != 1) return;
    if (first->isPlantAlarm() || !isScale(first->source)) return;
    const int scale = first->source;
    switch (first->code) {
        case kAlarmForcedWeighing:
            removeAlarmAt(plant_.AlarmQueue, 1);
            lampReset(true);
            settleForcedWeighing(scale);
            break;
        case kAlarmForcedDischarge:
            removeAlarmAt(plant_.AlarmQueue, 1);
            lampReset(true);
            completeForcedDischarge(scale);
            break;
        case kAlarmDischargeStalled:
            removeAlarmAt(plant_.AlarmQueue, 1);
            lampReset(true);
            endStalledDischarge(scale);
            break;
        case kAlarmZeroRange:
            removeAlarmAt(plant_.AlarmQueue, 1);
            lampReset(true);
            // The operator takes the zero although it is out of range; a scale in
            // automatic is not being zeroed and keeps its offset.
            if (!scaleInAutomatic(plant_, scale)) {
                ScaleRecord& record = plant_.scales[scale];
                record.ZeroOffset = static_cast<float>(record.ZeroOffset + plant_.Weights[scale]);
            }
            (void)acquisition_.storeZeroOffsets();
            break;
        default: break;
    }
}

void Alarms::bzReset() {
    if (plant_.panel.lamp(Lamp::BuzzerSounding) != 1) return;
    plant_.panel.lamp(Lamp::BuzzerSounding) = 0;
    setLabel(Command::BuzzerReset, false);
    io_.TenKeyLedOutPut(kPlantLampRow);
    // The first entry goes silent; the next refresh turns the buzzer output off.
    if (alarmCount(plant_.AlarmQueue) > 0) plant_.AlarmQueue[kAlarmEntryLength - 1] = '0';
}

bool Alarms::takeBackWeighAlarm(int scale, int bin, int code) {
    const int position = removeAlarm(plant_.AlarmQueue, scale, bin, code);
    if (position == 1) lampReset(false);
    return position != 0;
}

bool Alarms::removeBellAlarm() {
    const int position = removeAlarm(plant_.AlarmQueue, kAlarmShippingBell, kAlarmNoBin, 0);
    if (position == 0) return false;
    lampReset(true);
    return true;
}

// The answers to a forced completion act only on a scale that is still paused
// by it; a scale that has moved on since is left alone.

void Alarms::settleForcedWeighing(int scale) {
    ScaleRecord& record = plant_.scales[scale];
    if (record.step != Step::ForcedPause) return;
    record.StepClock = time_.seconds;
    record.step = Step::FinalCheck;
}

void Alarms::resumeForcedWeighing(int scale) {
    ScaleRecord& record = plant_.scales[scale];
    if (record.step != Step::ForcedPause) return;
    BitRow& row = plant_.outputImage[record.OutRow];
    for (int bit = 1; bit <= 7; ++bit) row[bit] = record.SavedOutputs[bit];
    row[kDischargeBit] = 0;
    record.step = record.SavedStep;
    io_.Io192OutPut(record.OutRow);
}

void Alarms::completeForcedDischarge(int scale) {
    ScaleRecord& record = plant_.scales[scale];
    if (record.step != Step::ForcedDischarge) return;
    record.ResumeAwaited = false;
    plant_.outputImage[record.OutRow].fill(0);
    record.step = Step::Done;
    io_.Io192OutPut(record.OutRow);
}

bool Alarms::stalledDischarge(int scale) const {
    const Step step = plant_.scales[scale].step;
    return step == Step::Discharging || step == Step::FirstDischarge;
}

// What is left on the scale stays there: the empty check closes the gate at the end of
// its time limit, the scale settles and is not zeroed (it is outside its
// zero range), and the next batch's zero check shows the weight that is left.
void Alarms::endStalledDischarge(int scale) {
    ScaleRecord& record = plant_.scales[scale];
    if (!stalledDischarge(scale)) return;
    record.step = Step::EmptyCheck;
    record.StepClock = time_.seconds;
}

void Alarms::resumeForcedDischarge(int scale) {
    ScaleRecord& record = plant_.scales[scale];
    if (record.step != Step::ForcedDischarge) return;
    // The mixer door may have opened over the truck while the scale was paused (the
    // pause is no discharge that holds it): cement or water let go now would fall
    // straight through. The answer stands and the discharge resumes once it is shut.
    if (!plant_.isGsScale(scale) && !mixerDoorShut(plant_)) {
        record.ResumeAwaited = true;
        return;
    }
    record.ResumeAwaited = false;
    BitRow& row = plant_.outputImage[record.OutRow];
    for (int bit = 1; bit <= 7; ++bit) row[bit] = 0;
    row[kDischargeBit] = 1;
    record.step = record.SavedStep;
    io_.Io192OutPut(record.OutRow);
}

}  // namespace kelmar
