/*
 * Shows the report screen as a full-screen twip canvas. The constructor lays out the title, the
 * date button, one option button per report kind, the table and the chart, the message and
 * progress lines, the action buttons and the date dialog, and wires each click to an action.
 * refresh() redraws them all from the view held by reference. The table and chart are rebuilt only
 * when the view's report pointer changes. The CSV and PDF exports write that same shown report to
 * a file named from its kind and date in the view's export folder.
 */
#include "ui/report_window.h"

#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>

#include <filesystem>
#include <fstream>

#include "reports/report_csv.h"
#include "ui/dialogs/work_date_dialog_widget.h"
#include "ui/report_chart.h"
#include "ui/report_pdf.h"

namespace kelmar::ui {

namespace {

constexpr int kWidth = kScreenWidthTwips;
constexpr int kHeight = kScreenHeightTwips;
const Colour kBack = rgb(0xD8, 0xDC, 0xE4);
const Colour kButton = rgb(0xC8, 0xCC, 0xD4);

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

ReportWindow::ReportWindow(const ReportScreenView& view, ReportWindowActions actions, std::string plantName,
                           QWidget* parent)
    : TwipCanvas(kWidth, kHeight, parent),
      view_(view),
      actions_(std::move(actions)),
      plantName_(std::move(plantName)) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xD8, 0xDC, 0xE4));
    setPalette(p);
    setFocusPolicy(Qt::StrongFocus);

    auto* title = new LabelWidget(this);
    title->setFontSpec("굴림", 18, true);
    title->showView(LabelView{kReportScreenTitle, rgb(0x20, 0x40, 0x80), kBack, true});
    place(title, {240, 120, 4200, 700});
    date_ = button({4800, 150, 3000, 640}, "", [this] { actions_.openDate(); });
    date_->setFontSpec("굴림", 14, true);

    // Option buttons are 2250 twips wide and start 2340 apart, so kind 2 starts at 240 + 4680 =
    // 4920.
    for (int k = 0; k < kReportKindCount; ++k) {
        options_.push_back(button({240 + k * 2340, 1000, 2250, 560}, std::string(reportCaption(static_cast<ReportKind>(k))),
                                  [this, k] { actions_.select(k); }));
    }

    table_ = new QTableWidget(this);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->verticalHeader()->setVisible(false);
    table_->setFont(QFont(QStringLiteral("NanumGothicCoding"), 9));
    table_->horizontalHeader()->setFont(QFont(QStringLiteral("NanumGothic"), 9, QFont::Bold));
    place(table_, {240, 1800, 12300, 12750});

    chart_ = new QChartView(this);
    chart_->setRenderHint(QPainter::Antialiasing);
    place(chart_, {12720, 1800, 6240, 6600});

    message_ = new LabelWidget(this);
    message_->setFontSpec("굴림", 11, false);
    message_->setWordWrap(true);  // the export note names a whole path: on as many lines as it takes
    place(message_, {12720, 8600, 6240, 1300});
    progress_ = new LabelWidget(this);
    progress_->setFontSpec("굴림", 12, true);
    place(progress_, {12720, 10000, 6240, 560});

    button({12720, 10800, 3000, 700}, "출력", [this] { actions_.print(); });
    button({15960, 10800, 3000, 700}, kCancelPrintCaption, [this] { actions_.cancelPrint(); });
    partial_ = button({12720, 11700, 3000, 700}, kPartialPrintCaption, [this] { actions_.partialPrint(); });
    button({12720, 12600, 3000, 700}, "CSV 저장 (F9)", [this] { exportCsv(); });
    button({15960, 12600, 3000, 700}, "PDF 저장 (F10)", [this] { exportPdf(); });
    button({15960, 14200, 3000, 700}, "종료 (F8)", [this] { actions_.close(); });

    range_ = new LabelWidget(this);
    range_->setFontSpec("굴림", 12, true);
    range_->setFrame(true);
    place(range_, {240, 14700, 12300, 600});  // under the table, inside the window

    // The date dialog draws the view's dateDialog part and uses the window's step, confirm and
    // cancel actions; it is redrawn at the end of every refresh().
    dateDialog_ = new WorkDateDialogWidget(
        view_.dateDialog, WorkDateDialogActions{actions_.stepDate, actions_.confirmDate, actions_.cancelDate}, this);
    place(dateDialog_, {6000, 4200, 7200, 3600});
    // Stays hidden until a refresh() finds the view open.
    hide();
}

ReportWindow::~ReportWindow() = default;

// Every button is a framed label whose click runs the stored action; callers keep the label only
// to redraw it later.
LabelWidget* ReportWindow::button(RectTwips rect, const std::string& text, std::function<void()> action) {
    auto* b = new LabelWidget(this);
    b->setFontSpec("굴림", 11, true);
    b->setFrame(true);
    b->setCursor(Qt::PointingHandCursor);
    b->showView(LabelView{text, kBlack, kButton, true});
    place(b, rect);
    connect(b, &LabelWidget::clicked, this, [action = std::move(action)] { action(); });
    return b;
}

