#include "ui/report_window.h"

#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>

#include <filesystem>

#include "ui/dialogs/report_date_dialog_widget.h"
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

ReportWindow::ReportWindow(ReportScreenModel& model, std::string plantName, std::string exportFolder, QWidget* parent)
    : TwipCanvas(kWidth, kHeight, parent),
      model_(model),
      plantName_(std::move(plantName)),
      exportFolder_(std::move(exportFolder)) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xD8, 0xDC, 0xE4));
    setPalette(p);
    setFocusPolicy(Qt::StrongFocus);

    auto* title = new LabelWidget(this);
    title->setFontSpec("굴림", 18, true);
    title->showView(LabelView{kReportScreenTitle, rgb(0x20, 0x40, 0x80), kBack, true});
    place(title, {240, 120, 4200, 700});
    date_ = button({4800, 150, 3000, 640}, "", [this] { model_.openDateDialog(); });
    date_->setFontSpec("굴림", 14, true);

    for (int k = 0; k < kReportKindCount; ++k) {
        options_.push_back(button({240 + k * 2340, 1000, 2250, 560}, std::string(reportCaption(static_cast<ReportKind>(k))),
                                  [this, k] { model_.select(k); }));
    }

    table_ = new QTableWidget(this);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->verticalHeader()->setVisible(false);
    table_->setFont(QFont(QStringLiteral("NanumGothicCoding"), 9));
    table_->horizontalHeader()->setFont(QFont(QStringLiteral("NanumGothic"), 9, QFont::Bold));
    place(table_, {240, 1800, 12300, 13200});

    chart_ = new QChartView(this);
    chart_->setRenderHint(QPainter::Antialiasing);
    place(chart_, {12720, 1800, 6240, 6600});

    message_ = new LabelWidget(this);
    message_->setFontSpec("굴림", 11, false);
    place(message_, {12720, 8600, 6240, 1300});
    progress_ = new LabelWidget(this);
    progress_->setFontSpec("굴림", 12, true);
    place(progress_, {12720, 10000, 6240, 560});

    button({12720, 10800, 3000, 700}, "출력", [this] { model_.print(); });
    button({15960, 10800, 3000, 700}, kCancelPrintCaption, [this] { model_.cancelPrint(); });
    partial_ = button({12720, 11700, 3000, 700}, kPartialPrintCaption, [this] { model_.partialPrint(); });
    button({12720, 12600, 3000, 700}, "CSV 저장 (F9)", [this] { exportCsv(); });
    button({15960, 12600, 3000, 700}, "PDF 저장 (F10)", [this] { exportPdf(); });
    button({15960, 14200, 3000, 700}, "종료 (F8)", [this] { model_.close(); });

    dateDialog_ = new ReportDateDialogWidget(model_.dateDialog(), this);
    place(dateDialog_, {6000, 4200, 7200, 3600});

    connect(&printTimer_, &QTimer::timeout, this, [this] {
        model_.printTick();
        refresh();
    });
    hide();
}

ReportWindow::~ReportWindow() = default;

LabelWidget* ReportWindow::button(RectTwips rect, const std::string& text, std::function<void()> action) {
    auto* b = new LabelWidget(this);
    b->setFontSpec("굴림", 11, true);
    b->setFrame(true);
    b->setCursor(Qt::PointingHandCursor);
    b->showView(LabelView{text, kBlack, kButton, true});
    place(b, rect);
    connect(b, &LabelWidget::clicked, this, [this, action = std::move(action)] {
        action();
        refresh();
    });
    return b;
}

void ReportWindow::refresh() {
    const ReportScreenView& v = model_.view();
    if (isVisible() != v.open) {
        setVisible(v.open);
        if (v.open) {
            raise();
            setFocus();
        }
    }
    if (!v.open) {
        printTimer_.stop();
        return;
    }
    model_.poll();
    date_->showView(LabelView{v.dateText, kBlack, kWhite, true});
    for (int k = 0; k < kReportKindCount; ++k) {
        const bool selected = k == v.option;
        options_[static_cast<std::size_t>(k)]->showView(
            LabelView{std::string(reportCaption(static_cast<ReportKind>(k))), selected ? kWhite : kBlack,
                      selected ? kRed : kButton, true});
    }
    partial_->setVisible(v.partialShown);
    message_->showView(LabelView{v.building ? "작성중..." : v.message, kRed, kBack, true});
    progress_->showView(LabelView{v.progress, kBlue, kBack, true});
    if (v.printing && !printTimer_.isActive()) printTimer_.start(model_.printIntervalMs());
    if (!v.printing) printTimer_.stop();
    if (v.report != shown_) showReport();
    dateDialog_->refresh();
}

void ReportWindow::showReport() {
    shown_ = model_.view().report;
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

    QChart* old = chart_->chart();
    chart_->setChart(makeReportChart(r.chart, isMonthReport(r.kind), true));
    delete old;
    chart_->setVisible(!r.chart.empty());
}

std::string ReportWindow::exportPath(const char* extension) const {
    const Report* r = shown_.get();
    const std::string name = r ? std::string(reportKindName(r->kind)) : std::string("report");
    const std::string date = r ? r->date : std::string();
    std::error_code ec;
    std::filesystem::create_directories(exportFolder_, ec);
    return (std::filesystem::path(exportFolder_) / ((name.empty() ? std::string("title") : name) + "-" + date + extension)).string();
}

void ReportWindow::exportCsv() {
    if (shown_) (void)model_.exportCsv(exportPath(".csv"));
    refresh();
}

void ReportWindow::exportPdf() {
    if (!shown_) return;
    auto bytes = renderReportPdf(*shown_, plantName_);
    if (bytes) (void)model_.exportBytes(exportPath(".pdf"), *bytes, "PDF");
    refresh();
}

void ReportWindow::keyPressEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) return;
    const int key = event->key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F7) {
        model_.select(key - Qt::Key_F1);
    } else if (key == Qt::Key_F8) {
        model_.close();
    } else if (key == Qt::Key_F9) {
        exportCsv();
    } else if (key == Qt::Key_F10) {
        exportPdf();
    } else {
        TwipCanvas::keyPressEvent(event);
        return;
    }
    refresh();
}

}  // namespace kelmar::ui
