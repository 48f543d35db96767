/*
 * Builds the mix design screen once and redraws it from the bound DesignEditorView on each
 * refresh. The constructor lays out the series combo, the filter-side button, the design list, the
 * input row, the quantity column, the delete and close buttons, the message line and a hidden
 * yes/no panel. It wires each control's signal to its DesignEditorActions entry, and an entry left
 * empty turns that control into a no-op. The view is held by reference, so it must outlive the
 * widget. refresh shows or hides the screen, rebuilds both grids and their layouts, puts the entry
 * box over whichever grid holds the cursor, then updates the question panel.
 */
#include "ui/design_editor_widget.h"

#include <QPalette>
#include <algorithm>
#include <iterator>

#include "ui/dialogs/dialog_frame.h"

namespace kelmar::ui {
namespace {

// The list and the quantity column share this top and height, and the bottom buttons share the
// input row's top.
constexpr int kListTop = 1140;
constexpr int kListHeight = 7560;
constexpr int kInputTop = 9000;
constexpr int kQuantityLeft = 14700;
// Height of the input row's heading line and of every quantity row, so the two grids line up row
// for row.
constexpr int kRow = 420;
const Colour kScreenBack = rgb(0xD8, 0xDC, 0xE4);
const Colour kButtonBack = rgb(0xC8, 0xCC, 0xD4);

const char* const kInputHeadings[kDesignFieldCount] = {"코드", "골재", "강도", "슬럼프", "시간", "Wr", "용량", "계절"};
// These widths add up to 6400 twips (900+700+900+900+800+600+900+700), which is the width the
// input row is placed with below.
const int kInputWidths[kDesignFieldCount] = {900, 700, 900, 900, 800, 600, 900, 700};

// Draws its caption at once, so the button looks right before the first refresh.
LabelWidget* makeButton(TwipCanvas* canvas, RectTwips rect, const std::string& caption) {
    LabelWidget* b = dialogLabel(canvas, rect, 11);
    b->setFrame(true);
    b->setCursor(Qt::PointingHandCursor);
    b->showView(LabelView{caption, kBlack, kButtonBack, true});
    return b;
}

}  // namespace

DesignEditorWidget::DesignEditorWidget(const DesignEditorView& view, DesignEditorActions actions, QWidget* parent)
    : TwipCanvas(kScreenWidthTwips, kScreenHeightTwips, parent), view_(view), actions_(std::move(actions)) {
    // dressDialog fills the face with the dialog grey; the palette set next replaces it with the
    // screen's own background, so this order must be kept.
    dressDialog(this, kScreenWidthTwips, "배합 등록");
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(kScreenBack));
    setPalette(palette);

    // The combo's items are read only here; refresh later moves only the selection.
    series_ = new QComboBox(this);
    for (const std::string& item : view_.filterItems) series_->addItem(QString::fromStdString(item));
    place(series_, {300, 600, 2100, 420});
    // activated fires only on a user's choice, so refresh calling setCurrentIndex does not echo
    // back as a command.
    connect(series_, &QComboBox::activated, this, [this](int index) {
        if (actions_.chooseSeries) actions_.chooseSeries(index);
    });
    side_ = makeButton(this, {2500, 600, 700, 420}, "앞");
    connect(side_, &LabelWidget::clicked, this, [this] {
        if (actions_.toggleFilterSide) actions_.toggleFilterSide();
    });

    list_ = new GridWidget(this);
    list_->setFixed(1, 0);
    place(list_, {300, kListTop, 14100, kListHeight});
    // Only a double click picks a design; the column is ignored.
    connect(list_, &GridWidget::cellDoubleClicked, this, [this](int row, int) {
        if (actions_.pickListRow) actions_.pickListRow(row);
    });

    GridLayout inputLayout;
    inputLayout.rowHeights = {kRow, 480};
    inputLayout.font = FontSpec{"굴림체", 11, true};
    inputLayout.colWidths.assign(std::begin(kInputWidths), std::end(kInputWidths));
    input_ = new GridWidget(this);
    input_->setLayout(inputLayout);
    input_->setFixed(1, 0);
    place(input_, {300, kInputTop, 6400, 900});
    // Row 0 holds the headings, filled once here; refresh rewrites only row 1.
    inputGrid_.resize(2, kDesignFieldCount);
    for (int c = 0; c < kDesignFieldCount; ++c) inputGrid_.at(0, c) = kInputHeadings[c];
    // Any cell, heading or value, passes its column on as the field index.
    connect(input_, &GridWidget::cellClicked, this, [this](int, int col) {
        if (actions_.clickField) actions_.clickField(col);
    });

    quantities_ = new GridWidget(this);
    quantities_->setFixed(1, 1);
    quantities_->setRightAligned(true);
    // Starts at 14700 twips, which leaves a 300-twip gap after the list's right edge at 14400.
    place(quantities_, {kQuantityLeft, kListTop, 4200, kListHeight});
    connect(quantities_, &GridWidget::cellClicked, this, [this](int row, int) {
        if (actions_.clickQuantityRow) actions_.clickQuantityRow(row);
    });

