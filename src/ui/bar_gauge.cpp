#include "ui/bar_gauge.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace kelmar::ui {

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

    // The column: the tick scale on the left, the bar in the middle, the slider on the right.
    const double margin = std::max(2.0, h * 0.02);
    const double colTop = margin;
    const double colHeight = h - 2 * margin;
    const double barLeft = w * 0.38;
    const double barWidth = w * 0.30;
    const QRectF column(barLeft, colTop, barWidth, colHeight);
    painter.fillRect(column, QColor(0x10, 0x10, 0x10));

    const double fill = 1.0 - std::clamp(state_.barTopTwips, 0, kBarColumnTwips) / double(kBarColumnTwips);
    if (fill > 0) {
        const QRectF bar(barLeft, colTop + colHeight * (1 - fill), barWidth, colHeight * fill);
        QLinearGradient gradient(bar.topLeft(), bar.topRight());
        gradient.setColorAt(0, QColor(0x00, 0x90, 0x00));
        gradient.setColorAt(0.5, QColor(0x40, 0xFF, 0x40));
        gradient.setColorAt(1, QColor(0x00, 0x90, 0x00));
        painter.fillRect(bar, gradient);
    }

    // Ticks: ten divisions of the slider's scale.
    painter.setPen(QColor(0xE0, 0xE0, 0xE0));
    for (int i = 0; i <= 10; ++i) {
        const double y = colTop + colHeight * (1 - i / 10.0);
        const double len = i % 5 == 0 ? w * 0.22 : w * 0.12;
        painter.drawLine(QPointF(barLeft - len - 1, y), QPointF(barLeft - 1, y));
    }

    // The set-point slider: a yellow pointer at the set point on the capacity's scale.
    const double maximum = state_.sliderMaximum > 0 ? state_.sliderMaximum : kDefaultSliderMaximum;
    const double share = std::clamp(state_.setPoint / maximum, 0.0, 1.0);
    const double y = colTop + colHeight * (1 - share);
    QPainterPath pointer;
    const double tip = barLeft + barWidth + 1;
    const double size = std::max(4.0, w * 0.16);
    pointer.moveTo(tip, y);
    pointer.lineTo(tip + size * 1.6, y - size * 0.7);
    pointer.lineTo(tip + size * 1.6, y + size * 0.7);
    pointer.closeSubpath();
    painter.fillPath(pointer, QColor(0xFF, 0xD0, 0x00));
    painter.setPen(QPen(QColor(0xFF, 0xD0, 0x00), 1, Qt::DashLine));
    if (share > 0) painter.drawLine(QPointF(barLeft, y), QPointF(barLeft + barWidth, y));

    // Signal lamps: feeding at the top, discharging at the bottom.
    const double lamp = std::max(4.0, w * 0.18);
    const double lampX = w - lamp - 2;
    painter.setPen(Qt::NoPen);
    if (state_.feeding) {
        painter.setBrush(QColor(0xFF, 0x30, 0x30));
        const double size = state_.wideFeed ? lamp : lamp * 0.6;
        painter.drawEllipse(QRectF(lampX + (lamp - size) / 2, colTop + 2, size, size));
    }
    if (state_.discharging) {
        painter.setBrush(QColor(0x30, 0xA0, 0xFF));
        painter.drawEllipse(QRectF(lampX, colTop + colHeight - lamp - 2, lamp, lamp));
    }
}

}  // namespace kelmar::ui
