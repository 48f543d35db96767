// The mimic's legend: what the lamps and marks of the gauges and dials mean.
#include <QPainter>
#include <QPainterPath>

#include "ui/mimic_window.h"

namespace kelmar::ui {
namespace {

// The three shapes a legend row can show: a round lamp, a left-pointing set-point triangle or a
// thin scale mark.
enum class Swatch { Lamp, Pointer, Mark };

struct LegendItem {
    Swatch swatch;
    QColor colour;
    const char* text;
};

// The six items fill a two-column, three-row grid in order, even indexes on the left and odd ones
// on the right.
const LegendItem kItems[] = {
    {Swatch::Lamp, QColor(0xFF, 0x30, 0x30), "투입 중 (게이지 위 램프)"},
    {Swatch::Mark, QColor(0xD0, 0x00, 0x00), "과부하 전류 (전류계 빨간 눈금)"},
    {Swatch::Lamp, QColor(0x30, 0xA0, 0xFF), "배출 중 (게이지 아래 램프)"},
    {Swatch::Mark, QColor(0x00, 0x90, 0x30), "기준 전류 (전류계 초록 눈금)"},
    {Swatch::Pointer, QColor(0xFF, 0xD0, 0x00), "설정값 (게이지 ◀)"},
    {Swatch::Lamp, QColor(0xFF, 0x20, 0x20), "과부하 (전류계 램프)"},
};

class Legend : public ScaledWidget {
public:
    explicit Legend(QWidget* parent) : ScaledWidget(parent) {}

protected:
    // Row height and column width follow the widget's size, and the swatch is 42% of a row, so the
    // legend scales with its placed rectangle. Item 4 gives i%2 = 0 and i/2 = 2, so it lands in
    // the left column of the bottom row.
    void paintEvent(QPaintEvent*) override {
        countPaint();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(0x1C, 0x23, 0x32));
        painter.setPen(QColor(0x50, 0x5A, 0x70));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        const QFont font = screenFont("굴림", 8, false, scale());
        painter.setFont(font);
        const double rowHeight = height() / 3.0;
        const double colWidth = width() / 2.0;
        const double mark = rowHeight * 0.42;
        int i = 0;
        for (const LegendItem& item : kItems) {
            const double x = (i % 2) * colWidth + mark * 0.6;
            const double y = (i / 2) * rowHeight + rowHeight / 2;
            ++i;
            painter.setPen(Qt::NoPen);
            painter.setBrush(item.colour);
            switch (item.swatch) {
                case Swatch::Lamp: painter.drawEllipse(QPointF(x + mark / 2, y), mark / 2, mark / 2); break;
                case Swatch::Pointer: {
                    QPainterPath pointer;
                    pointer.moveTo(x, y);
                    pointer.lineTo(x + mark, y - mark / 2);
                    pointer.lineTo(x + mark, y + mark / 2);
                    pointer.closeSubpath();
                    painter.drawPath(pointer);
                    break;
                }
                // The mark is a 4-unit-wide bar centred where a lamp's centre would be.
                case Swatch::Mark: painter.fillRect(QRectF(x + mark / 2 - 2, y - mark / 2, 4, mark), item.colour); break;
            }
            painter.setPen(QColor(0xE0, 0xE4, 0xEC));
            // The text starts 1.5 swatch sizes right of the swatch's left edge, clear of every
            // swatch shape.
            painter.drawText(QRectF(x + mark * 1.5, y - rowHeight / 2, colWidth - mark * 2.2, rowHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(item.text));
        }
    }
};

}  // namespace

void MimicWindow::buildLegend() {
    auto* legend = new Legend(barPanel_);
    // Placed under the slump row, 5700 wide like the graph above it.
    barPanel_->place(legend, {9450, 4200, 5700, 1200});
}

}  // namespace kelmar::ui
