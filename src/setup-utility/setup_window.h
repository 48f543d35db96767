#pragma once
// The set-up window " Full Scale 변경": the scale grid and the bin grid with a
// "현상태저장" button beside each, "작업종료", the change of the operator's own
// access code, the last refusal and the reminder that the controller takes the
// stored set-up only at its next start. Keys typed on a grid go to the model.
#include <QWidget>
#include <functional>

#include "setup-utility/setup_model.h"

class QLabel;
class QLineEdit;
class QTableWidget;

namespace kelmar::setup {

class SetupWindow : public QWidget {
    Q_OBJECT
public:
    /// `changeCode` asks for and stores a new code; empty: no such button.
    SetupWindow(SetupModel& model, std::function<void()> changeCode, QWidget* parent = nullptr);

    /// Redraws both grids, the box and the message from the model.
    void refresh();
    /// Types `key` on the current cell of a grid as the keyboard would (tests, keys).
    void typeOnGrid(SetupGrid grid, int row, int col, char key);
    /// The table widget of a grid (tests).
    QTableWidget* table(SetupGrid grid) const { return grid == SetupGrid::Scales ? scales_ : bins_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableWidget* makeGrid(const GridView& view);
    void fillGrid(QTableWidget* table, const GridView& view);
    void placeBox();
    void status(const QString& text);

    SetupModel& model_;
    QTableWidget* scales_ = nullptr;
    QTableWidget* bins_ = nullptr;
    QLineEdit* box_ = nullptr;
    QLabel* message_ = nullptr;
};

}  // namespace kelmar::setup
