#pragma once
// The environment settings screen (frmSet) over the main window: the option groups,
// the timer grid with the auxiliary outputs' names, the message grid, the print
// delay and waiting time, the print line's layout boxes and its preview, print and
// end. It draws the screen model's view and hands every click and key to the model;
// its print timer sends the sheet.
#include <QTimer>
#include <vector>

#include "screens/environment_screen.h"
#include "ui/grid_widget.h"
#include "ui/label_widget.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

class EnvironmentWindow : public TwipCanvas {
    Q_OBJECT
public:
    static constexpr int kWidth = 19200;
    static constexpr int kHeight = 14910;
    static constexpr int kTop = 450;

    explicit EnvironmentWindow(EnvironmentScreen& screen, QWidget* parent = nullptr);
    void refresh();
    /// One key (Qt::Key and its text); returns whether the screen took it.
    bool pressKey(int qtKey, const QString& text);

    /// The check box or option button of `option` that stores `value` (-1: a check box).
    LabelWidget* choice(int option, int value = -1) const;
    GridWidget* timerGrid() const { return timers_; }
    GridWidget* messageGrid() const { return messages_; }
    LabelWidget* delayLabel() const { return delay_; }
    LabelWidget* endButton() const { return end_; }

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

    EnvironmentScreen& screen_;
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
    QTimer printTimer_;
};

}  // namespace kelmar::ui
