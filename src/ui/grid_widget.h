#pragma once
// A grid of text cells as the screens use it for tables and data entry: row
// heights and column widths in twips (0 hides a row or column), a fixed first
// row and column drawn as headers, the cursor cell of an entry grid, and an
// entry box laid over the cursor cell while a value is typed.
#include <vector>

#include "core/views.h"
#include "screens/mimic_view.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

class GridWidget : public ScaledWidget {
    Q_OBJECT
public:
    explicit GridWidget(QWidget* parent = nullptr);

    /// Set when the window is built and when the model lays the grid out again.
    void setLayout(const GridLayout& layout);
    /// Which leading rows and columns are headers (grey, not selectable).
    void setFixed(int rows, int cols);
    /// Per-row text colours; rows beyond the list are black.
    void setRowColours(std::vector<Colour> colours);
    /// Right-aligns the value cells (numbers).
    void setRightAligned(bool right) { rightAligned_ = right; }

    /// The refresh after each tick: repaints only when a cell, the cursor or
    /// the box changed. `cursorRow` < 0 shows no cursor.
    void showGrid(const GridView& grid, int cursorRow = -1, int cursorCol = -1);
    void showBox(const EntryBoxView& box);

    /// The twip rectangle of cell (row, col) within the grid; empty when hidden.
    RectTwips cellRect(int row, int col) const;
    /// The text of cell (row, col) as shown, the font it is drawn in (the grid's font,
    /// smaller where the text would not fit the cell) and the room it is drawn in, pixels.
    QString cellText(int row, int col) const;
    QFont cellFont(int row, int col) const;
    QRectF cellTextRect(int row, int col) const;

signals:
    /// A click on a cell, rows and columns from 0 as the grid numbers them.
    void cellClicked(int row, int col);
    /// A double click on a cell (a list row picked).
    void cellDoubleClicked(int row, int col);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    /// The cell under a point in pixels; false when there is none.
    bool cellAt(const QPointF& at, int& row, int& col) const;
    int rowHeight(int row) const;
    int colWidth(int col) const;
    QFont gridFont() const;

    GridLayout layout_;
    GridView grid_;
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int cursorRow_ = -1;
    int cursorCol_ = -1;
    EntryBoxView box_;
    std::vector<Colour> rowColours_;
    bool rightAligned_ = false;
};

}  // namespace kelmar::ui
