/*
 * Builds the mixing graph from the plant's stored slump curves: two reference curves and the
 * measured curve, one point per second. It then picks a current axis that fits every point.
 */
#include "screens/mixing_graph_view.h"

#include <algorithm>

namespace kelmar {
namespace {

constexpr int kMeasuredCurve = 3;
constexpr int kMixingPhase = 1;
constexpr int kSlumpChannel = 1;

// Takes points 1..seconds of curve n, so a request of 0 seconds gives an empty curve.
std::vector<double> curve(const Plant& plant, int n, int seconds) {
    std::vector<double> points;
    points.reserve(static_cast<std::size_t>(seconds));
    for (int s = 1; s <= seconds; ++s) points.push_back(plant.SlumpCurves[n][s]);
    return points;
}

bool allZero(const std::vector<double>& points) {
    return std::all_of(points.begin(), points.end(), [](double v) { return v == 0; });
}

void chooseAxis(MixingGraphView& view, double fullAmps) {
    bool any = false;
    double lowest = 0;
    double highest = 0;
    for (const std::vector<double>* points : {&view.reference1, &view.reference2, &view.measured}) {
        for (double v : *points) {
            lowest = any ? std::min(lowest, v) : v;
            highest = any ? std::max(highest, v) : v;
            any = true;
        }
    }
    // The caller's range is kept only when it is non-empty and holds every point, or when there
    // are no points at all.
    const bool limitsHold = view.axisMaximum > view.axisMinimum &&
                            (!any || (lowest >= view.axisMinimum && highest <= view.axisMaximum));
    if (limitsHold) return;
    // The new range always includes 0 and the channel's full scale. For example, full scale 100
    // with points 5..120 gives an axis of 0..120.
    view.axisMinimum = std::min(0.0, lowest);
    view.axisMaximum = std::max(fullAmps, highest);
    // A channel without a full scale and nothing measured yet: any range will do.
    if (view.axisMaximum <= view.axisMinimum) view.axisMaximum = view.axisMinimum + 1;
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
    view.mixing = plant.mixer.MixerPhase == kMixingPhase;
    // While mixing, the curve runs only to the elapsed mixing second. Otherwise it runs the full
    // length and is dropped if it is all zero.
    const int seconds = view.mixing ? std::clamp(static_cast<int>(plant.mixer.MixSecond), 0, kMixingGraphSeconds)
                                    : kMixingGraphSeconds;
    view.measured = curve(plant, kMeasuredCurve, seconds);
    if (!view.mixing && allZero(view.measured)) view.measured.clear();
    chooseAxis(view, plant.ammeters[kSlumpChannel].FullAmp);
    return view;
}

}  // namespace kelmar
