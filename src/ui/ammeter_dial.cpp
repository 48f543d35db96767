#include "ui/ammeter_dial.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace kelmar::ui {
namespace {

// The scale sweeps 270 degrees, from lower left (0) clockwise to lower right (full).
constexpr double kStartDeg = 225;
constexpr double kSweepDeg = 270;

QPointF onCircle(QPointF centre, double radius, double share) {
    const double deg = kStartDeg - kSweepDeg * share;
    const double rad = qDegreesToRadians(deg);
    return {centre.x() + radius * std::cos(rad), centre.y() - radius * std::sin(rad)};
}

}  // namespace

AmmeterDial::AmmeterDial(QWidget* parent) : ScaledWidget(parent) {}

void AmmeterDial::showState(const DialState& state) {
    DialState next = state;
    if (std::abs(next.amps - state_.amps) < 0.05) next.amps = state_.amps;
    if (next == state_) return;
    state_ = next;
    update();
}

void AmmeterDial::paintEvent(QPaintEvent*) {
    countPaint();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const QRectF frame((width() - side) / 2, (height() - side) / 2, side, side);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    painter.setBrush(toQColor(state_.frameColour));
    painter.drawEllipse(frame.adjusted(1, 1, -1, -1));
    const double ring = side * 0.08;
    const QRectF face = frame.adjusted(ring, ring, -ring, -ring);
    painter.setBrush(toQColor(state_.dialColour));
    painter.drawEllipse(face);

    const QPointF centre = face.center();
    const double radius = face.width() / 2;
    const double maximum = state_.maximum > 0 ? state_.maximum : 1;
    auto share = [&](double v) { return std::clamp(v / maximum, 0.0, 1.0); };

    // Divisions: minor ticks short, major ticks long with their values.
    painter.setPen(QPen(Qt::black, 1));
    if (state_.minorStep > 0 && maximum / state_.minorStep <= 200) {
        for (double v = 0; v <= maximum + 1e-9; v += state_.minorStep) {
            painter.drawLine(onCircle(centre, radius * 0.92, share(v)), onCircle(centre, radius * 0.84, share(v)));
        }
    }
    painter.setFont(screenFont("굴림", 7, true, scale()));
    if (state_.majorStep > 0 && maximum / state_.majorStep <= 40) {
        for (double v = 0; v <= maximum + 1e-9; v += state_.majorStep) {
            painter.setPen(QPen(Qt::black, std::max(1.0, side * 0.015)));
            painter.drawLine(onCircle(centre, radius * 0.92, share(v)), onCircle(centre, radius * 0.76, share(v)));
            const QPointF at = onCircle(centre, radius * 0.56, share(v));
            painter.drawText(QRectF(at.x() - radius * 0.3, at.y() - radius * 0.12, radius * 0.6, radius * 0.24),
                             Qt::AlignCenter, QString::number(v, 'f', 0));
        }
    }

    // The marker: a red wedge at the channel's reference current.
    if (state_.marker > 0) {
        painter.setPen(QPen(QColor(0xD0, 0, 0), std::max(2.0, side * 0.03)));
        painter.drawLine(onCircle(centre, radius * 0.98, share(state_.marker)),
                         onCircle(centre, radius * 0.82, share(state_.marker)));
    }

    // The needle.
    painter.setPen(QPen(QColor(0x10, 0x10, 0x60), std::max(1.5, side * 0.025), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, onCircle(centre, radius * 0.86, share(state_.amps)));
    painter.setBrush(QColor(0x10, 0x10, 0x60));
    painter.drawEllipse(centre, side * 0.04, side * 0.04);

    // Overload lamp in the lower middle of the face.
    if (state_.overload) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xFF, 0x20, 0x20));
        painter.drawEllipse(QPointF(centre.x(), centre.y() + radius * 0.55), side * 0.07, side * 0.07);
    }
}

}  // namespace kelmar::ui
