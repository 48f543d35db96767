/*
 * Paints the start-up panel: a top-to-bottom blue gradient over the whole widget, an outline
 * picture of the plant, a caption, and the installation date given to the constructor after a
 * label.
 */
#include "ui/splash.h"

#include <QPainter>

#include "ui/twip_canvas.h"

namespace kelmar::ui {

Splash::Splash(const std::string& setupDate, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), setupDate_(QString::fromStdString(setupDate)) {
    // The size is fixed at 520 × 260 pixels, and the picture and text coordinates below are laid
    // out for it. Only the gradient follows the widget's real height.
    resize(520, 260);
}

void Splash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, height());
    back.setColorAt(0, QColor(0x20, 0x38, 0x70));
    back.setColorAt(1, QColor(0x10, 0x18, 0x30));
    painter.fillRect(rect(), back);
    // The plant's picture: a mixer drum over a truck, drawn in outline.
    painter.setPen(QPen(QColor(0xA0, 0xC8, 0xFF), 3));
    painter.drawEllipse(QRectF(40, 50, 110, 80));
    painter.drawLine(QPointF(60, 130), QPointF(40, 190));
    painter.drawLine(QPointF(130, 130), QPointF(150, 190));
    painter.drawRect(QRectF(30, 190, 130, 24));
    painter.setPen(Qt::white);
    // screenFont is used at scale 1.0, where sizes are points at 96 dots per inch: 16 points gives
    // lround(21.33) = 21 pixels, and the 11 points below give 15.
    painter.setFont(screenFont("굴림", 16, true, 1.0));
    painter.drawText(QRectF(170, 60, 340, 60), Qt::AlignCenter, QStringLiteral("Program 실행준비중 !!!!"));
    painter.setFont(screenFont("굴림", 11, true, 1.0));
    painter.drawText(QRectF(170, 150, 340, 40), Qt::AlignCenter, QStringLiteral("설치일:") + setupDate_);
}

}  // namespace kelmar::ui
