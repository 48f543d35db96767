/*
 * Draws one piece of text with the colours, font and visibility of a LabelView, scaled from twips,
 * and emits clicks. showView and showText store what is shown and repaint only on a change, while
 * the style setters always repaint. At paint time the font is shrunk to fit the room inside 30
 * twips of padding on each side. With keepEnd the text is cut on the left instead.
 */
#include "ui/label_widget.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace kelmar::ui {

LabelWidget::LabelWidget(QWidget* parent) : ScaledWidget(parent) {
    // Not opaque, so a transparent label leaves its parent's background showing through.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void LabelWidget::showView(const LabelView& view) {
    if (view.visible != shown_.visible) setVisible(view.visible);
    if (view == shown_) return;
    const bool textChanged = view.text != shown_.text;
    shown_ = view;
    // The QString is rebuilt only when the text changed; a change of colour alone just repaints.
    if (textChanged) text_ = QString::fromStdString(view.text);
    update();
}

void LabelWidget::showText(const std::string& text) {
    // Changes only the text and keeps the colours and visibility of the last view.
    if (text == shown_.text) return;
    shown_.text = text;
    text_ = QString::fromStdString(text);
    update();
}

void LabelWidget::setFontSpec(const std::string& name, double points, bool bold) {
    fontName_ = name;
    points_ = points;
    bold_ = bold;
    update();
}

void LabelWidget::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void LabelWidget::setFrame(bool frame) {
    frame_ = frame;
    update();
}

void LabelWidget::setTransparent(bool transparent) {
    transparent_ = transparent;
    update();
}

void LabelWidget::setWordWrap(bool wrap) {
    wordWrap_ = wrap;
    update();
}

void LabelWidget::setKeepEnd(bool keepEnd) {
    keepEnd_ = keepEnd;
    update();
}

QString LabelWidget::drawnText() const {
    if (!keepEnd_) return text_;
    const int pad = std::max(1, static_cast<int>(px(30)));
    const QFontMetrics metrics(screenFont(fontName_, points_, bold_, scale()));
    // Elides on the left so the end of the text stays visible, within the width less the padding
    // on both sides and never below 0.
    return metrics.elidedText(text_, Qt::ElideLeft, std::max(0, width() - 2 * pad));
}

QRectF LabelWidget::textRect() const {
    const double pad = std::max(1, static_cast<int>(px(30)));
    return QRectF(rect()).adjusted(pad, 0, -pad, 0);
}

QFont LabelWidget::baseFont() const { return screenFont(fontName_, points_, bold_, scale()); }

QFont LabelWidget::drawnFont() const {
    const QFont font = baseFont();
    // With keepEnd the font is not shrunk, because drawnText cuts the text instead; empty text
    // needs no fitting.
    if (keepEnd_ || text_.isEmpty()) return font;
    const QRectF room = textRect();
    if (!wordWrap_) return fittedFont(font, text_, room.width(), room.height());
    // Wrapped: smaller until the wrapped lines fit the height.
    QFont f = font;
    // Shrinks one pixel at a time until the wrapped lines fit within half a pixel of the height,
    // stopping at 5 pixels even if they still overflow.
    while (f.pixelSize() > 5 &&
           QFontMetricsF(f).boundingRect(room, Qt::TextWordWrap, text_).height() > room.height() + 0.5) {
        f.setPixelSize(f.pixelSize() - 1);
    }
    return f;
}

void LabelWidget::paintEvent(QPaintEvent*) {
    countPaint();
    QPainter painter(this);
    if (!transparent_) painter.fillRect(rect(), toQColor(shown_.backColour));
    if (frame_) {
        painter.setPen(QColor(96, 96, 96));
        // The frame is inset by one pixel on the right and bottom so that it lies inside the
        // widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    painter.setPen(toQColor(shown_.foreColour));
    painter.setFont(drawnFont());
    const int flags = static_cast<int>(alignment_) | (wordWrap_ ? Qt::TextWordWrap : 0);
    painter.drawText(textRect(), flags, drawnText());
}

void LabelWidget::mousePressEvent(QMouseEvent* event) {
    // Only the left button emits clicked.
    if (event->button() == Qt::LeftButton) emit clicked();
}

void LabelWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit doubleClicked();
}

}  // namespace kelmar::ui
