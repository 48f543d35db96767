#include "control/end_of_batch.h"

#include <exception>
#include <string>

#include "calibration/slump_curves.h"
#include "control/discharge_display.h"
#include "control/plant_commands.h"
#include "control/output_sink.h"
#include "control/weighing_sequencer.h"
#include "core/format.h"
#include "orders/order_queue.h"
#include "orders/order_set.h"
#include "platform/diag_log.h"
#include "records/batch_entries.h"
#include "records/print_line.h"
#include "records/production_store.h"

namespace kelmar {

namespace {

// The batch records carry values for bins 1..35; the batch itself uses 1..30.
constexpr int kBatchBins = 30;
constexpr const char* kMixBatchLabel = "lblMixBatch";

Status logged(const std::string& message) {
    diag().write("end of batch", message);
    return makeError(message);
}

}  // namespace

EndOfBatch::EndOfBatch(Plant& plant, const ScanTime& time, IoImage& io, MimicView& mimic, MainScreenView& mainScreen)
    : plant_(plant), time_(time), io_(io), mimic_(mimic), mainScreen_(mainScreen) {}

void EndOfBatch::stepsOf(const char* what, const std::function<void()>& work) {
    // Each step of the end of a batch runs on its own: a fault in one (a table
    // index out of range in a print column, say) must not keep the batch from
    // being counted and its record from being cleared, or it would be stored twice.
    try {
        work();
    } catch (const std::exception& e) {
        diag().write("end of batch", std::string(what) + ": " + e.what());
    }
}

// --- The finished record ----------------------------------------------------

void EndOfBatch::assembleFinished(int batch, int batchTotal) {
    if (!isPlannedBatch(batch)) return;
    BatchRecord& discharged = plant_.discharged[batch];
    BatchRecord& finished = plant_.finished[1];
    const DateTime now = time_.now;
    const std::string time = formatDate(now, "hhmmss");

    finished.PrD = formatDate(now, "mm-dd");
    finished.TimeTexts[1] = plant_.planned[batch].TimeTexts[1];
    for (int i = 2; i <= 5; ++i) finished.TimeTexts[i] = time;
    finished.PTm = finished.TimeTexts[2];

    finished.SN = discharged.SN;
    finished.Tp = discharged.Tp;
    finished.Na = discharged.Na;
    finished.M3 = discharged.M3;
    finished.CN = discharged.CN;
    finished.MOS = discharged.MOS;
    finished.Moisture = discharged.Moisture;
    finished.LpG = discharged.LpG;
    finished.LpS = discharged.LpS;
    finished.MOS2 = discharged.MOS;
    finished.LpG2 = discharged.LpG;
    finished.LpS2 = discharged.LpS;
    finished.Site = discharged.Site;
    finished.OrderText2 = discharged.OrderText2;
    finished.LimitCopy = discharged.LimitCopy;
    finished.CCt = wholeText(batch) + wholeText(batchTotal);

    for (int b = 1; b <= kBatchBins; ++b) {
        finished.SetKg[b] = discharged.SetKg[b];
        finished.SetKgB[b] = discharged.SetKg[b];
        finished.ActKg[b] = discharged.ActKg[b];
        finished.AuxKg[b] = discharged.ActKg[b];
        discharged.SetKg[b] = 0;
        discharged.ActKg[b] = 0;
        discharged.AuxKg[b] = 0;
        discharged.SetKgB[b] = 0;
    }
    discharged.GsGone = 0;

    if (batch != batchTotal) {
        plant_.LastBatch = false;
        return;
    }
    // The order's last batch is weighed. The next order can be planned now unless
    // the G.S group is still discharging this one: planning would rewrite the
    // batch counters under its feet, so it waits for the group to come to rest.
    plant_.LastBatch = true;
    if (groupStepSum(plant_, gsScales(plant_), false) == 0) {
        takeUpNextOrder();
    } else {
        plant_.NextOrderPending = true;
    }
}

// --- The loaded batch ---------------------------------------------------------

void EndOfBatch::recordLoadedBatch() {
    BatchRecord& finished = plant_.finished[1];
    stepsOf("time of loading", [&] {
        plant_.FirstCwaStart = false;
        const std::string time = formatDate(time_.now, "hhmmss");
        for (int i = 3; i <= 5; ++i) finished.TimeTexts[i] = time;
        plant_.finished[5].TimeTexts = finished.TimeTexts;
        finished.PTm = finished.TimeTexts[3];
    });
    stepsOf("day counters", [&] {
        plant_.DaySerial += 1;
        plant_.BatchNo = static_cast<int>(roundWith(plant_.DaySerial, "0"));
        plant_.DayVolume += finished.M3;
        mimic_.dayVolume.text = formatNumber(plant_.DayVolume, "0.00");
        mimic_.dayBatches.text = formatNumber(plant_.DaySerial, "0");
    });
    stepsOf("store", [&] {
        // The row and the log line go to the batch writer as one entry; the scan never
        // waits for the disk. A batch the disk refuses stays with the writer, which
        // raises the store alarm and tries again.
        (void)hand(loadedBatchEntry(plant_, time_.now));
        plant_.StoredSerial = plant_.DaySerial;
    });
    stepsOf("order totals", [&] {
        BatchRecord& totals = plant_.finished[3];
        totals.M3 += finished.M3;
        for (int b = 1; b <= kBatchBins; ++b) {
            totals.ActKg[b] += finished.ActKg[b];
            totals.AuxKg[b] = totals.ActKg[b];
        }
    });
    stepsOf("batch in the mixer", [&] {
        BatchRecord& inMixer = plant_.finished[4];
        inMixer.SN = finished.SN;
        inMixer.Tp = finished.Na;
        inMixer.Na = finished.Na;
        inMixer.PTm = finished.PTm;
        inMixer.M3 = finished.M3;
        inMixer.CN = finished.CN;
        inMixer.CCt = finished.CCt;
    });
    stepsOf("slump curves", [&] {
        const int volumeClassOfBatch = volumeClass(finished.M3);
        mimic_.slumpClass.text = wholeText(volumeClassOfBatch);
        mimic_.slumpCode.text = "0000000000";
        mimic_.labels[kMixBatchLabel].text = finished.CCt.substr(0, 1);
        for (int curve = 1; curve <= 3; ++curve) {
            for (int second = 1; second <= kSlumpPoints; ++second) plant_.SlumpCurves[curve][second] = 0;
        }
        findSlumpCurves(plant_, volumeClassOfBatch);
    });
    stepsOf("print", [&] { printBatch(plant_, PrintSelector::FinishedBatch, plant_.LastBatch); });
    stepsOf("clear the record", [&] {
        for (int b = 1; b <= kBatchBins; ++b) {
            finished.ActKg[b] = 0;
            finished.SetKg[b] = 0;
            finished.AuxKg[b] = 0;
            finished.SetKgB[b] = 0;
        }
    });
    stepsOf("end of order", [&] {
        if (!plant_.LastBatch) {
            plant_.mixer.OrderDone = 0;
            return;
        }
        plant_.out(Out::LastBatchOfOrder) = 1;
        io_.Io192OutPut(kTruckRow);
        plant_.mixer.LastOrderBatch = plant_.mixer.LoadBatchNo;
        plant_.LastBatch = false;
        plant_.mixer.OrderDone = 1;
        // The truck total has been printed: the next order starts a new one.
        BatchRecord& totals = plant_.finished[3];
        for (int b = 1; b <= kBatchBins; ++b) {
            totals.ActKg[b] = 0;
            totals.AuxKg[b] = 0;
        }
        totals.M3 = 0;
    });
    stepsOf("slump label", [&] {
        const BatchRecord& inMixer = plant_.finished[4];
        mimic_.slumpDesign.text = formatNumber(inMixer.SN, "0000") + "[" + trimmed(inMixer.Na) + "]";
    });
}

// --- The next order -----------------------------------------------------------

void EndOfBatch::takeUpNextOrder() {
    stepsOf("finished order", [&] {
        const OrderEntry& head = plant_.orders[1];
        GridView& truck = mimic_.truckGrid;
        setGridCell(truck, 1, 0, formatNumber(head.SN, "0000"));
        setGridCell(truck, 1, 1, head.Na);
        setGridCell(truck, 1, 2, formatNumber(head.M3, "0.00"));
        setGridCell(truck, 1, 3, formatNumber(head.CarNo, "0000"));
        setGridCell(truck, 1, 4, "");
        setGridCell(truck, 1, 5, head.Site);
    });
    if (plant_.ShippingLinkOn) {
        // The office sends the next order with its next list.
        stepsOf("order end message", [&] {
            plant_.OutQueue.push_back(OutItem{OutKind::ShippingFrame, kOrderEndMessage});
            clearHeadOrder(plant_, mimic_);
            showIdle();
        });
    } else {
        stepsOf("next order", [&] {
            if (plant_.panel.lamp(Lamp::ContinuousWork) == 0) ShiftQueue(plant_, mimic_);
            if (plant_.orders[1].SN <= 0) {
                showIdle();
                return;
            }
            plant_.orders[1].Started.clear();
            plant_.panel.lamp(Lamp::Planning) = 1;
            clearBatchSummary(mimic_);
            io_.TenKeyLedOutPut(kPlantLampRow);
            PlanningContext planning{plant_, mimic_, time_, [this](int row) { io_.TenKeyLedOutPut(row); }};
            const PlanReport report = OrderSet(planning);
            // An order planning refused leaves the previous order's batches in the
            // tables; it must not be started under the new order's name.
            const bool ready = report.outcome == PlanOutcome::Planned;
            plant_.panel.lamp(Lamp::WeighingStart) = ready ? 1 : 0;
            mainScreen_.commands[Command::WeighingStart].foreColour = ready ? kRed : kGrey;
        });
        io_.TenKeyLedOutPut(kModeLampRow);
    }
    mimic_.gsLine.text = plant_.orders[1].SN > 0 ? "G.S 계량가능" : "G.S 계량대기";
    mimic_.batchNumber.text = "0";
}

void EndOfBatch::showIdle() {
    mainScreen_.commands[Command::WeighingStart].foreColour = kGrey;
    mimic_.gsLine.text = "G.S 계량대기";
    const ScaleRange cwa = cwaScales(plant_);
    if (cwa.count() > 0 && plant_.scales[cwa.first].step == Step::Idle) mimic_.cwaLine.text = "C.W.A 계량대기";
    plant_.panel.lamp(Lamp::WeighingStart) = 0;
    clearBatchSummary(mimic_);
    clearScaleTargets(plant_, mimic_);
    io_.TenKeyLedOutPut(kModeLampRow);
}

// --- The mixing seconds -------------------------------------------------------

Status EndOfBatch::recordMixingSeconds(double seconds) { return hand(mixingSecondsEntry(plant_, seconds)); }

Status EndOfBatch::hand(BatchEntry entry) {
    if (recorder_ != nullptr) {
        recorder_->submit(std::move(entry));
        return {};
    }
    // A working date that names no month database could never be stored.
    if (auto month = monthDatabasePath(plant_, entry.workDate); !month)
        return logged("batch " + formatNumber(entry.serial, "0") + " not stored: " + month.error().message);
    // Without a running writer the entry is written at once, the same way.
    BatchRecorder now(plant_.DataPath);
    now.submit(std::move(entry));
    if (now.writePending()) return {};
    return logged("batch entry not written; kept in the write-ahead file when it could be");
}

}  // namespace kelmar
