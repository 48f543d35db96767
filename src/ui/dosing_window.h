#pragma once
// The dosing settings screen (frmDoSet) laid over the main window below its
// title row: the bin grid, the capacities and the scale grid, the step buttons or
// the apply-to-all button, the per-scale dosing switches, print and end. It draws
// the screen's published view; every click and key becomes a call on the screen
// model where the model lives.
#include <array>

#include "screens/dosing_screen.h"
#include "ui/grid_widget.h"
#include "ui/label_widget.h"
#include "ui/model_actions.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

class DosingWindow : public TwipCanvas {
    Q_OBJECT
public:
    /// The screen's size: 19200 × 14910 twips, placed at top 450.
    static constexpr int kWidth = 19200;
    static constexpr int kHeight = 14655;
    static constexpr int kTop = 705;  // below the main screen's title row (status, date, screen number, print lines)

    DosingWindow(const DosingScreenView& view, ActOn<DosingScreen> act, QWidget* parent = nullptr);
    /// After each new view.
    void refresh();
    /// One key (Qt::Key); returns whether the open screen has a use for it.
    bool pressKey(int qtKey);

    GridWidget* binGrid() const { return bin_; }
    GridWidget* scaleGrid() const { return scale_; }
    LabelWidget* printButton() const { return print_; }
    LabelWidget* endButton() const { return end_; }
    /// The "aim at the set point" switch of scale n (1..16).
    LabelWidget* aimSwitch(int n) const { return aim_[static_cast<std::size_t>(n - 1)]; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layOut();

    const DosingScreenView& view_;
    ActOn<DosingScreen> act_;
    LabelWidget* title_ = nullptr;
    std::array<LabelWidget*, 5> steps_{};
    LabelWidget* applyAll_ = nullptr;
    GridWidget* bin_ = nullptr;
    GridWidget* capacity_ = nullptr;
    GridWidget* scale_ = nullptr;
    LabelWidget* learnCaption_ = nullptr;
    LabelWidget* aimCaption_ = nullptr;
    std::array<LabelWidget*, kScaleRows> learn_{};
    std::array<LabelWidget*, kScaleRows> aim_{};
    LabelWidget* print_ = nullptr;
    LabelWidget* end_ = nullptr;
};

}  // namespace kelmar::ui
