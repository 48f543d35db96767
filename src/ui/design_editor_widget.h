#pragma once
// The mix design screen drawn over the main window: the series filter, the design
// list, the input row, the quantity column with its save row, the delete buttons,
// the refusal line and the yes/no question. It draws the published view; clicks
// become commands for the design editor model; keys reach it through the keypad pass.
#include <QComboBox>
#include <functional>

#include "screens/design_editor_model.h"
#include "ui/grid_widget.h"
#include "ui/label_widget.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

/// What the design screen's controls do.
struct DesignEditorActions {
    std::function<void(int index)> chooseSeries;
    std::function<void()> toggleFilterSide;
    std::function<void(int row)> pickListRow;
    std::function<void(int col)> clickField;
    std::function<void(int row)> clickQuantityRow;  // a row of the quantity column, the save row after the slots
    std::function<void()> deleteDesign;
    std::function<void()> deleteAll;
    std::function<void()> close;
    std::function<void(bool yes)> answer;
};

class DesignEditorWidget : public TwipCanvas {
    Q_OBJECT
public:
    /// Placed on the main window once; it shows itself while the screen is open.
    DesignEditorWidget(const DesignEditorView& view, DesignEditorActions actions, QWidget* parent = nullptr);
    /// After each tick.
    void refresh();

    GridWidget* list() const { return list_; }
    GridWidget* inputRow() const { return input_; }
    GridWidget* quantities() const { return quantities_; }
    LabelWidget* button(const std::string& name) const;

private:
    void refreshQuestion();

    const DesignEditorView& view_;
    DesignEditorActions actions_;
    QComboBox* series_ = nullptr;
    LabelWidget* side_ = nullptr;
    GridWidget* list_ = nullptr;
    GridWidget* input_ = nullptr;
    GridWidget* quantities_ = nullptr;
    LabelWidget* deleteOne_ = nullptr;
    LabelWidget* deleteAll_ = nullptr;
    LabelWidget* close_ = nullptr;
    LabelWidget* message_ = nullptr;
    TwipCanvas* question_ = nullptr;
    LabelWidget* questionText_ = nullptr;
    LabelWidget* yes_ = nullptr;
    LabelWidget* no_ = nullptr;
    GridView inputGrid_;
    GridView quantityGrid_;
};

}  // namespace kelmar::ui
