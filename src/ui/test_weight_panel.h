#pragma once
// The simulator's test weights: a small window beside the virtual keypad with a
// "분동" menu and a panel to hang N kg on scale s or take it off, so that a scale
// can be calibrated on the simulated plant as on a real one.
#include <QWidget>

class QDoubleSpinBox;
class QLabel;
class QSpinBox;

namespace kelmar {
class SimulatedCard;
}

namespace kelmar::ui {

class TestWeightPanel : public QWidget {
    Q_OBJECT
public:
    explicit TestWeightPanel(SimulatedCard& card, QWidget* parent = nullptr);

    /// Hangs `kg` on scale `scale` (0 takes the weights off); used by the menu and tests.
    void place(int scale, double kg);

private:
    void showState();

    SimulatedCard& card_;
    QSpinBox* scale_ = nullptr;
    QDoubleSpinBox* kg_ = nullptr;
    QLabel* state_ = nullptr;
};

}  // namespace kelmar::ui
