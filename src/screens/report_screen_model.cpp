/*
 * Drives the report screen. open and select ask the report worker for a report of the chosen kind
 * and date, and poll collects the finished one into the view. A print or partial print asked for
 * before the report arrives is remembered and started by the poll that delivers it. The running
 * printout then advances one piece at a time from tick, paced by the print interval limit. Exports
 * write the shown report to a file and put the outcome in the view's message.
 */
#include "screens/report_screen_model.h"

#include <fstream>

#include "core/format.h"
#include "platform/diag_log.h"
#include "records/production_store.h"
#include "reports/report_csv.h"
#include "screens/numeric_entry.h"

namespace kelmar {

namespace {

constexpr int kMainScreen = 1;
// Left edge in twips used when option ScreensOnRight is 1.
constexpr int kSecondScreenLeft = 19200;

}  // namespace

ReportScreenModel::ReportScreenModel(Plant& plant, ReportWorker& worker, RangeDialog& range,
                                     std::function<bool()> printPortClosed)
    : plant_(plant), worker_(worker), range_(range), printPortClosed_(std::move(printPortClosed)) {}

void ReportScreenModel::open() {
    plant_.ScreenNo = kReportsScreen;
    plant_.FocusSlot = 0;
    view_.open = true;
    view_.leftTwips = plant_.option(Option::ScreensOnRight) == 1 ? kSecondScreenLeft : 0;
    view_.exportFolder = (std::filesystem::path(plant_.DataPath) / "Report").string();
    date_ = plant_.WorkDate;
    view_.dateText = dashedDate(date_);
    // Option 0 is requested at once, so the screen does not open on an old report.
    select(0);
}

void ReportScreenModel::close() {
    view_.open = false;
    // An open date dialog is dropped. The printout is left alone, so it goes on after the screen
    // closes.
    dateDialog_.cancel();
    plant_.ScreenNo = kMainScreen;
    plant_.FocusSlot = 0;
    if (onClose_) onClose_();
}

void ReportScreenModel::select(int option) {
    // Out-of-range options are ignored and keep the current report.
    if (option < 0 || option >= kReportKindCount) return;
    view_.option = option;
    view_.partialShown = option == static_cast<int>(ReportKind::Batches);
    request();
}

void ReportScreenModel::request() {
    view_.message.clear();
    // The shown table stays until the new one arrives, but is no longer the selected kind.
    view_.report.reset();
    view_.building = true;
    // building stays true until poll takes a finished report and the worker is no longer busy.
    worker_.request(plant_, static_cast<ReportKind>(view_.option), date_);
}

void ReportScreenModel::openDateDialog() {
    dateDialog_.open(date_, [this](const std::string& date) {
        date_ = date;
        view_.dateText = dashedDate(date_);
        request();
    });
}

void ReportScreenModel::poll() {
    std::optional<OpenedReport> done = worker_.takeFinished();
    if (!done) return;
    // The worker may still be busy with a later request, so building follows its state instead of
    // simply turning false.
    view_.building = worker_.busy();
    if (done->state == MonthFileState::Damaged) {
        // The store's repair copies the damaged file aside first, so nothing is lost.
        if (Status repaired = repairDatabase(done->monthPath, productionSchema()); !repaired)
            diag().write("reports", "repair of " + done->monthPath + " failed: " + repaired.error().message);
    }
    view_.message = done->report.message;
    view_.report = std::make_shared<const Report>(std::move(done->report));
    if (printWhenBuilt_) {
        printWhenBuilt_ = false;
        // pendingRange_ is handed over and cleared in one step; a plain print passes no range.
        startPrint(std::exchange(pendingRange_, std::nullopt));
    }
}

bool ReportScreenModel::print() {
    // Refused while a printout runs, while one waits for its report, or while the port is closed;
    // an empty callback counts as an open port.
    if (printout_ || printWhenBuilt_ || (printPortClosed_ && printPortClosed_())) return false;
    if (view_.report == nullptr) {
        // Printed as soon as the worker hands the report over.
        printWhenBuilt_ = true;
        return true;
    }
    startPrint(std::nullopt);
    return true;
}

bool ReportScreenModel::partialPrint() {
    // Only the batch list has a partial print.
    if (view_.option != static_cast<int>(ReportKind::Batches)) return false;
    if (printout_ || printWhenBuilt_ || (printPortClosed_ && printPortClosed_())) return false;
    range_.open([this](const std::string& answer) {
        const std::optional<PointRange> range = pointRangeOf(answer);
        // No range, a first point above the last or a 0: nothing is printed.
        if (!range) return;
        if (view_.report == nullptr) {
            printWhenBuilt_ = true;
            pendingRange_ = range;
            return;
        }
        startPrint(range);
    }, kPrintRangeCaption);
    return true;
}

void ReportScreenModel::startPrint(std::optional<PointRange> range) {
    if (view_.report == nullptr) return;
    printout_.emplace(*view_.report, range);
    view_.printing = true;
    // The report printouts start the count of their own pages; the first tick goes at once.
    printTick();
}

void ReportScreenModel::cancelPrint() {
    printout_.reset();
    // Also forgets a print that is waiting for its report, so a later poll does not start it.
    printWhenBuilt_ = false;
    pendingRange_.reset();
    view_.printing = false;
    view_.progress.clear();
}

void ReportScreenModel::printTick() {
    // Polled first, so a print waiting for its report can start on this tick.
    poll();
    if (!printout_) return;
    // A failed tick ends the printout just as completion does, after the last progress is shown.
    if (!printout_->tick(plant_) || printout_->done()) {
        showProgress();
        printout_.reset();
        view_.printing = false;
        return;
    }
    showProgress();
}

void ReportScreenModel::tick(double monotonicSeconds) {
    poll();
    if (!printout_) {
        // Cleared so the next printout again waits a full interval after its first piece.
        lastPrintS_.reset();
        return;
    }
    // The first piece went out when the print began.
    if (!lastPrintS_) {
        lastPrintS_ = monotonicSeconds;
        return;
    }
    // For example, with a 2000 ms interval and the last piece at 10.0 s, a tick at 11.5 s waits
    // and one at 12.0 s prints.
    if ((monotonicSeconds - *lastPrintS_) * 1000.0 < printIntervalMs()) return;
    lastPrintS_ = monotonicSeconds;
    printTick();
}

ReportScreenView ReportScreenModel::snapshot() const {
    ReportScreenView v = view_;
    // The dialogs keep their own views and are copied in only here, so view() alone does not show
    // their current state.
    v.dateDialog = dateDialog_.view();
    v.range = range_.view();
    return v;
}

void ReportScreenModel::showProgress() {
    if (printout_ && view_.report && view_.report->kind == ReportKind::Batches) {
        // For example, 37 of 120 lines gives "37/120"; other kinds show no progress.
        view_.progress = formatNumber(printout_->printed(), "0") + "/" + formatNumber(printout_->total(), "0");
    } else {
        view_.progress.clear();
    }
}

int ReportScreenModel::printIntervalMs() const {
    const double ms = static_cast<double>(plant_.limit(Limit::PrintIntervalS)) * 1000.0;
    // A limit of 0.5 s gives 500 ms; a limit under 1 ms, such as 0, falls back to 1000 ms.
    return ms >= 1 ? static_cast<int>(ms) : 1000;
}

Status ReportScreenModel::exportBytes(const std::filesystem::path& file, const std::string& bytes,
                                      const std::string& what) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    // Checked after close, so a failure while flushing also counts as a failed write.
    if (!out) {
        view_.message = what + " 저장 실패: " + file.string();
        return loggedError("reports", "cannot write " + file.string());
    }
    view_.message = what + " 저장: " + file.string();
    return {};
}

