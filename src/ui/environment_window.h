#pragma once
// The environment settings screen (frmSet) over the main window: the option groups,
// the timer grid with the auxiliary outputs' names, the message grid, the print
// delay and waiting time, the print line's layout boxes and its preview, print and
// end, and the mixer door's "close when empty". It draws the screen's published
// view; every click and key becomes a call on the screen model where it lives.
#include <vector>

#include "screens/environment_screen.h"
#include "ui/grid_widget.h"
#include "ui/label_widget.h"
#include "ui/model_actions.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

class EnvironmentWindow : public TwipCanvas {
    Q_OBJECT
public:
    static constexpr int kWidth = 19200;
    static constexpr int kHeight = 14655;
    static constexpr int kTop = 705;  // below the main screen's title row (status, date, screen number, print lines)

    EnvironmentWindow(const EnvironmentScreenView& view, ActOn<EnvironmentScreen> act, QWidget* parent = nullptr);
    void refresh();
    /// One key (Qt::Key and its text); returns whether the open screen has a use for it.
    bool pressKey(int qtKey, const QString& text);

    /// The check box or option button of `option` that stores `value` (-1: a check box).
    LabelWidget* choice(int option, int value = -1) const;
    GridWidget* timerGrid() const { return timers_; }
    GridWidget* messageGrid() const { return messages_; }
    LabelWidget* delayLabel() const { return delay_; }
    LabelWidget* endButton() const { return end_; }
    LabelWidget* closeWhenEmptyBox() const { return closeWhenEmpty_; }
    LabelWidget* idleAmpsBox() const { return idleAmps_; }
    LabelWidget* idleSettleBox() const { return idleSettle_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Choice {
        LabelWidget* label;
        int option;
        int value;
        std::string caption;
    };
    LabelWidget* addChoice(RectTwips rect, int option, int value, const std::string& caption);
    void buildGroups();
    void buildLayoutBoxes();
    void buildDoorLimits();

    const EnvironmentScreenView& view_;
    ActOn<EnvironmentScreen> act_;
    std::vector<Choice> choices_;
    std::array<LabelWidget*, 4> spacing_{};
    GridWidget* timers_ = nullptr;
    GridWidget* messages_ = nullptr;
    GridWidget* preview_ = nullptr;
    LabelWidget* textBox_ = nullptr;
    LabelWidget* delay_ = nullptr;
    LabelWidget* waiting_ = nullptr;
    LabelWidget* print_ = nullptr;
    LabelWidget* end_ = nullptr;
    LabelWidget* closeWhenEmpty_ = nullptr;
    LabelWidget* idleAmps_ = nullptr;
    LabelWidget* idleSettle_ = nullptr;
};

}  // namespace kelmar::ui
