#pragma once
// The ammeter settings screen (frmAm) over the main window: the settings grid of the
// 16 channels, the live grid, the zero button beside the cursor's row, the captions
// on the overload outputs and the end button. It draws the screen's published view;
// clicks and keys become calls on the screen model where it lives.
#include "screens/ammeter_screen.h"
#include "ui/grid_widget.h"
#include "ui/label_widget.h"
#include "ui/model_actions.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

class AmmeterWindow : public TwipCanvas {
    Q_OBJECT
public:
    static constexpr int kWidth = 15900;
    static constexpr int kHeight = 8700;

    AmmeterWindow(const AmmeterScreenView& view, ActOn<AmmeterScreen> act, QWidget* parent = nullptr);
    void refresh();
    /// One key (Qt::Key and its text); returns whether the open screen took it (all keys).
    bool pressKey(int qtKey, const QString& text);

    GridWidget* settingsGrid() const { return settings_; }
    LabelWidget* endButton() const { return end_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    const AmmeterScreenView& view_;
    ActOn<AmmeterScreen> act_;
    GridWidget* settings_ = nullptr;
    GridWidget* live_ = nullptr;
    LabelWidget* zero_ = nullptr;
    LabelWidget* end_ = nullptr;
};

}  // namespace kelmar::ui
