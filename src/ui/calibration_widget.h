#pragma once
// The calibration screen laid over the whole main window: the scale table, the
// feasibility check, the zero and test points with their entry box, the live
// values and the weight bar, OK, the code change, print and end. It draws the
// published view; clicks become commands for the calibration model; digits,
// Enter, F2 and F8 reach the model through the keypad pass; Esc closes an open
// entry, then the screen, so the main screen is always one key away. The toggle
// "슬럼프분동" shows the slump panel right of the scale table.
#include <QEvent>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "screens/calibration_model.h"
#include "ui/grid_widget.h"
#include "ui/label_widget.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

/// What the calibration screen's controls do.
struct CalibrationActions {
    std::function<void(int scale)> selectScale;  // a double click on the scale's table row
    std::function<void()> stepTestLoad;
    std::function<void()> takeEmptyCount;
    std::function<void()> takeLoadedCount;
    std::function<void()> toggleSkip;
    std::function<void()> openZeroEntry;
    std::function<void()> openTestEntry;
    std::function<void()> confirm;
    std::function<void()> changeCode;
    std::function<void()> print;
    std::function<void()> close;
    std::function<void()> escape;  // an open entry closes, else the screen
    std::function<void()> toggleSlump;
    std::function<void(int setting)> openSlumpEntry;  // a click on the label of slump setting 3 or 4
    std::function<void()> confirmSlump;
};

class CalibrationWidget : public TwipCanvas {
    Q_OBJECT
public:
    static constexpr int kWidth = kScreenWidthTwips;
    static constexpr int kHeight = kScreenHeightTwips;

    /// Placed on the main window once; it shows itself while the screen is open.
    CalibrationWidget(const CalibrationView& view, CalibrationActions actions, QWidget* parent = nullptr);
    /// After each tick.
    void refresh();

    /// The control of each caption, for tests: "OK", "Zero점", "분동점", ...
    LabelWidget* button(const std::string& caption) const;
    GridWidget* table() const { return table_; }
    /// The slump panel's value label of setting 1..4, 5 the factor, 6 the live slump, 7 the raw count.
    LabelWidget* slumpValue(int n) const { return n >= 1 && n <= 7 ? slumpValues_[static_cast<std::size_t>(n - 1)] : nullptr; }

protected:
    /// Esc on the window that holds the screen, while it is open.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LabelWidget* text(RectTwips rect, double points, bool frame = false);
    void makeButton(RectTwips rect, const std::string& caption, const std::function<void()>& action);
    void makeSlumpPanel();
    void refreshSlumpPanel();

    const CalibrationView& view_;
    CalibrationActions actions_;
    GridWidget* table_ = nullptr;
    GridView tableShown_;
    std::map<std::string, LabelWidget*> buttons_;
    std::map<std::string, LabelWidget*> values_;
    LabelWidget* barFill_ = nullptr;
    LabelWidget* setMarker_ = nullptr;
    std::array<LabelWidget*, 5> marks_{};
    int barTop_ = -1;
    std::string setMarkerKg_ = "-";  // what the marker shows; never a captured value at first
    std::vector<QWidget*> slumpParts_;  // shown and hidden with the panel
    std::array<LabelWidget*, 7> slumpValues_{};
};

}  // namespace kelmar::ui
