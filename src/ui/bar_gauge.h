#pragma once
// A scale's vertical gauge on the plant mimic: the level bar that rises with
// the weight beside a kg scale with its numbers, the set-point slider on a
// scale from 0 to the scale's capacity, and the two signal lamps (feeding near
// the top, discharging near the bottom).
#include "ui/twip_canvas.h"

namespace kelmar::ui {

/// What a gauge shows; compared as a whole, so the gauge repaints only on change.
struct BarGaugeState {
    int barTopTwips = 4575;      // top of the level bar within the 4575-twip column: 0 full, 4575 empty
    double sliderMaximum = 10;   // the set-point scale's top
    double setPoint = 0;         // slider value (set point × graph ratio)
    double kgFullScale = 0;      // kg at the top of the column; 0: plain ticks without numbers
    bool feeding = false;        // upper signal lamp
    bool discharging = false;    // lower signal lamp
    bool wideFeed = false;       // the feeding lamp is large in coarse feed
    bool operator==(const BarGaugeState&) const = default;
};

inline constexpr int kBarColumnTwips = 4575;
/// The slider's own scale when the scale has no capacity yet.
inline constexpr double kDefaultSliderMaximum = 10;

/// The labelled divisions of a kg scale from 0 to `full`: a round step (1, 2, 2.5
/// or 5 times a power of ten) giving at most five divisions. 0 for no scale.
double gaugeKgStep(double full);

class BarGauge : public ScaledWidget {
    Q_OBJECT
public:
    explicit BarGauge(QWidget* parent = nullptr);
    /// The mimic's refresh after each tick.
    void showState(const BarGaugeState& state);
    const BarGaugeState& state() const { return state_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BarGaugeState state_;
};

}  // namespace kelmar::ui
