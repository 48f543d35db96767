/*
 * Converts screen layouts given in twips into pixels at a window scale. The free functions map
 * colours, font names and sizes, shrink fonts until text fits, and choose a scale for a desktop
 * size. TwipCanvas remembers each placed child with its twip rectangle. Both place() and a scale
 * change go through applyGeometry(), which sets the child's pixel geometry and passes the scale on
 * to any ScaledWidget child, so nested canvases rescale in turn.
 */
#include "ui/twip_canvas.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace kelmar::ui {

QColor toQColor(Colour colour) {
    // Red is the low byte: 0x0080FF gives red 255, green 128 and blue 0.
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

QFont screenFont(const std::string& name, double points, bool bold, double scale) {
    // Any name other than the ones checked below keeps this family.
    QString family = QStringLiteral("NanumGothic");
    if (name == "굴림체") family = QStringLiteral("NanumGothicCoding");
    if (name == "궁서" || name == "궁서체") family = QStringLiteral("NanumMyeongjo");
    QFont font(family);
    // Points at 96 dots per inch, the screens' own resolution, whatever the display says.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0 * scale))));
    font.setBold(bold);
    return font;
}

QFont screenFont(const FontSpec& font, double scale) {
    // A spec with a size of zero or less falls back to 9 points.
    return screenFont(font.name, font.points > 0 ? font.points : 9, font.bold, scale);
}

QFont fittedFont(QFont font, const QString& text, double width, double height, int smallest) {
    if (text.isEmpty()) return font;
    const QStringList lines = text.split(QLatin1Char('\n'));
    const auto fits = [&](const QFont& f) {
        const QFontMetricsF metrics(f);
        // The total height gets half a pixel of slack against rounding. Each line is measured with
        // the same candidate font.
        if (metrics.height() * lines.size() > height + 0.5) return false;
        for (const QString& line : lines) {
            if (metrics.horizontalAdvance(line) > width) return false;
        }
        return true;
    };
    while (font.pixelSize() > smallest && !fits(font)) font.setPixelSize(font.pixelSize() - 1);
    return font;
}

double fitScale(int desktopWidth, int desktopHeight) {
    if (desktopWidth <= 0 || desktopHeight <= 0) return 1.0;
    // Example: a 1920 × 1080 desktop gives across = 1920 / 2560 = 0.75 and down = 1080 / 1024 ≈
    // 1.05. The smaller one, 0.75, is then kept within 0.25..1.
    const double across = static_cast<double>(desktopWidth) / (2.0 * kWindowWidthPx);
    const double down = static_cast<double>(desktopHeight) / kWindowHeightPx;
    // A single screen still shows both windows, each on its half.
    return std::clamp(std::min(across, down), 0.25, 1.0);
}

void ScaledWidget::setScale(double scale) {
    // An unchanged scale does nothing, so the repeated setScale calls from applyGeometry cause no
    // relayout or repaint.
    if (scale == scale_) return;
    scale_ = scale;
    scaleChanged();
    update();
}

TwipCanvas::TwipCanvas(int widthTwips, int heightTwips, QWidget* parent)
    : ScaledWidget(parent), widthTwips_(widthTwips), heightTwips_(heightTwips) {
    // The starting size uses the default scale of 1.0, so 1500 twips becomes 100 pixels.
    resize(static_cast<int>(std::lround(px(widthTwips_))), static_cast<int>(std::lround(px(heightTwips_))));
}

void TwipCanvas::place(QWidget* child, RectTwips rect) {
    child->setParent(this);
    // A child that is already known only gets its rectangle replaced, so calling place() again
    // never adds it twice.
    auto found = std::find_if(placed_.begin(), placed_.end(), [&](const Placed& p) { return p.widget == child; });
    if (found != placed_.end()) {
        found->rect = rect;
        applyGeometry(*found);
        return;
    }
    placed_.push_back(Placed{child, rect});
    applyGeometry(placed_.back());
}

void TwipCanvas::resizeTwips(int widthTwips, int heightTwips) {
    widthTwips_ = widthTwips;
    heightTwips_ = heightTwips;
    resize(static_cast<int>(std::lround(px(widthTwips_))), static_cast<int>(std::lround(px(heightTwips_))));
}

void TwipCanvas::applyGeometry(const Placed& placed) {
    // Edges are rounded, not sizes, so neighbours that touch in twips touch on screen.
    const int left = static_cast<int>(std::lround(px(placed.rect.left)));
    const int top = static_cast<int>(std::lround(px(placed.rect.top)));
    const int right = static_cast<int>(std::lround(px(placed.rect.left + placed.rect.width)));
    const int bottom = static_cast<int>(std::lround(px(placed.rect.top + placed.rect.height)));
    placed.widget->setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
    if (auto* scaled = qobject_cast<ScaledWidget*>(placed.widget)) scaled->setScale(scale());
}

void TwipCanvas::scaleChanged() {
    // The canvas resizes itself first, then reapplies every child's geometry, which also hands the
    // new scale down to scaled children.
    resize(static_cast<int>(std::lround(px(widthTwips_))), static_cast<int>(std::lround(px(heightTwips_))));
    for (const Placed& p : placed_) applyGeometry(p);
}

}  // namespace kelmar::ui
