/*
 * Shows the SetupModel's two grids as read-only tables and turns key presses on them into model
 * calls, so every rule about what a cell may hold stays in the model. One event filter serves both
 * tables and a single shared QLineEdit: digits and Enter go to keyOnCell or to the box methods,
 * and refresh() then copies the model's grid text, message and box state back onto the widgets.
 * The line edit never edits itself; placeBox lays it over the model's open cell with the model's
 * text. The store buttons call the model and report the outcome on the message line.
 */
#include "setup-utility/setup_window.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

namespace kelmar::setup {
namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

SetupWindow::SetupWindow(SetupModel& model, std::function<void()> changeCode, QWidget* parent)
    : QWidget(parent), model_(model) {
    setWindowTitle(q(kSetupWindowCaption));
    auto* layout = new QGridLayout(this);
    auto* title = new QLabel(q(kSetupWindowCaption), this);
    QFont big = title->font();
    big.setPointSize(14);
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title, 0, 0, 1, 2);

    // Tables are sized from the model's grids, so the grids must already be filled; the model's
    // constructor does that.
    scales_ = makeGrid(model_.scaleGrid());
    bins_ = makeGrid(model_.binGrid());
    auto* storeScales = new QPushButton(QStringLiteral("현상태저장"), this);
    auto* storeBins = new QPushButton(QStringLiteral("현상태저장"), this);
    auto* end = new QPushButton(QStringLiteral("작업종료"), this);
    layout->addWidget(new QLabel(QStringLiteral("저울 (Scale)"), this), 1, 0);
    layout->addWidget(scales_, 2, 0);
    layout->addWidget(storeScales, 2, 1, Qt::AlignTop);
    layout->addWidget(new QLabel(QStringLiteral("빈 (Bin)"), this), 3, 0);
    layout->addWidget(bins_, 4, 0);
    layout->addWidget(storeBins, 4, 1, Qt::AlignTop);

    message_ = new QLabel(this);
    message_->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    layout->addWidget(message_, 5, 0, 1, 2);
    auto* note = new QLabel(q(kRestartNote), this);
    note->setStyleSheet(QStringLiteral("color: #000080; font-weight: bold;"));
    layout->addWidget(note, 6, 0);
    auto* buttons = new QHBoxLayout;
    if (changeCode) {
        auto* code = new QPushButton(QStringLiteral("작업코드 변경"), this);
        connect(code, &QPushButton::clicked, this, [changeCode] { changeCode(); });
        buttons->addWidget(code);
    }
    buttons->addWidget(end);
    layout->addLayout(buttons, 6, 1);

    box_ = new QLineEdit(this);
    box_->hide();
    box_->installEventFilter(this);

    connect(storeScales, &QPushButton::clicked, this, [this] {
        status(model_.storeScales() ? QStringLiteral("저울 설정을 저장했습니다") : q(model_.message()));
    });
    connect(storeBins, &QPushButton::clicked, this, [this] {
        const bool stored = static_cast<bool>(model_.storeBins());
        status(stored ? QStringLiteral("빈 설정을 저장했습니다")
                      : q(model_.message().empty() ? std::string("저장하지 못했습니다") : model_.message()));
    });
    // Ends without saving whatever was not stored, as the plant builder expects.
    connect(end, &QPushButton::clicked, this, [] { QApplication::quit(); });
    refresh();
    // Every column of both grids shows without scrolling: each grid is as wide as its
    // columns and row names, and the window as wide as its widest grid.
    for (QTableWidget* table : {scales_, bins_}) {
        // The width is the vertical header width plus the summed column widths plus both frame
        // edges: 35 bin columns of 27 pixels give 945 pixels besides the row names.
        table->setMinimumWidth(table->verticalHeader()->sizeHint().width() + table->horizontalHeader()->length() +
                               2 * table->frameWidth());
    }
    resize(std::max(1180, layout->minimumSize().width()), 470);
}

