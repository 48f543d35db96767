#pragma once
// The main screen's indicator lamps 0..65 in six rows of eleven: each lamp shows
// its number and the name the site's lamp label file gives it, and lights red
// while its indicator input is on.
#include <array>

#include "core/views.h"
#include "ui/label_widget.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

class IndicatorPanel : public TwipCanvas {
    Q_OBJECT
public:
    static constexpr int kWidth = 18600;
    static constexpr int kHeight = 6900;

    explicit IndicatorPanel(QWidget* parent = nullptr);

    /// After each tick: the lamps' states and names from the main screen's view.
    void show(const MainScreenView& view);
    /// Lamp 0..65; used by tests.
    const LabelWidget* lamp(int n) const { return lamps_.at(static_cast<std::size_t>(n)); }

    /// What lamp n shows: its number, and its name on the lines below when it has one.
    static std::string lampText(int n, const std::string& name);

private:
    std::array<LabelWidget*, 66> lamps_{};
};

}  // namespace kelmar::ui
