#pragma once
// Colours and the background painter shared by the main window's source files.
#include <QPalette>
#include <QWidget>

#include "core/views.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui::main_style {

inline const Colour kWindowBack = rgb(0xD8, 0xDC, 0xE4);
inline const Colour kBarBack = rgb(0x24, 0x2C, 0x3C);
inline const Colour kButtonBack = rgb(0xC8, 0xCC, 0xD4);

inline void paintBackground(QWidget* widget, Colour colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, toQColor(colour));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace kelmar::ui::main_style
