#pragma once
// The simulator's test weights: a small window beside the virtual keypad with a
// "분동" menu and a panel to hang N kg on scale s or take it off, so that a scale
// can be calibrated on the simulated plant as on a real one. The weights are hung
// by commands on the plant thread; the panel shows what it has hung.
#include <QWidget>
#include <array>
#include <functional>

class QDoubleSpinBox;
class QLabel;
class QSpinBox;

namespace kelmar::ui {

class TestWeightPanel : public QWidget {
    Q_OBJECT
public:
    /// `hang` puts `kg` on scale `scale` of the simulated plant (0 takes the weights off).
    using Hang = std::function<void(int scale, double kg)>;
    explicit TestWeightPanel(Hang hang, QWidget* parent = nullptr);

    /// Hangs `kg` on scale `scale`; used by the menu, the buttons and tests.
    void place(int scale, double kg);

private:
    void showState();

    Hang hang_;
    std::array<double, 17> hung_{};  // kg per scale 1..16, as this panel hung them
    QSpinBox* scale_ = nullptr;
    QDoubleSpinBox* kg_ = nullptr;
    QLabel* state_ = nullptr;
};

}  // namespace kelmar::ui
