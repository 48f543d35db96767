/*
 * Renders a Report into PDF bytes held in memory. renderReportPdf sets up an A4 landscape writer
 * at 300 dpi over a buffer, and PdfPages draws the first page's header, then the chart, then the
 * table. Whenever the next row would pass the bottom of the page, a new page starts with a fresh
 * header and the column row again. Every length is in device pixels, converted from millimetres
 * through kMm. PdfPages keeps the vertical position y_ and the page count that its steps share, so
 * header() must run before chart() and table().
 */
#include "ui/report_pdf.h"

#include <QBuffer>
#include <QChart>
#include <QGraphicsScene>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <memory>

#include "ui/report_chart.h"

namespace kelmar::ui {

namespace {

constexpr int kDpi = 300;
// Device pixels per millimetre: 300 / 25.4 ≈ 11.81, so a 5.2 mm row is about 61 pixels.
constexpr double kMm = kDpi / 25.4;

QString qs(const std::string& text) { return QString::fromStdString(text); }

struct PageGeometry {
    double width = 0, height = 0;  // printable area, device pixels
    double headerHeight = 0, rowHeight = 0;
};

class PdfPages {
public:
    PdfPages(QPdfWriter& writer, QPainter& painter, const Report& report, std::string plantName)
        : writer_(writer), painter_(painter), report_(report), plantName_(std::move(plantName)) {
        // The painter's viewport is read once and used as the drawing area of every page.
        const QRect area = painter_.viewport();
        g_.width = area.width();
        g_.height = area.height();
        g_.headerHeight = 14 * kMm;
        g_.rowHeight = 5.2 * kMm;
    }

    // Starts a page. It counts the page, draws the plant's name on the left and the caption, date
    // and page number on the right, and rules a line under them. It then resets y_ to below the
    // header, and a non-empty message takes a row and a half at the top of every page.
    void header() {
        ++page_;
        QFont title(QStringLiteral("NanumGothic"));
        title.setPixelSize(static_cast<int>(4.2 * kMm));
        title.setBold(true);
        painter_.setFont(title);
        painter_.setPen(Qt::black);
        painter_.drawText(QRectF(0, 0, g_.width * 0.6, 7 * kMm), Qt::AlignLeft | Qt::AlignVCenter, qs(plantName_));
        QFont small(QStringLiteral("NanumGothic"));
        small.setPixelSize(static_cast<int>(3.2 * kMm));
        painter_.setFont(small);
        const QString right = qs(std::string(reportCaption(report_.kind)) + "   " + dashedDate(report_.date)) +
                              QStringLiteral("   %1 쪽").arg(page_);
        painter_.drawText(QRectF(g_.width * 0.4, 0, g_.width * 0.6, 7 * kMm), Qt::AlignRight | Qt::AlignVCenter, right);
        painter_.drawLine(QPointF(0, 8 * kMm), QPointF(g_.width, 8 * kMm));
        y_ = g_.headerHeight;
        if (!report_.message.empty()) {
            painter_.drawText(QRectF(0, y_, g_.width, g_.rowHeight), Qt::AlignLeft | Qt::AlignVCenter, qs(report_.message));
            y_ += g_.rowHeight * 1.5;
        }
    }

    // The chart is laid out at a quarter of its printed size and drawn into the full box, so
    // render() scales it up four times, its 8- and 6.5-point fonts with it.
    void chart() {
        if (report_.chart.empty()) return;
        const double h = 60 * kMm;
        std::unique_ptr<QChart> chart(makeReportChart(report_.chart, isMonthReport(report_.kind), false));
        QGraphicsScene scene;
        chart->resize(QSizeF(g_.width / 4, h / 4));
        scene.addItem(chart.get());
        scene.setSceneRect(QRectF(QPointF(0, 0), QSizeF(g_.width / 4, h / 4)));
        scene.render(&painter_, QRectF(0, y_, g_.width, h), scene.sceneRect());
        // The chart is taken out of the scene before both go out of scope; the scene would
        // otherwise delete the item that the unique_ptr also deletes.
        scene.removeItem(chart.get());
        // 60 mm of chart, then 4 mm of space before the table.
        y_ += h + 4 * kMm;
    }