QTableWidget* SetupWindow::makeGrid(const GridView& view) {
    // Row 0 and column 0 of the view become the Qt headers, so the table has one row and one
    // column fewer than the view.
    auto* table = new QTableWidget(view.rows - 1, view.cols - 1, this);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // The bin grid has a column for each of the 35 bins: narrow enough that all of them show.
    table->horizontalHeader()->setDefaultSectionSize(view.cols > 20 ? 27 : 60);
    table->horizontalHeader()->setMinimumSectionSize(20);
    table->verticalHeader()->setDefaultSectionSize(24);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height fits the header (26), each row at 24, and 4 more: the two-row bin grid gets 26 +
    // 48 + 4 = 78 pixels.
    table->setFixedHeight(26 + 24 * (view.rows - 1) + 4);
    table->installEventFilter(this);
    return table;
}

void SetupWindow::fillGrid(QTableWidget* table, const GridView& view) {
    for (int c = 1; c < view.cols; ++c) table->setHorizontalHeaderItem(c - 1, new QTableWidgetItem(q(view.at(0, c))));
    for (int r = 1; r < view.rows; ++r) {
        table->setVerticalHeaderItem(r - 1, new QTableWidgetItem(q(view.at(r, 0))));
        for (int c = 1; c < view.cols; ++c) {
            QTableWidgetItem* item = table->item(r - 1, c - 1);
            if (item == nullptr) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignCenter);
                table->setItem(r - 1, c - 1, item);
            }
            if (item->text() != q(view.at(r, c))) item->setText(q(view.at(r, c)));
        }
    }
}

void SetupWindow::refresh() {
    fillGrid(scales_, model_.scaleGrid());
    fillGrid(bins_, model_.binGrid());
    // The message label is only set here when the model has a message. An empty model message
    // leaves the last text, such as a store confirmation.
    if (!model_.message().empty()) message_->setText(q(model_.message()));
    placeBox();
}

void SetupWindow::status(const QString& text) {
    refresh();
    // refresh runs first so that its copy of the model's message cannot overwrite the status text.
    message_->setText(text);
}

void SetupWindow::placeBox() {
    const SetupEntryBox& box = model_.box();
    if (!box.open) {
        if (box_->isVisible()) box_->hide();
        return;
    }
    QTableWidget* table = box.grid == SetupGrid::Scales ? scales_ : bins_;
    // The cell's rectangle is in viewport coordinates. It is mapped to the window because the box
    // is a child of the window, not of the table.
    const QRect cell = table->visualItemRect(table->item(box.row - 1, box.col - 1));
    const QPoint at = table->viewport()->mapTo(this, cell.topLeft());
    box_->setGeometry(QRect(at, cell.size()));
    box_->setText(q(box.text));
    box_->show();
    box_->raise();
    box_->setFocus();
}

void SetupWindow::typeOnGrid(SetupGrid grid, int row, int col, char key) {
    model_.keyOnCell(grid, row, col, key);
    refresh();
}

bool SetupWindow::eventFilter(QObject* watched, QEvent* event) {
    // Losing focus closes the box without writing, as Escape does. Returning false lets the line
    // edit handle the event as usual.
    if (watched == box_ && event->type() == QEvent::FocusOut) {
        model_.closeBox();
        refresh();
        return false;
    }
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const QString text = key->text();
    // Only a single digit character becomes a key. Letters, signs and multi-character text give 0
    // and are ignored.
    const char typed = text.size() == 1 && text[0].isDigit() ? text[0].toLatin1() : 0;
    if (watched == box_) {
        if (enter) {
            model_.boxEnter();
        } else if (key->key() == Qt::Key_Backspace) {
            model_.boxBackspace();
        } else if (key->key() == Qt::Key_Escape) {
            model_.closeBox();
        } else if (typed != 0) {
            model_.boxKey(typed);
        }
        refresh();
        return true;  // the model decides what the box holds
    }
    auto* table = qobject_cast<QTableWidget*>(watched);
    // Keys that are neither Enter nor a digit, such as arrows, go on to the table, so the current
    // cell can still move.
    if (table == nullptr || (!enter && typed == 0)) return QWidget::eventFilter(watched, event);
    const SetupGrid grid = table == scales_ ? SetupGrid::Scales : SetupGrid::Bins;
    // Qt rows and columns are zero-based and the model's are one-based, hence the + 1.
    typeOnGrid(grid, table->currentRow() + 1, table->currentColumn() + 1, enter ? '\r' : typed);
    return true;
}

}  // namespace kelmar::setup
