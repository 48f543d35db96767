#pragma once
// Placement of the operator windows' parts. The screens are laid out in twips
// (15 twips to a pixel on a 1280 × 1024 window); a canvas places its children
// at their twip rectangles and, when the desktop is smaller, scales the whole
// window down: positions, sizes and fonts alike.
#include <QColor>
#include <QFont>
#include <QWidget>
#include <string>
#include <vector>

#include "core/views.h"
#include "screens/mimic_view.h"

namespace kelmar::ui {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kWindowWidthPx = kScreenWidthTwips / kTwipsPerPixel;    // 1280
inline constexpr int kWindowHeightPx = kScreenHeightTwips / kTwipsPerPixel;  // 1024

/// A colour as the screens give it (&HBBGGRR).
QColor toQColor(Colour colour);

/// The font of the screens' font names on this system: 굴림 is Nanum Gothic,
/// 굴림체 Nanum Gothic Coding, 궁서 Nanum Myeongjo; any other name Nanum Gothic.
/// The size is in points at the screens' 96 dots per inch, times `scale`.
QFont screenFont(const std::string& name, double points, bool bold, double scale);
QFont screenFont(const FontSpec& font, double scale);

/// `font` made smaller a pixel at a time until every line of `text` fits `width`
/// pixels and all its lines together fit `height`; never below `smallest` pixels.
/// Labels, grid cells and keys draw their texts with it, so that no caption is cut
/// at any window scale, whatever the fonts of the system measure.
QFont fittedFont(QFont font, const QString& text, double width, double height, int smallest = 5);

/// How far a window of the screens' size must shrink to fit two of them side
/// by side on a desktop of `desktopWidth` × `desktopHeight` pixels; at most 1.
double fitScale(int desktopWidth, int desktopHeight);

/// Base of every drawn part: knows the window's scale, so its fonts and lines
/// shrink with the window.
class ScaledWidget : public QWidget {
    Q_OBJECT
public:
    explicit ScaledWidget(QWidget* parent = nullptr) : QWidget(parent) {}
    /// Called by the canvas that places the part whenever the window's scale changes.
    void setScale(double scale);
    double scale() const { return scale_; }
    /// How many times the part has painted itself; read by tests of the
    /// repaint-on-change rule.
    int paintCount() const { return paintCount_; }

protected:
    virtual void scaleChanged() {}
    void countPaint() { ++paintCount_; }
    /// A length in twips as pixels at the current scale.
    double px(double twips) const { return twips * scale_ / kTwipsPerPixel; }

private:
    double scale_ = 1.0;
    int paintCount_ = 0;
};

/// A panel whose children stand at twip rectangles relative to it.
class TwipCanvas : public ScaledWidget {
    Q_OBJECT
public:
    TwipCanvas(int widthTwips, int heightTwips, QWidget* parent = nullptr);

    /// Puts `child` (made a child of this canvas) at `rect`; called while a window
    /// is built, and again when a panel moves.
    void place(QWidget* child, RectTwips rect);
    /// Moves and resizes the canvas itself within its parent canvas.
    void resizeTwips(int widthTwips, int heightTwips);
    int widthTwips() const { return widthTwips_; }
    int heightTwips() const { return heightTwips_; }

protected:
    void scaleChanged() override;

private:
    struct Placed {
        QWidget* widget;
        RectTwips rect;
    };
    void applyGeometry(const Placed& placed);

    int widthTwips_;
    int heightTwips_;
    std::vector<Placed> placed_;
};

}  // namespace kelmar::ui
