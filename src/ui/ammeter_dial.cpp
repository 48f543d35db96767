#include "ui/ammeter_dial.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "core/format.h"

namespace kelmar::ui {
namespace {

// The scale sweeps 270 degrees, from lower left (0) clockwise to lower right (full).
constexpr double kStartDeg = 225;
constexpr double kSweepDeg = 270;
// Radii as shares of the face: divisions at the rim, their numbers inside them, and
// a needle that stops short of the numbers so that it never hides one ("0" at rest).
constexpr double kTickOuter = 0.97;
constexpr double kMajorInner = 0.83;
constexpr double kMinorInner = 0.90;
constexpr double kNumbers = 0.67;
constexpr double kNeedle = 0.50;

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
    const double ring = side * 0.07;
    const QRectF face = frame.adjusted(ring, ring, -ring, -ring);
    painter.setBrush(toQColor(state_.dialColour));
    painter.drawEllipse(face);

    const QPointF centre = face.center();
    const double radius = face.width() / 2;
    const double maximum = state_.maximum > 0 ? state_.maximum : 1;
    auto share = [&](double v) { return std::clamp(v / maximum, 0.0, 1.0); };
    auto tick = [&](double v, double inner, double outer) {
        painter.drawLine(onCircle(centre, radius * outer, share(v)), onCircle(centre, radius * inner, share(v)));
    };

    // The overload zone: a red band along the rim from the limit to full scale.
    if (state_.limit > 0 && state_.limit < maximum) {
        const double band = radius * 0.07;
        const QRectF arc(centre.x() - radius + band, centre.y() - radius + band, 2 * (radius - band), 2 * (radius - band));
        painter.setPen(QPen(QColor(0xE0, 0x30, 0x30, 0x90), band, Qt::SolidLine, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        const double from = kStartDeg - kSweepDeg * share(state_.limit);
        const double to = kStartDeg - kSweepDeg;
        painter.drawArc(arc, static_cast<int>(from * 16), static_cast<int>((to - from) * 16));
    }

    // Divisions: minor ticks short, major ticks long with their values inside them.
    painter.setPen(QPen(Qt::black, 1));
    if (state_.minorStep > 0 && maximum / state_.minorStep <= 200) {
        for (double v = 0; v <= maximum + 1e-9; v += state_.minorStep) tick(v, kMinorInner, kTickOuter);
    }
    const QFont numbers = screenFont("굴림", 6.5, true, scale());
    painter.setFont(numbers);
    if (state_.majorStep > 0 && maximum / state_.majorStep <= 40) {
        for (double v = 0; v <= maximum + 1e-9; v += state_.majorStep) {
            painter.setPen(QPen(Qt::black, std::max(1.0, side * 0.015)));
            tick(v, kMajorInner, kTickOuter);
            const QPointF at = onCircle(centre, radius * kNumbers, share(v));
            painter.drawText(QRectF(at.x() - radius * 0.3, at.y() - radius * 0.12, radius * 0.6, radius * 0.24),
                             Qt::AlignCenter, QString::fromStdString(formatNumber(v, "0")));
        }
    }

    // The red mark at the overload current, the green one at the channel's reference.
    if (state_.limit > 0) {
        painter.setPen(QPen(QColor(0xD0, 0, 0), std::max(2.0, side * 0.035)));
        tick(state_.limit, 0.78, 1.0);
    }
    if (state_.marker > 0) {
        painter.setPen(QPen(QColor(0x00, 0x90, 0x30), std::max(2.0, side * 0.03)));
        tick(state_.marker, 0.82, 1.0);
    }

    // The unit, in the gap of the scale under the hub, above the overload lamp.
    painter.setPen(Qt::black);
    painter.setFont(screenFont("굴림", 7.5, true, scale()));
    painter.drawText(QRectF(centre.x() - radius * 0.3, centre.y() + radius * 0.18, radius * 0.6, radius * 0.28),
                     Qt::AlignCenter, QStringLiteral("A"));

    // The needle.
    painter.setPen(QPen(QColor(0x10, 0x10, 0x60), std::max(1.5, side * 0.03), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, onCircle(centre, radius * kNeedle, share(state_.amps)));
    painter.setBrush(QColor(0x10, 0x10, 0x60));
    painter.drawEllipse(centre, side * 0.04, side * 0.04);

    // The overload lamp in the lower middle of the face: dark while off.
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    painter.setBrush(state_.overload ? QColor(0xFF, 0x20, 0x20) : QColor(0x70, 0x70, 0x70));
    painter.drawEllipse(QPointF(centre.x(), centre.y() + radius * 0.66), side * 0.06, side * 0.06);
}

}  // namespace kelmar::ui
