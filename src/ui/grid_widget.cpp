/*
 * Draws a grid of text cells from a GridView and GridLayout in twips scaled to pixels, and turns
 * left clicks into cell signals. The setters store the layout, header counts and row colours and
 * then repaint. showGrid and showBox repaint only when what they show differs from what is stored.
 * Row heights and column widths come from the layout, with defaults for unsized entries. cellRect,
 * paintEvent and cellAt each sum these sizes from the top left, so they agree on where a cell is,
 * and a size of 0 hides its row or column.
 */
#include "ui/grid_widget.h"

#include <QMouseEvent>
#include <QPainter>

namespace kelmar::ui {
namespace {

// Twips used where the layout leaves a row or column unsized or marks it kGridDefaultSize.
constexpr int kDefaultRowTwips = 300;
constexpr int kDefaultColTwips = 900;

// Only row and column counts and cell texts are compared; any other difference in a GridView does
// not count as a change for showGrid.
bool sameGrid(const GridView& a, const GridView& b) {
    return a.rows == b.rows && a.cols == b.cols && a.cells == b.cells;
}

}  // namespace

GridWidget::GridWidget(QWidget* parent) : ScaledWidget(parent) {}

void GridWidget::setLayout(const GridLayout& layout) {
    layout_ = layout;
    update();
}

void GridWidget::setFixed(int rows, int cols) {
    fixedRows_ = rows;
    fixedCols_ = cols;
    update();
}

void GridWidget::setRowColours(std::vector<Colour> colours) {
    rowColours_ = std::move(colours);
    update();
}

void GridWidget::showGrid(const GridView& grid, int cursorRow, int cursorCol) {
    // Skips the repaint when neither the cells nor the cursor changed, so the per-tick refresh of
    // a steady grid draws nothing.
    if (sameGrid(grid, grid_) && cursorRow == cursorRow_ && cursorCol == cursorCol_) return;
    grid_ = grid;
    cursorRow_ = cursorRow;
    cursorCol_ = cursorCol;
    update();
}

void GridWidget::showBox(const EntryBoxView& box) {
    if (box.visible == box_.visible && box.text == box_.text && box.rect == box_.rect) return;
    box_ = box;
    update();
}

int GridWidget::rowHeight(int row) const {
    if (row < static_cast<int>(layout_.rowHeights.size())) {
        const int h = layout_.rowHeights[static_cast<std::size_t>(row)];
        // kGridDefaultSize in the layout stands for the default size, not for a literal height.
        return h == kGridDefaultSize ? kDefaultRowTwips : h;
    }
    // Rows the layout does not size share what is left of the grid's height.
    return kDefaultRowTwips;
}

int GridWidget::colWidth(int col) const {
    if (col < static_cast<int>(layout_.colWidths.size())) {
        const int w = layout_.colWidths[static_cast<std::size_t>(col)];
        return w == kGridDefaultSize ? kDefaultColTwips : w;
    }
    return kDefaultColTwips;
}

RectTwips GridWidget::cellRect(int row, int col) const {
    // Out of range cells give an empty rectangle. The top is the sum of all rows above, with
    // hidden rows adding 0: with three default rows, row 2 starts at 2 × 300 = 600 twips.
    if (row < 0 || col < 0 || row >= grid_.rows || col >= grid_.cols) return {};
    int top = 0;
    for (int r = 0; r < row; ++r) top += rowHeight(r);
    int left = 0;
    for (int c = 0; c < col; ++c) left += colWidth(c);
    return RectTwips{left, top, colWidth(col), rowHeight(row)};
}

// Falls back to the default face name and 10 points when the layout leaves them unset; the font is
// always bold and follows the widget's scale.
QFont GridWidget::gridFont() const {
    return screenFont(layout_.font.name.empty() ? std::string("굴림") : layout_.font.name,
                      layout_.font.points > 0 ? layout_.font.points : 10, true, scale());
}

QString GridWidget::cellText(int row, int col) const {
    if (row < 0 || col < 0 || row >= grid_.rows || col >= grid_.cols) return {};
    return QString::fromStdString(grid_.at(row, col));
}

QRectF GridWidget::cellTextRect(int row, int col) const {
    const RectTwips cell = cellRect(row, col);
    // The text room is the cell less 30 twips on each side, the same inset paintEvent uses, so
    // cellFont gives the font that is actually drawn.
    return QRectF(px(cell.left), px(cell.top), px(cell.width), px(cell.height)).adjusted(px(30), 0, -px(30), 0);
}

QFont GridWidget::cellFont(int row, int col) const {
    const QRectF room = cellTextRect(row, col);
    return fittedFont(gridFont(), cellText(row, col), room.width(), room.height());
}

void GridWidget::paintEvent(QPaintEvent*) {
    countPaint();
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xF4, 0xF4, 0xF4));
    const QFont font = gridFont();
    int top = 0;
    for (int r = 0; r < grid_.rows; ++r) {
        const int h = rowHeight(r);
        // A hidden row adds nothing to top, so the rows below it move up.
        if (h <= 0) continue;
        int left = 0;
        for (int c = 0; c < grid_.cols; ++c) {
            const int w = colWidth(c);
            if (w <= 0) continue;
            const QRectF cell(px(left), px(top), px(w), px(h));
            const bool fixed = r < fixedRows_ || c < fixedCols_;
            QColor back = fixed ? QColor(0xD4, 0xD0, 0xC8) : QColor(Qt::white);
            // The cursor highlight is never drawn on a header cell, even when the cursor stands
            // there.
            if (r == cursorRow_ && c == cursorCol_ && !fixed) back = QColor(0xFF, 0xFF, 0x99);
            painter.fillRect(cell, back);
            painter.setPen(QColor(0x80, 0x80, 0x80));
            painter.drawRect(cell.adjusted(0, 0, -0.5, -0.5));
            // Rows past the end of the colour list are drawn in black.
            const Colour fore = r < static_cast<int>(rowColours_.size()) ? rowColours_[static_cast<std::size_t>(r)] : kBlack;
            painter.setPen(toQColor(fore));
            // Header cells are centred; value cells are right-aligned only after
            // setRightAligned(true), and are centred otherwise.
            const Qt::Alignment align =
                fixed ? Qt::AlignCenter : (rightAligned_ ? (Qt::AlignRight | Qt::AlignVCenter) : Qt::AlignCenter);
            const QString text = QString::fromStdString(grid_.at(r, c));
            const QRectF room = cell.adjusted(px(30), 0, -px(30), 0);
            // Each cell's font is shrunk separately to fit that cell's own text.
            painter.setFont(fittedFont(font, text, room.width(), room.height()));
            painter.drawText(room, static_cast<int>(align) | Qt::TextSingleLine, text);
            left += w;
        }
        top += h;
    }
    // The entry box is drawn last, over the cells, in its own twip rectangle. A bar after its text
    // serves as the caret, and its border is at least one pixel wide.
    if (box_.visible) {
        const QRectF boxRect(px(box_.rect.left), px(box_.rect.top), px(box_.rect.width), px(box_.rect.height));
        painter.fillRect(boxRect, Qt::white);
        painter.setPen(QPen(QColor(0, 0, 160), std::max(1.0, px(30))));
        painter.drawRect(boxRect);
        painter.setPen(Qt::black);
        painter.setFont(font);
        painter.drawText(boxRect.adjusted(px(45), 0, -px(45), 0), Qt::AlignRight | Qt::AlignVCenter,
                         QString::fromStdString(box_.text) + QStringLiteral("|"));
    }
}

bool GridWidget::cellAt(const QPointF& at, int& row, int& col) const {
    // Converts pixels back to twips, the inverse of px, so the same sums as in paintEvent find the
    // cell.
    const double x = at.x() * kTwipsPerPixel / scale();
    const double y = at.y() * kTwipsPerPixel / scale();
    row = -1;
    col = -1;
    int top = 0;
    for (int r = 0; r < grid_.rows; ++r) {
        const int h = rowHeight(r);
        // Rows of zero height never match, so a click cannot land on a hidden row.
        if (h > 0 && y >= top && y < top + h) row = r;
        top += h;
    }
    int left = 0;
    for (int c = 0; c < grid_.cols; ++c) {
        const int w = colWidth(c);
        if (w > 0 && x >= left && x < left + w) col = c;
        left += w;
    }
    // Both a row and a column must be hit; a point below the last row or right of the last column
    // gives false.
    return row >= 0 && col >= 0;
}

void GridWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    int row = -1;
    int col = -1;
    if (cellAt(event->position(), row, col)) emit cellClicked(row, col);
}

void GridWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    int row = -1;
    int col = -1;
    if (cellAt(event->position(), row, col)) emit cellDoubleClicked(row, col);
}

}  // namespace kelmar::ui
