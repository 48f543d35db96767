#include "app/application.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>

#include "app/application_parts.h"
#include "control/plant_faults.h"
#include "control/program_end.h"
#include "platform/diag_log.h"
#include "platform/notices.h"
#include "platform/fleet_outbox.h"
#include "records/batch_recorder.h"

namespace kelmar {

namespace {

// Which alarm tells the operator about a repaired file: the production months, the
// settings database and any other.
PlantFault repairFault(const std::string& file) {
    const std::string name = std::filesystem::path(file).filename().string();
    if (name.rfind("MzSvD", 0) == 0) return PlantFault::ProductionDbRepaired;
    if (name == "MzSLpM.Mdb") return PlantFault::SettingsDbRepaired;
    return PlantFault::DatabaseRepaired;
}

}  // namespace

Application::Application(AppEnvironment env)
    : env_(std::move(env)),
      settings_(env_.settingsFile.empty() ? SettingsStore::defaultPath() : env_.settingsFile),
      ports_(serialPorts_[0], serialPorts_[1], serialPorts_[2], linkStatus_,
             env_.devicePath ? env_.devicePath : std::function<std::string(int)>(defaultDevicePath)) {}

Application::~Application() = default;

void Application::takeTime() { time_ = ScanTime::at(env_.clock->now()); }

void Application::scanTick() {
    if (!parts_ || ended_) return;
    // One stamp for the whole scan: every pass times its steps from the same instant.
    takeTime();
    // One key typed on the PC keyboard per scan, as the panel gives one per scan.
    (void)pcKeys_.handOne(*this);
    parts_->mainScreen.accessCodeTick(env_.clock->monotonicSeconds());
    parts_->scan.scanTick();
    // The calibration screen's live values come from this scan's counts; its
    // printout sends a line whenever the print interval has passed.
    parts_->calibration.scanTick();
    ++scans_;
    // The settings sheets print on their timers, and the ammeter screen's live grid
    // follows the currents, on this thread whatever window is drawn.
    const double now = env_.clock->monotonicSeconds();
    parts_->dosing.printPoll(now);
    parts_->environment.printPoll(now);
    if (parts_->ammeters.isOpen()) parts_->ammeters.refreshLive();
    if (parts_->dosing.isOpen()) parts_->dosing.refreshSwitches();
}

void Application::linkTick() {
    if (!parts_ || ended_) return;
    takeTime();
    parts_->mimicModel.refreshClock();
    parts_->mimicModel.refreshMoistureProbes();
    // Neither link touches a port whose lamp is lit. One look at both lines first: most
    // ticks find them quiet.
    ports_.lookForInput({kShippingRole, kAmmeterRole});
    if (!ports_.lampLit(kShippingRole)) parts_->shipping.receiveTick();
    if (!ports_.lampLit(kAmmeterRole)) parts_->ammeter.receiveTick();
    ports_.forgetInputLook();
    ports_.flushAll();
}

void Application::pollTick() {
    if (!parts_ || ended_) return;
    takeTime();
    parts_->ammeter.pollTick();
    // A report the worker finished is taken up here, and its printout goes on one piece
    // per print interval.
    parts_->reports.tick(env_.clock->monotonicSeconds());
    // A port that failed is reopened with growing pauses; the shipping office, once its
    // line is back, is asked for its list again as at start.
    for (int role : ports_.watchLines(env_.clock->monotonicSeconds())) {
        if (role == kShippingRole) parts_->shipping.requestOrderList();
    }
    watchStores();
    watchPorts();
    diag().flushRepeats();
}

void Application::watchPorts() {
    // A port that cannot be opened, or that failed and waits to be opened again, and a
    // printer that refuses its text are each told once on the alarm line; the lamp of the
    // role and the diagnostic log say the rest.
    for (int role = 1; role <= kRoleCount; ++role) {
        const bool down = ports_.lampLit(role);
        if (down && !portAlarmed_[role]) raisePlantAlarm(plant_, mimic_, portOpenFailedEntry(ports_.portNumber(role), role));
        portAlarmed_[role] = down;
    }
    const bool printerFailing = ports_.writeFailing(kPrintRole);
    if (printerFailing && !printerAlarmed_) raisePlantFault(plant_, mimic_, PlantFault::PrinterFailed);
    printerAlarmed_ = printerFailing;
}

void Application::watchStores() {
    // A batch the disk refuses is kept and retried by the writer; the operator sees it at
    // once, and again for each further batch kept, until the disk takes them.
    if (recorder_->failing()) {
        const std::size_t kept = recorder_->unwritten();
        if (kept > storeAlarmAt_) {
            raisePlantFault(plant_, mimic_, PlantFault::StoreFailed);
            storeAlarmAt_ = kept;
        }
    } else {
        storeAlarmAt_ = 0;
    }
    // The fleet mirror's trouble is told once per episode; the diagnostic log has the rest.
    if (fleetMirror_) {
        const int code = fleetMirror_->alarmCode();
        if (code != 0 && code != fleetAlarmed_) raisePlantAlarm(plant_, mimic_, {kAlarmFleetMirror, kAlarmNoBin, code, true});
        fleetAlarmed_ = code;
    }
    for (const Notice& notice : takeNotices()) {
        switch (notice.kind) {
            case NoticeKind::DatabaseRepaired: raisePlantFault(plant_, mimic_, repairFault(notice.subject)); break;
            case NoticeKind::AccessCodeRestored: raisePlantFault(plant_, mimic_, PlantFault::AccessCodeRestored); break;
            case NoticeKind::WorkerFailed: raisePlantAlarm(plant_, mimic_, workerFailedEntry(notice.code)); break;
        }
    }
}

void Application::endOfWork() {
    if (ended_) return;
    ended_ = true;
    // The writer is given a moment to store what it holds; what it cannot is in the
    // write-ahead file for the next start (the end-of-work question named the rest).
    if (recorder_) {
        if (!recorder_->waitUntilWritten(std::chrono::seconds(5)))
            diag().write("end of work", std::to_string(recorder_->unwritten()) + " batch entries not written; " +
                                            std::to_string(recorder_->onlyInMemory()) + " of them only in memory");
        recorder_->stop();
    }
    // The zero offsets the last discharges handed to the settings writer reach the file
    // before the end; a refused one is in the diagnostic log and tried once more when the
    // writer ends.
    if (parts_ && !parts_->settingsWriter.waitUntilWritten(std::chrono::seconds(5)))
        diag().write("end of work", "per-user values not all written yet");
    // A failing step is in the diagnostic log; the others have run all the same.
    if (parts_) {
        takeTime();
        (void)programEnd(plant_, parts_->io, settings_, time_);
        // A card on the network sends the outputs switched off now, not at a next scan.
        parts_->access.endScan();
    }
}

IoImage& Application::io() { return parts_->io; }
IoMonitorModel& Application::ioMonitor() { return parts_->ioMonitor; }
SettingsWriter& Application::settingsWriter() { return parts_->settingsWriter; }
ShippingLink& Application::shippingLink() { return parts_->shipping; }
MimicModel& Application::mimicModel() { return parts_->mimicModel; }
PortSettingsModel& Application::portSettings() { return parts_->portSettings; }
PlantCommands& Application::commands() { return parts_->commands; }
MoistureProbes& Application::moistureProbes() { return parts_->probes; }
MainScreenModel& Application::mainScreenModel() { return parts_->mainScreen; }
KeypadDispatcher& Application::keypad() { return parts_->keypad; }
ConfirmDialog& Application::confirmDialog() { return parts_->confirm; }
DesignEditorModel& Application::designEditor() { return parts_->designs; }
OrderEntryModel& Application::orderEntry() { return parts_->orderEntry; }
WorkDateDialog& Application::workDateDialog() { return parts_->workDate; }
CodeDialog& Application::codeDialog() { return parts_->code; }
CalibrationModel& Application::calibration() { return parts_->calibration; }
RangeDialog& Application::rangeDialog() { return parts_->range; }
YesNoDialog& Application::yesNoDialog() { return parts_->yesNo; }
SpareLabelDialog& Application::spareLabelDialog() { return parts_->spareLabel; }
DosingScreen& Application::dosingScreen() { return parts_->dosing; }
AmmeterScreen& Application::ammeterScreen() { return parts_->ammeters; }
EnvironmentScreen& Application::environmentScreen() { return parts_->environment; }
ReportScreenModel& Application::reportScreen() { return parts_->reports; }

}  // namespace kelmar
