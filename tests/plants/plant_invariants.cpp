/*
 * Checks a running simulated plant against its rules after every scan, and against what it stored
 * once the work is done. afterScan starts the step and standstill timers on its first call, then
 * checks the gates of each scale, the mixer door, and how long steps and the whole plant have
 * waited. Every fault goes through report, which keeps each distinct text once, up to 40 texts.
 * notePlanned records each order as it is planned; checkStored then compares the month database's
 * table S and the day's log against those records, and checkReports opens every report kind for
 * the work date.
 */
#include "plants/plant_invariants.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>

#include "core/composition.h"
#include "core/format.h"
#include "platform/database.h"
#include "records/batch_log.h"
#include "records/production_store.h"
#include "reports/report_build.h"
#include "reports/report_open.h"

namespace kelmar::cases {

namespace {

// Messages show a step by its numeric value, not by a name.
std::string stepText(Step step) { return formatGeneral(stepValue(step)); }

// kDischargeBit counts from 1, so bit 1 is mask 1 << 0.
bool discharging(const PlantModel& model, int s) {
    return (model.outputRow(outRowOfScale(s)) & (1 << (kDischargeBit - 1))) != 0;
}

}  // namespace

PlantInvariants::PlantInvariants(const Plant& plant, const MimicView& mimic, const PlantModel& model)
    : plant_(plant), mimic_(mimic), model_(model) {}

// Texts are compared whole, so a message that embeds a time differs from scan to scan. Past 40
// texts, new faults are dropped.
void PlantInvariants::report(const std::string& what) {
    // A fault that holds for many scans is told once per kind, with the first scan it held in.
    for (const std::string& v : violations_) {
        if (v == what) return;
    }
    if (violations_.size() < 40) violations_.push_back(what);
}

void PlantInvariants::afterScan(double nowS) {
    // Starting every timer at the first scan's time keeps time before the case began from counting
    // as a wait.
    if (first_) {
        for (int s = 1; s <= kScaleRows; ++s) {
            lastStep_[s] = plant_.scales[s].step;
            stepSince_[s] = nowS;
        }
        signatureSince_ = nowS;
        first_ = false;
    }
    // Clamping ScaleCount keeps a bad count from reading past the scale rows or running a negative
    // loop.
    const int scales = std::clamp(plant_.ScaleCount, 0, kScaleRows);
    for (int s = 1; s <= scales; ++s) checkGates(s, nowS);
    checkDoor(nowS);
    checkWaits(nowS);
}

void PlantInvariants::checkGates(int s, double nowS) {
    // While handOperation_ is set, gates are not checked at all.
    if (handOperation_) return;
    const Step step = plant_.scales[s].step;
    if (model_.feeding(s) && !isFeeding(step)) {
        report("scale " + std::to_string(s) + ": a feed gate is open in step " + stepText(step) + " (t " +
               formatNumber(nowS, "0.00") + ")");
    }
    // Only these three steps may open the discharge gate. A discharge in any other step, such as
    // Coarse, is a fault.
    const bool gateMayOpen = step == Step::FirstDischarge || step == Step::Discharging || step == Step::EmptyCheck;
    if (discharging(model_, s) && !gateMayOpen) {
        report("scale " + std::to_string(s) + ": the discharge gate is open in step " + stepText(step));
    }
}

void PlantInvariants::checkDoor(double nowS) {
    const int scales = std::clamp(plant_.ScaleCount, 0, kScaleRows);
    if (model_.doorPosition() > 0) {
        // Scales after the first GsScaleCount are the C.W.A scales, which pour straight into the
        // mixer.
        for (int s = plant_.GsScaleCount + 1; s <= scales; ++s) {
            if (discharging(model_, s)) {
                report("scale " + std::to_string(s) + " (C.W.A) pours into the mixer while its door is open, step " +
                       stepText(plant_.scales[s].step));
            }
        }
    }
    // Told once, at the first scan it happened in (later scans would only add kilograms).
    const double through = model_.mixerInDoorOpenKg();
    // Only the first rise from zero is told. For example, 0 to 2.5 kg is reported, but a later 2.5
    // to 4 kg is not. doorOpenKg_ follows the model on every scan.
    if (through > doorOpenKg_ + 1e-9 && doorOpenKg_ == 0) {
        report("material entered the mixer while its door was open (" + formatNumber(through, "0.000") + " kg, t " +
               formatNumber(nowS, "0.00") + ")");
    }
    doorOpenKg_ = through;
}

// Returns -1 for a step that has no limit of its own. For example, SettleFeed with AnTm 2 gets 3
// s.
double PlantInvariants::stepLimit(int s, Step step) const {
    const ScaleRecord& scale = plant_.scales[s];
    // A timed step ends on its timer; one scan and a little more is its slack.
    constexpr double kSlack = 1.0;
    switch (step) {
        case Step::SettleFeed:
        case Step::FinalCheck: return scale.AnTm + kSlack;
        case Step::ExtraSettle: return plant_.timer(Timer::ExtraSettleS) + kSlack;
        case Step::DischargeDelay: return scale.DTm + kSlack;
        case Step::DischargePause: return scale.D2Tm + kSlack;
        case Step::EmptyCheck: return 1.5 + kSlack;
        case Step::SettleDischarge: return scale.DAnTm + kSlack;
        // Feeding and emptying end on the weight: the material decides how long.
        case Step::Coarse:
        case Step::Fine:
        case Step::TopUp:
        case Step::FirstDischarge:
        case Step::Discharging: return standstillLimitS_;
        // Every other step waits for another part of the plant or for the operator;
        // the standstill check watches those.
        default: return -1;
    }
}

std::string PlantInvariants::signature() const {
    std::string sig;
    const int scales = std::clamp(plant_.ScaleCount, 0, kScaleRows);
    // Any change in a scale's step, the mixer cycles, the day serial, order 1's design or the
    // truck wait changes this text, and that counts as movement.
    for (int s = 1; s <= scales; ++s) sig += std::to_string(stepTenths(plant_.scales[s].step)) + ",";
    const MixerState& m = plant_.mixer;
    sig += "L" + std::to_string(m.LoadCycle) + "A" + std::to_string(m.AfterCycle) + "M" + std::to_string(m.MixerPhase);
    sig += "D" + formatNumber(plant_.DaySerial, "0") + "O" + formatNumber(plant_.orders[1].SN, "0");
    sig += "T" + std::to_string(plant_.AwaitTruck ? 1 : 0);
    return sig;
}

void PlantInvariants::checkWaits(double nowS) {
    const bool alarm = !plant_.AlarmQueue.empty();
    const int scales = std::clamp(plant_.ScaleCount, 0, kScaleRows);
    for (int s = 1; s <= scales; ++s) {
        const Step step = plant_.scales[s].step;
        // A step change or any pending alarm restarts the scale's timer and rearms its report. A
        // stay is therefore told once, and only while no alarm explains it.
        if (step != lastStep_[s] || alarm) {
            lastStep_[s] = step;
            stepSince_[s] = nowS;
            stepReported_[s] = false;
            continue;
        }
        const double limit = stepLimit(s, step);
        // A limit of -1 leaves the step to the whole-plant standstill check below.
        if (limit >= 0 && nowS - stepSince_[s] > limit && !stepReported_[s]) {
            stepReported_[s] = true;
            report("scale " + std::to_string(s) + " stayed in step " + stepText(step) + " for more than " +
                   formatNumber(limit, "0.0") + " s without an alarm");
        }
    }

    // The plant as a whole: while it has work (a scale busy, the mixer or its loading
    // running) something must move, or an alarm must say why not.
    bool busy = plant_.mixer.MixerPhase != 0 || plant_.mixer.LoadCycle != 0 || plant_.mixer.AfterCycle != 0;
    for (int s = 1; s <= scales; ++s) busy = busy || plant_.scales[s].step != Step::Idle;
    // A start the operator is asked for is no standstill.
    const bool operatorAsked = plant_.panel.lamp(Lamp::WeighingStart) == 1 || plant_.panel.lamp(Lamp::DischargeStart) == 1;
    const std::string sig = signature();
    // An idle plant, an alarm or a lamp asking the operator for a start all count as reasons to
    // wait. Nothing here clears standstillReported_, so a standstill is told at most once.
    if (sig != lastSignature_ || alarm || !busy || operatorAsked) {
        lastSignature_ = sig;
        signatureSince_ = nowS;
    } else if (nowS - signatureSince_ > standstillLimitS_ && !standstillReported_) {
        standstillReported_ = true;
        std::string steps;
        for (int s = 1; s <= scales; ++s) steps += " " + stepText(plant_.scales[s].step);
        report("the plant stood still for " + formatNumber(standstillLimitS_, "0") + " s without an alarm: steps" + steps +
               ", loading " + std::to_string(plant_.mixer.LoadCycle) + ", mixer " + std::to_string(plant_.mixer.MixerPhase));
    }

    // Every pending alarm is shown with its text once the display has run.
    if (alarm && trimmed(mimic_.alarmMessage.text).empty()) {
        // -1 means no unnamed alarm is being timed. The display gets 0.5 s to put the text up.
        if (alarmUnnamedSince_ < 0) alarmUnnamedSince_ = nowS;
        if (nowS - alarmUnnamedSince_ > 0.5) report("alarm " + plant_.AlarmQueue.substr(0, 7) + " is pending without a text");
    } else {
        alarmUnnamedSince_ = -1;
    }
}

// Reads order 1 and scale 1's BatchTotal, so it must run right after each order is planned.
// checkStored expects the orders in the same order as their rows. At most kPlannedRows set values
// are kept per order.
void PlantInvariants::notePlanned(const Plant& plant) {
    PlannedOrder order;
    order.design = plant.orders[1].SN;
    order.truck = plant.orders[1].CarNo;
    order.batches = plant.scales[1].BatchTotal;
    for (int n = 1; n <= order.batches && n <= kPlannedRows; ++n) order.setKg.push_back(plant.planned[n].SetKg);
    planned_.push_back(std::move(order));
}

// An estimate: each vector's capacity times its element size, plus 16 bytes for each allocated
// block.
std::size_t PlantInvariants::keptBytes() const {
    constexpr std::size_t kBlockOverhead = 16;
    std::size_t n = planned_.capacity() * sizeof(PlannedOrder) + kBlockOverhead;
    for (const PlannedOrder& o : planned_) {
        if (o.setKg.capacity() > 0) n += o.setKg.capacity() * sizeof(BinValues) + kBlockOverhead;
    }
    return n;
}

// `before` is the number of rows table S held before the case. This case's rows are expected to
// follow them in planned order.
void PlantInvariants::checkStored(std::size_t before) {
    const auto path = monthDatabasePath(plant_, plant_.WorkDate);
    if (!path) return report("no month database: " + path.error().message);
    auto db = Database::open(*path, productionSchema());
    if (!db) return report("month database unreadable: " + db.error().message);
    auto rows = db->rows("S");
    if (!rows) return report("table S unreadable: " + rows.error().message);

    std::size_t expected = 0;
    for (const PlannedOrder& o : planned_) expected += static_cast<std::size_t>(o.batches);
    if (rows->size() != before + expected) {
        report("stored " + std::to_string(rows->size() - before) + " batches, planned " + std::to_string(expected));
    }
    std::size_t r = before;
    for (std::size_t k = 0; k < planned_.size(); ++k) {
        const PlannedOrder& o = planned_[k];
        for (int n = 1; n <= o.batches && r < rows->size(); ++n, ++r) {
            const DbRow& row = (*rows)[r];
            const std::string where = "order " + std::to_string(k + 1) + " batch " + std::to_string(n) + ": ";
            // The day serial of row r is expected to be r + 1, so serials count every row of the
            // table from 1.
            if (row.real("TN") != static_cast<double>(r + 1)) report(where + "day serial " + formatNumber(row.real("TN"), "0"));
            // CCt is the batch number followed by the total, so batch 2 of 3 is "23". A row stored
            // for the wrong truck or batch skips the value comparison.
            if (row.real("CN") != o.truck || row.text("CCt") != std::to_string(n) + std::to_string(o.batches)) {
                report(where + "stored as truck " + formatNumber(row.real("CN"), "0") + " batch " + row.text("CCt"));
                continue;
            }
            // The planned values as the store's own writer packs them (a value wider than
            // its field keeps fewer decimals), against what the row holds.
            const std::string set = row.text("SVal");
            // Both sides go through the same packing, so a value cut to fewer decimals by its
            // field still compares equal.
            const std::string planned = packBinValues(plant_, o.setKg[static_cast<std::size_t>(n - 1)]);
            // Only bins that a material slot names are compared, and bins outside 1..30 are
            // skipped.
            for (int k2 = 1; k2 <= plant_.MaterialCount && k2 <= static_cast<int>(plant_.materialSlots.size()); ++k2) {
                const int b = plant_.material(k2).BinNo;
                if (b < 1 || b > 30) continue;
                const double stored = packedValue(set, b, 5);
                const double wanted = packedValue(planned, b, 5);
                if (std::fabs(stored - wanted) > 1e-6) {
                    report(where + binName(b) + " stored set " + formatGeneral(stored) + ", planned " + formatGeneral(wanted));
                }
            }
        }
    }

    // A missing log counts as zero lines. The count must match every row in the table, including
    // rows from before the case.
    const auto log = batchLogPath(plant_, plant_.WorkDate);
    std::size_t lines = 0;
    if (log) {
        std::ifstream in(*log, std::ios::binary);
        for (std::string line; std::getline(in, line);) ++lines;
    }
    if (lines != rows->size()) {
        report("the day's log holds " + std::to_string(lines) + " lines for " + std::to_string(rows->size()) + " stored batches");
    }
}

void PlantInvariants::checkReports() {
    // Each kind is tried alone, so one that throws still lets the others be checked.
    for (int k = 0; k < kReportKindCount; ++k) {
        const auto kind = static_cast<ReportKind>(k);
        try {
            const OpenedReport opened = openReport(plant_, kind, plant_.WorkDate);
            if (opened.state != MonthFileState::Read || !opened.report.message.empty()) {
                report("report " + std::string(reportKindName(kind)) + ": " + opened.report.message);
            }
        } catch (const std::exception& e) {
            report("report " + std::string(reportKindName(kind)) + " threw: " + e.what());
        }
    }
}

}  // namespace kelmar::cases