    // Draws the column row and then every report row. Each column is as wide as its widest cell
    // plus 2 mm.
    void table() {
        const std::size_t columns = report_.columns.size();
        if (columns == 0) return;
        // Column widths from the longest text, in the table's font, scaled to the page.
        QFont font(QStringLiteral("NanumGothicCoding"));
        font.setPixelSize(static_cast<int>(2.9 * kMm));
        painter_.setFont(font);
        const QFontMetricsF metrics(font);
        std::vector<double> widths(columns, 0);
        auto measure = [&](const std::vector<std::string>& cells) {
            for (std::size_t c = 0; c < columns && c < cells.size(); ++c)
                widths[c] = std::max(widths[c], metrics.horizontalAdvance(qs(cells[c])) + 2 * kMm);
        };
        measure(report_.columns);
        for (const ReportRow& row : report_.rows) measure(row.cells);
        double total = 0;
        for (double w : widths) total += w;
        // A table wider than the page is shrunk to fit, its font with it but never below 8 pixels.
        // A 4000-pixel table on a 3000-pixel page scales by 0.75, and the 34-pixel font becomes
        // 25.
        if (total > g_.width) {
            const double scale = g_.width / total;
            for (double& w : widths) w *= scale;
            font.setPixelSize(std::max(8, static_cast<int>(font.pixelSize() * scale)));
            painter_.setFont(font);
        }

        auto drawRow = [&](const std::vector<std::string>& cells, bool bold, bool shaded) {
            // A row that would cross the bottom of the page starts a new page; the header and the
            // repeated column row come before the row itself.
            if (y_ + g_.rowHeight > g_.height) {
                writer_.newPage();
                header();
                drawRowRaw(report_.columns, widths, true, true);
            }
            drawRowRaw(cells, widths, bold, shaded);
        };
        drawRow(report_.columns, true, true);
        // Total rows are drawn bold and hand-entered rows shaded.
        for (const ReportRow& row : report_.rows) drawRow(row.cells, row.total, row.handEntered);
    }

private:
    // Draws the cells left to right in the given widths, right-aligning numeric columns and
    // keeping text 1 mm inside each edge, rules a grey line under the row, then moves y_ down one
    // row. Missing cells stay blank, and cells beyond the widths are not drawn.
    void drawRowRaw(const std::vector<std::string>& cells, const std::vector<double>& widths, bool bold, bool shaded) {
        QFont font = painter_.font();
        font.setBold(bold);
        painter_.setFont(font);
        double x = 0;
        if (shaded) painter_.fillRect(QRectF(0, y_, g_.width, g_.rowHeight), QColor(0xEE, 0xEE, 0xEE));
        for (std::size_t c = 0; c < widths.size(); ++c) {
            const QRectF box(x, y_, widths[c], g_.rowHeight);
            const bool number = c < report_.numeric.size() && report_.numeric[c];
            const QString text = c < cells.size() ? qs(cells[c]).trimmed() : QString();
            painter_.drawText(box.adjusted(kMm, 0, -kMm, 0),
                              (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
            x += widths[c];
        }
        // The pen goes back to black for the next row's text and for the header.
        painter_.setPen(QColor(0xB0, 0xB0, 0xB0));
        painter_.drawLine(QPointF(0, y_ + g_.rowHeight), QPointF(g_.width, y_ + g_.rowHeight));
        painter_.setPen(Qt::black);
        y_ += g_.rowHeight;
    }

    QPdfWriter& writer_;
    QPainter& painter_;
    const Report& report_;
    std::string plantName_;
    PageGeometry g_;
    double y_ = 0;
    int page_ = 0;
};

}  // namespace

Result<std::string> renderReportPdf(const Report& report, const std::string& plantName) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return makeError("cannot open the PDF buffer");
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kDpi);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                         QPageLayout::Millimeter));
        writer.setTitle(QString::fromStdString(std::string(reportCaption(report.kind)) + " " + dashedDate(report.date)));
        writer.setCreator(QStringLiteral("kelmar-report"));
        QPainter painter;
        if (!painter.begin(&writer)) return makeError("cannot start the PDF");
        PdfPages pages(writer, painter, report, plantName);
        pages.header();
        pages.chart();
        pages.table();
        painter.end();
    }
    buffer.close();
    // Copies the bytes by explicit length, so any zero bytes inside the PDF are kept.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace kelmar::ui