void ReportWindow::refresh() {
    const ReportScreenView& v = view_;
    // Raising and focusing happen only on the change from closed to open, which lets keys reach
    // keyPressEvent.
    if (isVisible() != v.open) {
        setVisible(v.open);
        if (v.open) {
            raise();
            setFocus();
        }
    }
    if (!v.open) return;
    date_->showView(LabelView{v.dateText, kBlack, kWhite, true});
    for (int k = 0; k < kReportKindCount; ++k) {
        const bool selected = k == v.option;
        options_[static_cast<std::size_t>(k)]->showView(
            LabelView{std::string(reportCaption(static_cast<ReportKind>(k))), selected ? kWhite : kBlack,
                      selected ? kRed : kButton, true});
    }
    partial_->setVisible(v.partialShown);
    // While a report is being built, the message line shows the building note instead of the
    // view's message.
    message_->showView(LabelView{v.building ? "작성중..." : v.message, kRed, kBack, true});
    progress_->showView(LabelView{v.progress, kBlue, kBack, true});
    // The partial print's range as it is typed (keyboard or keypad: digits, Enter, F1 OK, F2 cancel).
    range_->setVisible(v.range.open);
    if (v.range.open) {
        range_->showView(LabelView{v.range.caption + "   " + v.range.fromText + " - " + v.range.toText, kBlack,
                                   rgb(0xFF, 0xFF, 0xE0), true});
    }
    // Compares pointers, not contents: a new report object is redrawn even if it is equal to the
    // old one, and the same object is not redrawn.
    if (v.report != shown_) showReport();
    dateDialog_->refresh();
}

// Keeps the report it shows, so the exports write what is on screen. With no report the table is
// emptied and the chart is left as it was.
void ReportWindow::showReport() {
    shown_ = view_.report;
    table_->clear();
    if (!shown_) {
        table_->setRowCount(0);
        table_->setColumnCount(0);
        return;
    }
    const Report& r = *shown_;
    table_->setColumnCount(static_cast<int>(r.columns.size()));
    QStringList headers;
    for (const std::string& c : r.columns) headers << qs(c);
    table_->setHorizontalHeaderLabels(headers);
    table_->setRowCount(static_cast<int>(r.rows.size()));
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        const ReportRow& row = r.rows[i];
        // Cells beyond the column count are dropped, and short rows leave the rest of the line
        // empty.
        for (std::size_t c = 0; c < row.cells.size() && c < r.columns.size(); ++c) {
            auto* item = new QTableWidgetItem(qs(row.cells[c]).trimmed());
            item->setTextAlignment((c < r.numeric.size() && r.numeric[c] ? Qt::AlignRight : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
            if (row.total) item->setBackground(QColor(0xFF, 0xF4, 0xC0));
            if (row.handEntered) item->setForeground(QColor(0xB0, 0x30, 0x00));
            table_->setItem(static_cast<int>(i), static_cast<int>(c), item);
        }
    }
    table_->resizeColumnsToContents();
    table_->resizeRowsToContents();

    // setChart gives up the previous chart without deleting it, so it is deleted here once the
    // view holds the new one.
    QChart* old = chart_->chart();
    chart_->setChart(makeReportChart(r.chart, isMonthReport(r.kind), true));
    delete old;
    // A report with no bars still gets an empty chart, but the view is hidden.
    chart_->setVisible(!r.chart.empty());
}

// Builds folder/name-date plus the extension. With no report shown the name is "report" and the
// date is empty, giving "report-.csv", and an empty kind name becomes "title". The folder is
// created first; if that fails, the error is ignored and the write that follows reports the
// failure.
std::string ReportWindow::exportPath(const char* extension) const {
    const Report* r = shown_.get();
    const std::string name = r ? std::string(reportKindName(r->kind)) : std::string("report");
    const std::string date = r ? r->date : std::string();
    std::error_code ec;
    std::filesystem::create_directories(view_.exportFolder, ec);
    return (std::filesystem::path(view_.exportFolder) / ((name.empty() ? std::string("title") : name) + "-" + date + extension))
        .string();
}

// Truncates the file and writes in binary. The exported action learns whether the stream was still
// good after close, that is, whether opening, writing and closing all succeeded.
void ReportWindow::write(const std::string& what, const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (actions_.exported) actions_.exported(what, file, static_cast<bool>(out));
}

void ReportWindow::exportCsv() {
    // Does nothing when no report is shown or there is no export folder.
    if (shown_ && !view_.exportFolder.empty()) write("CSV", exportPath(".csv"), reportCsv(*shown_));
}

void ReportWindow::exportPdf() {
    if (!shown_ || view_.exportFolder.empty()) return;
    // A PDF that fails to render writes no file and does not call the exported action.
    if (auto bytes = renderReportPdf(*shown_, plantName_)) write("PDF", exportPath(".pdf"), *bytes);
}

// Auto-repeated keys are dropped, so a held key acts once. F9 and F10 export here; any other key
// goes to the key action if one is set, and otherwise to the canvas.
void ReportWindow::keyPressEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) return;
    const int key = event->key();
    if (key == Qt::Key_F9) {
        exportCsv();
    } else if (key == Qt::Key_F10) {
        exportPdf();
    } else if (actions_.key) {
        actions_.key(key);
    } else {
        TwipCanvas::keyPressEvent(event);
    }
}

}  // namespace kelmar::ui
