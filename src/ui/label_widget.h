#pragma once
// A caption of the screens: text, fore and back colour, shown or hidden, as a
// `LabelView` says. The scan writes the views on every scan; a label repaints
// only when what it shows has changed, so a screen full of labels costs nothing
// while the plant stands still.
#include <QString>

#include "core/views.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

class LabelWidget : public ScaledWidget {
    Q_OBJECT
public:
    explicit LabelWidget(QWidget* parent = nullptr);

    /// The window's refresh after each tick: takes the view's text, colours and
    /// visibility; repaints only when one of them differs from what is shown.
    void showView(const LabelView& view);
    /// The text alone, in the label's own colours (fixed captions, formatted numbers).
    void showText(const std::string& text);

    /// Set once while the window is built.
    void setFontSpec(const std::string& name, double points, bool bold);
    void setAlignment(Qt::Alignment alignment);
    void setFrame(bool frame);
    /// A label whose back colour is not drawn lets the panel behind it show through.
    void setTransparent(bool transparent);
    /// A text too long for the label: wrapped over several lines, or (one line)
    /// cut at its start with "…" so that its end stays in view.
    void setWordWrap(bool wrap);
    void setKeepEnd(bool keepEnd);
    /// The text as the label draws it at its present size and scale.
    QString drawnText() const;
    /// The font it is drawn in: the label's own, made smaller where the text would not
    /// fit its rectangle otherwise (`fittedFont`); a label that keeps its end elides instead.
    QFont drawnFont() const;
    /// The label's own font at the window's scale, before any fitting.
    QFont baseFont() const;
    /// The room the text is drawn in, pixels: the label less its padding.
    QRectF textRect() const;

    const LabelView& shown() const { return shown_; }

signals:
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    LabelView shown_;
    QString text_;
    std::string fontName_ = "굴림";
    double points_ = 10;
    bool bold_ = true;
    Qt::Alignment alignment_ = Qt::AlignCenter;
    bool frame_ = false;
    bool transparent_ = false;
    bool wordWrap_ = false;
    bool keepEnd_ = false;
};

}  // namespace kelmar::ui
