#pragma once
// The dosing settings screen (frmDoSet) laid over the main window below its
// title row: the bin grid, the capacities and the scale grid, the step buttons or
// the apply-to-all button, print and end. It draws the screen model's view and
// hands every click and key to the model; its print timer sends the sheet.
#include <QTimer>

#include "screens/dosing_screen.h"
#include "ui/grid_widget.h"
#include "ui/label_widget.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

class DosingWindow : public TwipCanvas {
    Q_OBJECT
public:
    /// The screen's size: 19200 × 14910 twips, placed at top 450.
    static constexpr int kWidth = 19200;
    static constexpr int kHeight = 14910;
    static constexpr int kTop = 450;

    explicit DosingWindow(DosingScreen& screen, QWidget* parent = nullptr);
    /// After each tick and after every click or key.
    void refresh();
    /// One key (Qt::Key); returns whether the screen took it.
    bool pressKey(int qtKey);

    GridWidget* binGrid() const { return bin_; }
    GridWidget* scaleGrid() const { return scale_; }
    LabelWidget* printButton() const { return print_; }
    LabelWidget* endButton() const { return end_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    DosingScreen& screen_;
    LabelWidget* title_ = nullptr;
    std::array<LabelWidget*, 5> steps_{};
    LabelWidget* applyAll_ = nullptr;
    GridWidget* bin_ = nullptr;
    GridWidget* capacity_ = nullptr;
    GridWidget* scale_ = nullptr;
    LabelWidget* print_ = nullptr;
    LabelWidget* end_ = nullptr;
    QTimer printTimer_;
};

}  // namespace kelmar::ui
