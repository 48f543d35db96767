/*
 * Paints one vertical scale gauge from a BarGaugeState. showState stores a new state and asks for
 * a repaint only when it differs from the current one. paintEvent then draws the dark column, the
 * green level bar, the kg scale, the yellow set-point pointer and the two signal lamps. Every size
 * is a share of the widget's width, height or font height, so the gauge follows its widget's size.
 * gaugeKgStep picks the spacing of the scale's labelled divisions.
 */
#include "ui/bar_gauge.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "core/format.h"

namespace kelmar::ui {
namespace {

const QColor kLampOff(0x50, 0x50, 0x58);

}  // namespace

// Worked example: full = 30 gives full / 5 = 6 and decade 1. The quotients are 30, 15, 12 and 6,
// all over 5, until the factor 10 gives 3, so the step is 10. full = 1000 gives decade 100, and
// the factor 2 gives exactly 5, so the step is 200.
double gaugeKgStep(double full) {
    // Written as !(full > 0) so that zero, negative and NaN capacities all give 0, which means no
    // kg scale.
    if (!(full > 0)) return 0;
    // The decade is the power of ten at or below a fifth of full, so some factor times it spans
    // full in five divisions or fewer.
    const double decade = std::pow(10.0, std::floor(std::log10(full / 5)));
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        // The 1e-9 slack lets an exact fit such as 1000 / 200 = 5 count despite floating-point
        // rounding.
        if (full / (factor * decade) <= 5 + 1e-9) return factor * decade;
    }
    return 10 * decade;
}

BarGauge::BarGauge(QWidget* parent) : ScaledWidget(parent) {}

void BarGauge::showState(const BarGaugeState& state) {
    if (state == state_) return;
    state_ = state;
    update();
}

void BarGauge::paintEvent(QPaintEvent*) {
    countPaint();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    painter.fillRect(rect(), QColor(0x30, 0x30, 0x38));

    // The column: the kg scale on the left, the bar in the middle, the slider and the lamps on the right.
    const QFont font = screenFont("굴림", 6.5, false, scale());
    painter.setFont(font);
    const double textHeight = QFontMetricsF(font).height();
    const double colTop = textHeight * 1.6;  // room for "kg" over the top number
    const double colHeight = h - colTop - textHeight * 0.6;
    const double barLeft = w * 0.46;
    const double barWidth = w * 0.24;
    const QRectF column(barLeft, colTop, barWidth, colHeight);
    painter.fillRect(column, QColor(0x10, 0x10, 0x10));

    // barTopTwips counts down from the column's top, so 0 fills the column and kBarColumnTwips
    // empties it. For example, 1830 of 4575 gives a fill of 0.6. Values outside that range are
    // clamped first.
    const double fill = 1.0 - std::clamp(state_.barTopTwips, 0, kBarColumnTwips) / double(kBarColumnTwips);
    if (fill > 0) {
        const QRectF bar(barLeft, colTop + colHeight * (1 - fill), barWidth, colHeight * fill);
        QLinearGradient gradient(bar.topLeft(), bar.topRight());
        gradient.setColorAt(0, QColor(0x00, 0x90, 0x00));
        gradient.setColorAt(0.5, QColor(0x40, 0xFF, 0x40));
        gradient.setColorAt(1, QColor(0x00, 0x90, 0x00));
        painter.fillRect(bar, gradient);
    }

    // The kg scale: labelled divisions in round kg with half divisions between them.
    painter.setPen(QColor(0xE0, 0xE0, 0xE0));
    const double full = state_.kgFullScale;
    const double step = gaugeKgStep(full);
    const auto yOf = [&](double share) { return colTop + colHeight * (1 - share); };
    if (step > 0) {
        // Steps under 1 kg need one decimal in the labels. For example, full = 2 gives decade 0.1
        // and step 0.5, labelled 0.0, 0.5, … 2.0.
        const char* pattern = step >= 1 ? "0" : "0.0";
        const QRectF unit(1, 0, barLeft - 2, textHeight);
        painter.drawText(unit, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("kg"));
        // The loop walks in half steps. Even i are the long labelled ticks and odd i the short
        // half ticks. With full 30 and step 10, it draws ticks at 0, 5, … 30 and labels 0, 10, 20
        // and 30.
        for (int i = 0; i * step / 2 <= full + 1e-9; ++i) {
            const double kg = i * step / 2;
            // The step is positive only when full is, so kg / full never divides by zero here.
            const double y = yOf(kg / full);
            const bool major = i % 2 == 0;
            const double len = major ? w * 0.10 : w * 0.05;
            painter.drawLine(QPointF(barLeft - len - 1, y), QPointF(barLeft - 1, y));
            if (!major) continue;
            const QRectF at(0, y - textHeight / 2, barLeft - w * 0.10 - 2, textHeight);
            painter.drawText(at, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(formatNumber(kg, pattern)));
        }
    } else {
        // With no kg full scale, eleven unnumbered ticks split the column into tenths, longer at
        // the bottom, the middle and the top.
        for (int i = 0; i <= 10; ++i) {
            const double len = i % 5 == 0 ? w * 0.14 : w * 0.08;
            painter.drawLine(QPointF(barLeft - len - 1, yOf(i / 10.0)), QPointF(barLeft - 1, yOf(i / 10.0)));
        }
    }

    // The set-point slider: a yellow pointer at the set point on the capacity's scale.
    const double maximum = state_.sliderMaximum > 0 ? state_.sliderMaximum : kDefaultSliderMaximum;
    // The pointer stays on the column. For example, a set point of 15 on a maximum of 10 sits at
    // the top, and a negative one sits at the bottom.
    const double share = std::clamp(state_.setPoint / maximum, 0.0, 1.0);
    const double y = yOf(share);
    QPainterPath pointer;
    const double tip = barLeft + barWidth + 1;
    const double size = std::max(4.0, w * 0.12);
    pointer.moveTo(tip, y);
    pointer.lineTo(tip + size * 1.6, y - size * 0.7);
    pointer.lineTo(tip + size * 1.6, y + size * 0.7);
    pointer.closeSubpath();
    painter.fillPath(pointer, QColor(0xFF, 0xD0, 0x00));
    painter.setPen(QPen(QColor(0xFF, 0xD0, 0x00), 1, Qt::DashLine));
    // At a zero share the dashed line would lie on the column's bottom edge, so it is drawn only
    // for a set point above zero.
    if (share > 0) painter.drawLine(QPointF(barLeft, y), QPointF(barLeft + barWidth, y));

    // Signal lamps, dark while off: feeding at the top, discharging at the bottom.
    const double lamp = std::max(4.0, w * 0.16);
    const double lampX = w - lamp - 2;
    painter.setPen(QPen(QColor(0x80, 0x80, 0x88), 1));
    // Without wideFeed the lit feeding lamp shrinks to 60 %. It is centred in the full lamp's
    // square, so its middle does not move.
    const double feedSize = state_.feeding && !state_.wideFeed ? lamp * 0.6 : lamp;
    painter.setBrush(state_.feeding ? QColor(0xFF, 0x30, 0x30) : kLampOff);
    painter.drawEllipse(QRectF(lampX + (lamp - feedSize) / 2, colTop + (lamp - feedSize) / 2, feedSize, feedSize));
    painter.setBrush(state_.discharging ? QColor(0x30, 0xA0, 0xFF) : kLampOff);
    painter.drawEllipse(QRectF(lampX, colTop + colHeight - lamp, lamp, lamp));
}

}  // namespace kelmar::ui
