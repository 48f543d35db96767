#pragma once
// The report screen ("프린트 Mode", screen 8): the report date, the eight report kinds,
// the table and chart of the selected one, printing on the print timer, the partial
// print of the batch list and the exports. The reports are built by the report worker;
// this model asks for them and collects them, so the screen never reads a month of
// production where the scan runs.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/plant.h"
#include "core/result.h"
#include "reports/report_printout.h"
#include "reports/report_worker.h"
#include "screens/dialogs/range_dialog.h"
#include "screens/dialogs/report_date_dialog.h"
#include "screens/key_map.h"

namespace kelmar {

inline constexpr const char* kReportScreenTitle = "프린트 Mode";
inline constexpr const char* kCancelPrintCaption = "출력취소";
inline constexpr const char* kPartialPrintCaption = "부분출력";

/// The report date dialog's view before it is first opened: closed, with its own caption.
inline WorkDateDialogView reportDateDialogView() {
    WorkDateDialogView v;
    v.caption = kReportDateCaption;
    return v;
}

struct ReportScreenView {
    bool open = false;
    int leftTwips = 0;        // 19200 on the second screen (option 90)
    std::string dateText;     // "yyyy-mm-dd", click to change
    int option = 0;           // the selected report kind
    bool building = false;    // the worker is building the selected report
    bool printing = false;
    std::string progress;     // "lines printed/total" while the batch list prints
    bool partialShown = false;  // "부분출력" with the batch list
    std::string message;      // an empty month, a damaged file, an export
    std::shared_ptr<const Report> report;  // the table and chart shown (immutable: cheap to publish)
    std::string exportFolder;  // where the screen's CSV and PDF exports go
    // The dialogs drawn over the screen: the report date and the partial print's range.
    WorkDateDialogView dateDialog = reportDateDialogView();
    RangeDialogView range;
};

class ReportScreenModel : public KeypadScreen {
public:
    /// Built once by the application. `printPortClosed` tells whether the print port's
    /// closed lamp is shown; `plantName` heads the exported PDF.
    ReportScreenModel(Plant& plant, ReportWorker& worker, RangeDialog& range, std::function<bool()> printPortClosed);

    /// The main screen's F5 and reports button: screen 8 in front, the report date the
    /// working date, the title option selected.
    void open();
    /// The end button and F8: back to the main screen. A running printout goes on.
    void close();
    /// Called once the screen has closed: the main screen clears its status caption.
    void setOnClose(std::function<void()> closed) { onClose_ = std::move(closed); }

    /// The option buttons (0..7): builds the report of that kind for the report date.
    void select(int option);
    /// The date label: opens " 출력작업일자변경"; a confirmed date rebuilds the report.
    void openDateDialog();
    ReportDateDialog& dateDialog() { return dateDialog_; }

    /// Called by the screen's refresh timer and by each print tick: takes a finished
    /// report from the worker. A damaged month file is handed to the store's repair,
    /// which keeps the damaged copy.
    void poll();

    /// The print button: refused while a printout runs or the print port is closed.
    bool print();
    /// "부분출력": asks for the point range, then prints that part of the batch list.
    bool partialPrint();
    /// "출력취소".
    void cancelPrint();
    /// One tick of the screen's print timer.
    void printTick();
    /// The plant thread's poll tick: collects a finished report, and prints the next
    /// piece once the print timer's interval has passed since the last.
    void tick(double monotonicSeconds);
    /// The print timer's interval: limit 15 seconds.
    int printIntervalMs() const;

    /// The exports of the table shown, written to `file`. PDF bytes come from the widgets.
    Status exportCsv(const std::filesystem::path& file);
    Status exportBytes(const std::filesystem::path& file, const std::string& bytes, const std::string& what);
    /// An export the window wrote itself (away from the plant thread): the message says how it went.
    void noteExport(const std::string& what, const std::string& file, bool written);

    /// The keypad on screen 8: shift with digit 0 prints, F8 closes, F1..F7 select the
    /// option captioned with that key.
    bool handleKeypad(const PanelBits& panel) override;
    FunctionKeyCaptions functionKeys() const override;

    const ReportScreenView& view() const { return view_; }
    /// The view with its dialogs, as the windows draw it.
    ReportScreenView snapshot() const;
    const Plant& plant() const { return plant_; }

private:
    std::function<void()> onClose_;
    void request();
    void startPrint(std::optional<PointRange> range);
    void showProgress();

    Plant& plant_;
    ReportWorker& worker_;
    RangeDialog& range_;
    std::function<bool()> printPortClosed_;
    ReportDateDialog dateDialog_;
    std::string date_;  // "yyyymmdd"
    std::optional<ReportPrintout> printout_;
    bool printWhenBuilt_ = false;
    std::optional<PointRange> pendingRange_;
    std::optional<double> lastPrintS_;  // when the print timer last ticked
    ReportScreenView view_;
};

}  // namespace kelmar
