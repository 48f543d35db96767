#include "screens/mixing_graph_view.h"

#include <algorithm>

namespace kelmar {
namespace {

constexpr int kMeasuredCurve = 3;
constexpr int kMixingPhase = 1;

std::vector<double> curve(const Plant& plant, int n, int seconds) {
    std::vector<double> points;
    points.reserve(static_cast<std::size_t>(seconds));
    for (int s = 1; s <= seconds; ++s) points.push_back(plant.SlumpCurves[n][s]);
    return points;
}

bool allZero(const std::vector<double>& points) {
    return std::all_of(points.begin(), points.end(), [](double v) { return v == 0; });
}

}  // namespace

MixingGraphView mixingGraphView(const Plant& plant, double axisMinimum, double axisMaximum) {
    MixingGraphView view;
    view.axisMinimum = axisMinimum;
    view.axisMaximum = axisMaximum;
    view.reference1 = curve(plant, 1, kMixingGraphSeconds);
    view.reference2 = curve(plant, 2, kMixingGraphSeconds);
    // A design without a stored reference leaves its curves at 0: nothing to draw.
    if (allZero(view.reference1)) view.reference1.clear();
    if (allZero(view.reference2)) view.reference2.clear();
    const int seconds = plant.mixer.MixerPhase == kMixingPhase
                            ? std::clamp(static_cast<int>(plant.mixer.MixSecond), 0, kMixingGraphSeconds)
                            : kMixingGraphSeconds;
    view.measured = curve(plant, kMeasuredCurve, seconds);
    if (plant.mixer.MixerPhase != kMixingPhase && allZero(view.measured)) view.measured.clear();
    return view;
}

}  // namespace kelmar
