#pragma once
// The look every small dialog shares: a light grey face, a dark blue title bar and
// bold 굴림 labels placed at twip positions.
#include <QPalette>
#include <string>

#include "ui/label_widget.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

inline const Colour kDialogBack = rgb(0xEC, 0xEC, 0xEC);
inline const Colour kDialogButtonBack = rgb(0xC8, 0xCC, 0xD4);
inline const Colour kDialogTitleBack = rgb(0x20, 0x40, 0x80);

/// A bold label of the dialog at its twip rectangle.
inline LabelWidget* dialogLabel(TwipCanvas* canvas, RectTwips rect, double points) {
    auto* l = new LabelWidget(canvas);
    l->setFontSpec("굴림", points, true);
    canvas->place(l, rect);
    return l;
}

/// Paints the dialog's face and puts its title bar across the top; called once by each
/// dialog widget's constructor. Returns the title bar, for a dialog whose title its opener sets.
inline LabelWidget* dressDialog(TwipCanvas* canvas, int widthTwips, const std::string& caption) {
    QPalette palette = canvas->palette();
    palette.setColor(QPalette::Window, toQColor(kDialogBack));
    canvas->setPalette(palette);
    canvas->setAutoFillBackground(true);
    LabelWidget* title = dialogLabel(canvas, {0, 0, widthTwips, 450}, 10);
    title->showView(LabelView{caption, kWhite, kDialogTitleBack, true});
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return title;
}

}  // namespace kelmar::ui
