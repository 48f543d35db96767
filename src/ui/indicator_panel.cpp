/*
 * Builds all 66 lamp labels once, each grey and numbered; show then recolours and renames them
 * from each main screen view.
 */
#include "ui/indicator_panel.h"

#include <QPalette>

#include "core/format.h"

namespace kelmar::ui {
namespace {

constexpr int kPerRow = 11;
const Colour kPanelBack = rgb(0x24, 0x2C, 0x3C);
const Colour kLampOff = rgb(0x50, 0x50, 0x50);
const Colour kLampOn = rgb(0xFF, 0x30, 0x30);

}  // namespace

IndicatorPanel::IndicatorPanel(QWidget* parent) : TwipCanvas(kWidth, kHeight, parent) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(kPanelBack));
    setPalette(palette);
    setAutoFillBackground(true);
    for (int n = 0; n < static_cast<int>(lamps_.size()); ++n) {
        auto* lamp = new LabelWidget(this);
        lamp->setFontSpec("굴림", 8, true);
        lamp->setWordWrap(true);
        // Lamp n sits at column n % 11 and row n / 11. For example, lamp 23 is at column 1, row 2,
        // so its top left is at 1800, 2370 twips.
        place(lamp, {120 + (n % kPerRow) * 1680, 150 + (n / kPerRow) * 1110, 1560, 960});
        lamp->showView(LabelView{lampText(n, {}), kWhite, kLampOff, true});
        lamps_[static_cast<std::size_t>(n)] = lamp;
    }
}

std::string IndicatorPanel::lampText(int n, const std::string& name) {
    // An empty name leaves only the number, with no trailing line break.
    return name.empty() ? formatNumber(n, "0") : formatNumber(n, "0") + "\n" + name;
}

void IndicatorPanel::show(const MainScreenView& view) {
    for (std::size_t n = 0; n < lamps_.size(); ++n) {
        // Without a name list, every lamp shows only its number.
        const std::string& name = view.indicatorNames ? (*view.indicatorNames)[n] : std::string();
        lamps_[n]->showView(LabelView{lampText(static_cast<int>(n), name), kWhite,
                                      view.indicatorLamps[n] ? kLampOn : kLampOff, true});
    }
}

}  // namespace kelmar::ui
