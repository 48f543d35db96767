#pragma once
// The calibration screen (frmBuD) laid over the whole main window: the scale table,
// the feasibility check, the zero and test points with their entry box, the live
// values and the weight bar, OK, the code change, print and end. It draws the
// screen model's view and hands every click and key to the model.
#include <array>
#include <functional>
#include <map>
#include <string>

#include "screens/calibration_model.h"
#include "ui/grid_widget.h"
#include "ui/label_widget.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

class CalibrationWindow : public TwipCanvas {
    Q_OBJECT
public:
    static constexpr int kWidth = kScreenWidthTwips;
    static constexpr int kHeight = kScreenHeightTwips;

    explicit CalibrationWindow(CalibrationModel& screen, QWidget* parent = nullptr);
    /// After each tick and after every click or key.
    void refresh();
    /// One key (Qt::Key); returns whether the screen took it.
    bool pressKey(int qtKey);
    /// The control of each caption, for tests: "OK", "Zero점", "분동점", ...
    LabelWidget* button(const std::string& caption) const;
    GridWidget* table() const { return table_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    LabelWidget* text(RectTwips rect, double points, bool frame = false);
    LabelWidget* makeButton(RectTwips rect, const std::string& caption, std::function<void()> action);

    CalibrationModel& screen_;
    GridWidget* table_ = nullptr;
    std::map<std::string, LabelWidget*> buttons_;
    std::map<std::string, LabelWidget*> values_;
    LabelWidget* barFill_ = nullptr;
    std::array<LabelWidget*, 5> marks_{};
    int barTop_ = -1;
};

}  // namespace kelmar::ui