    deleteOne_ = makeButton(this, {7200, kInputTop, 2200, 600}, "배합삭제");
    deleteAll_ = makeButton(this, {9600, kInputTop, 2600, 600}, "전체배합삭제");
    close_ = makeButton(this, {12400, kInputTop, 2000, 600}, "닫기 (F8)");
    connect(deleteOne_, &LabelWidget::clicked, this, [this] {
        if (actions_.deleteDesign) actions_.deleteDesign();
    });
    connect(deleteAll_, &LabelWidget::clicked, this, [this] {
        if (actions_.deleteAll) actions_.deleteAll();
    });
    connect(close_, &LabelWidget::clicked, this, [this] {
        if (actions_.close) actions_.close();
    });
    message_ = dialogLabel(this, {300, 10200, 14100, 480}, 12);
    message_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // A child canvas laid over the middle of the screen; refreshQuestion shows it only while the
    // view's question is open.
    question_ = new TwipCanvas(9000, 3000, this);
    dressDialog(question_, 9000, "확인");
    place(question_, {5100, 4200, 9000, 3000});
    questionText_ = dialogLabel(question_, {300, 600, 8400, 1200}, 12);
    yes_ = makeButton(question_, {1800, 2100, 2400, 600}, "예 (F1)");
    no_ = makeButton(question_, {4800, 2100, 2400, 600}, "아니오 (F2)");
    connect(yes_, &LabelWidget::clicked, this, [this] {
        if (actions_.answer) actions_.answer(true);
    });
    connect(no_, &LabelWidget::clicked, this, [this] {
        if (actions_.answer) actions_.answer(false);
    });
    question_->hide();
    // Both stay hidden until refresh finds the view open.
    hide();
}

// Looks up by short name, so "닫기" finds the "닫기 (F8)" button; an unknown name gives nullptr.
LabelWidget* DesignEditorWidget::button(const std::string& name) const {
    if (name == "배합삭제") return deleteOne_;
    if (name == "전체배합삭제") return deleteAll_;
    if (name == "닫기") return close_;
    if (name == "예") return yes_;
    if (name == "아니오") return no_;
    return nullptr;
}

void DesignEditorWidget::refresh() {
    const DesignEditorView& v = view_;
    // Visibility changes only when it differs from the view, so refresh does not make extra show
    // and hide calls.
    if (isVisible() != v.open) setVisible(v.open);
    if (!v.open) return;
    raise();

    // The combo's first item stands before series 0: series 0 selects index 1, and series -1
    // selects index 0.
    const int series = v.filter.series + 1;
    if (series_->currentIndex() != series) series_->setCurrentIndex(series);
    side_->showView(LabelView{v.filterCaption, kBlack, kButtonBack, true});

    GridLayout listLayout;
    listLayout.font = FontSpec{"굴림체", 10, false};
    // At least one 360-twip row is kept, so an empty list still gets a layout.
    listLayout.rowHeights.assign(static_cast<std::size_t>(std::max(v.list.rows, 1)), 360);
    listLayout.colWidths = {810, 1500, 600, 450, 750, 120};
    // The first six columns have fixed widths, and each further column is 720 wide: a 9-column
    // list adds three columns of 720.
    for (int c = 6; c < v.list.cols; ++c) listLayout.colWidths.push_back(720);
    list_->setLayout(listLayout);
    list_->showGrid(v.list);

    for (int c = 0; c < kDesignFieldCount; ++c) inputGrid_.at(1, c) = v.fields[static_cast<std::size_t>(c)];
    // The cursor sits on row 1 at the current field only while the quantity column is not active;
    // -1 hides it.
    input_->showGrid(inputGrid_, v.inQuantities ? -1 : 1, v.inQuantities ? -1 : v.field);

    const int slotCount = static_cast<int>(v.quantities.size());
    // One heading row, one row per slot and a save row: 10 slots give 12 rows, with the save row
    // at row 11.
    quantityGrid_.resize(slotCount + 2, 2);
    quantityGrid_.at(0, 0) = "재료";
    quantityGrid_.at(0, 1) = "㎥당";
    for (int k = 1; k <= slotCount; ++k) {
        quantityGrid_.at(k, 0) = v.slotNames[static_cast<std::size_t>(k - 1)];
        quantityGrid_.at(k, 1) = v.quantities[static_cast<std::size_t>(k - 1)];
    }
    quantityGrid_.at(slotCount + 1, 0) = "저 장";
    quantityGrid_.at(slotCount + 1, 1) = "Enter";
    GridLayout quantityLayout;
    quantityLayout.font = FontSpec{"굴림체", 11, true};
    quantityLayout.rowHeights.assign(static_cast<std::size_t>(slotCount + 2), kRow);
    quantityLayout.colWidths = {1800, 2100};
    quantities_->setLayout(quantityLayout);
    // The save row constant maps to the last grid row. Any other quantityRow is used as a grid row
    // as it stands, and row 0 is the heading.
    const int cursorRow = v.quantityRow == kDesignSaveRow ? slotCount + 1 : v.quantityRow;
    quantities_->showGrid(quantityGrid_, v.inQuantities ? cursorRow : -1, v.inQuantities ? 1 : -1);

    EntryBoxView box;
    box.visible = v.boxOpen;
    box.text = v.boxText;
    // The entry box is drawn only over the cell under the cursor, and an empty EntryBoxView clears
    // it from the other grid.
    if (v.inQuantities) {
        box.rect = quantities_->cellRect(cursorRow, 1);
        quantities_->showBox(box);
        input_->showBox(EntryBoxView{});
    } else {
        box.rect = input_->cellRect(1, v.field);
        input_->showBox(box);
        quantities_->showBox(EntryBoxView{});
    }
    // The red message shows only while it has text.
    message_->showView(LabelView{v.message, kRed, kScreenBack, !v.message.empty()});
    refreshQuestion();
}

void DesignEditorWidget::refreshQuestion() {
    const DesignQuestion& q = view_.question;
    if (question_->isVisible() != q.open) question_->setVisible(q.open);
    if (!q.open) return;
    question_->raise();
    questionText_->showView(LabelView{q.caption, kBlack, kDialogBack, true});
}

}  // namespace kelmar::ui