void ReportScreenModel::noteExport(const std::string& what, const std::string& file, bool written) {
    view_.message = what + (written ? " 저장: " : " 저장 실패: ") + file;
}

Status ReportScreenModel::exportCsv(const std::filesystem::path& file) {
    // No file is written while no report is shown, for example while one is still building.
    if (view_.report == nullptr) return makeError("no report shown");
    return exportBytes(file, reportCsv(*view_.report), "CSV");
}

FunctionKeyCaptions ReportScreenModel::functionKeys() const {
    if (!view_.open) return {};
    FunctionKeyCaptions captions;
    // F1..F7 pick the option captioned with the key; the key shows the caption without it.
    for (int n = 1; n <= 7; ++n) {
        std::string caption(reportCaption(static_cast<ReportKind>(n - 1)));
        // Everything from " (F" onward is cut, so a caption ending in " (F3)" shows on its key
        // without the mark.
        if (const auto mark = caption.find(" (F"); mark != std::string::npos) caption.erase(mark);
        captions[static_cast<std::size_t>(n - 1)] = caption;
    }
    // F8 closes the screen, as handleKeypad does.
    captions[7] = "닫기";
    return captions;
}

bool ReportScreenModel::handleKeypad(const PanelBits& panel) {
    if (!view_.open) return false;
    // Checked first, so shift with 0 prints before any function key is looked at.
    if (held(panel, keys::kShift) && readNumericKey(panel) == 0) return print();
    if (pressed(panel, keys::function(8))) {
        close();
        return true;
    }
    for (int n = 1; n <= 7; ++n) {
        if (pressed(panel, keys::function(n))) {
            // Fn selects option n − 1.
            select(n - 1);
            return true;
        }
    }
    return false;
}

}  // namespace kelmar
