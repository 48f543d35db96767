#pragma once
// One current dial of the plant mimic: a round scale in amperes from 0 to the
// channel's full current with major and minor divisions, the needle at the
// measured current, the red mark at the overload current, the channel's green
// reference marker, the dial and frame colours of its kind and the overload lamp.
#include "core/views.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

struct DialState {
    double maximum = 0;
    double majorStep = 0;
    double minorStep = 0;
    double marker = 0;
    double limit = 0;   // the overload current: red mark and red zone up to full scale
    Colour dialColour = kWhite;
    Colour frameColour = kWhite;
    double amps = 0;
    bool overload = false;
    bool operator==(const DialState&) const = default;
};

class AmmeterDial : public ScaledWidget {
    Q_OBJECT
public:
    explicit AmmeterDial(QWidget* parent = nullptr);
    /// The mimic's refresh; the needle moves only when the current changes by a
    /// tenth of an ampere or more, the precision the current label shows.
    void showState(const DialState& state);
    const DialState& state() const { return state_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DialState state_;
};

}  // namespace kelmar::ui
