#include "ui/dosing_window.h"

#include <QKeyEvent>

#include "ui/dialogs/dialog_frame.h"

namespace kelmar::ui {
namespace {

const Colour kScreenBack = rgb(0xD8, 0xE4, 0xF0);

int gridWidth(const GridLayout& layout) {
    int width = 30;
    for (int w : layout.colWidths) width += std::max(0, w);
    return width;
}

int gridHeight(const GridLayout& layout) {
    int height = 30;
    for (int h : layout.rowHeights) height += std::max(0, h);
    return height;
}

int digitOf(int qtKey) { return qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9 ? qtKey - Qt::Key_0 : -1; }

}  // namespace

DosingWindow::DosingWindow(DosingScreen& screen, QWidget* parent)
    : TwipCanvas(kWidth, kHeight, parent), screen_(screen) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(kScreenBack));
    setPalette(palette);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);

    title_ = dialogLabel(this, {300, 150, 5400, 600}, 16);
    for (int i = 0; i < 5; ++i) {
        steps_[static_cast<std::size_t>(i)] = dialogLabel(this, {6000 + i * 1320, 150, 1200, 600}, 12);
        LabelWidget* b = steps_[static_cast<std::size_t>(i)];
        b->setFrame(true);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &LabelWidget::clicked, this, [this, i] { screen_.selectStep(i + 1); refresh(); });
    }
    applyAll_ = dialogLabel(this, {6000, 150, 3600, 600}, 12);
    applyAll_->setFrame(true);
    applyAll_->setCursor(Qt::PointingHandCursor);
    connect(applyAll_, &LabelWidget::clicked, this, [this] { screen_.applyToAll(); refresh(); });

    bin_ = new GridWidget(this);
    bin_->setRightAligned(true);
    capacity_ = new GridWidget(this);
    capacity_->setRightAligned(true);
    capacity_->setFixed(0, 1);
    scale_ = new GridWidget(this);
    scale_->setRightAligned(true);
    connect(bin_, &GridWidget::cellClicked, this, [this](int r, int c) { screen_.clickBinCell(r, c); refresh(); });
    connect(scale_, &GridWidget::cellClicked, this, [this](int r, int c) { screen_.clickScaleCell(r, c); refresh(); });

    print_ = dialogLabel(this, {12300, 13500, 2700, 750}, 13);
    end_ = dialogLabel(this, {15300, 13500, 3300, 750}, 13);
    for (auto [b, text] : {std::pair{print_, "출  력"}, std::pair{end_, "작업종료[F8]"}}) {
        b->setFrame(true);
        b->setCursor(Qt::PointingHandCursor);
        b->showView(LabelView{text, kBlack, kDialogButtonBack, true});
    }
    connect(print_, &LabelWidget::clicked, this, [this] {
        if (screen_.print()) printTimer_.start(std::max(100, screen_.printIntervalMs()));
        refresh();
    });
    connect(end_, &LabelWidget::clicked, this, [this] { (void)screen_.close(); refresh(); });
    connect(&printTimer_, &QTimer::timeout, this, [this] {
        screen_.printTick();
        if (!screen_.view().printing) printTimer_.stop();
    });
    hide();
}

void DosingWindow::refresh() {
    const DosingScreenView& v = screen_.view();
    if (isVisible() != v.open) {
        setVisible(v.open);
        if (v.open) {
            // The grids are laid out once per opening: the materials may have changed.
            bin_->setLayout(v.binLayout);
            place(bin_, {300, 900, std::min(18600, gridWidth(v.binLayout)), gridHeight(v.binLayout)});
            capacity_->setLayout(v.capacityLayout);
            place(capacity_, {300, 4800, gridWidth(v.capacityLayout), gridHeight(v.capacityLayout)});
            scale_->setLayout(v.scaleLayout);
            place(scale_, {300, 5300, gridWidth(v.scaleLayout), gridHeight(v.scaleLayout)});
            for (QWidget* grid : {static_cast<QWidget*>(bin_), static_cast<QWidget*>(capacity_), static_cast<QWidget*>(scale_)}) {
                grid->show();
            }
            setFocus(Qt::OtherFocusReason);
        }
    }
    if (!v.open) return;
    raise();
    title_->showView(LabelView{v.title, rgb(0x10, 0x30, 0x80), kScreenBack, true});
    for (int i = 0; i < 5; ++i) {
        const bool selected = v.selectedStep == i + 1;
        steps_[static_cast<std::size_t>(i)]->showView(LabelView{std::to_string(i + 1) + "단계", selected ? kWhite : kBlack,
                                                                selected ? kDialogTitleBack : kDialogButtonBack,
                                                                v.stepButtonsVisible});
    }
    applyAll_->showView(LabelView{kApplyToAllCaption, kBlack, kDialogButtonBack, v.applyAllVisible});
    // The cursor shows on the grid that has the focus.
    bin_->showGrid(v.binGrid, v.binFocused ? v.binRow : -1, v.binCol);
    bin_->showBox(v.binBox);
    capacity_->showGrid(v.capacity);
    scale_->showGrid(v.scaleGrid, v.binFocused ? -1 : v.scaleRow, v.scaleCol);
    scale_->showBox(v.scaleBox);
    print_->showView(LabelView{v.printing ? "출력중" : "출  력", kBlack, kDialogButtonBack, true});
}

bool DosingWindow::pressKey(int qtKey) {
    if (!screen_.isOpen()) return false;
    if (const int d = digitOf(qtKey); d >= 0) return screen_.typeDigit(d);
    switch (qtKey) {
        case Qt::Key_Period: return screen_.typePoint();
        case Qt::Key_Backspace: return screen_.erase();
        case Qt::Key_Return:
        case Qt::Key_Enter: screen_.enterKey(); return true;
        case Qt::Key_Escape: screen_.leaveBox(); return true;
        case Qt::Key_Right: screen_.cursorKey(keys::kRight); return true;
        case Qt::Key_Left: screen_.cursorKey(keys::kLeft); return true;
        case Qt::Key_Down: screen_.cursorKey(keys::kDown); return true;
        case Qt::Key_Up: screen_.cursorKey(keys::kUp); return true;
        case Qt::Key_F8: (void)screen_.close(); return true;
        default: return false;
    }
}

void DosingWindow::keyPressEvent(QKeyEvent* event) {
    if (pressKey(event->key())) {
        event->accept();
        refresh();
        return;
    }
    TwipCanvas::keyPressEvent(event);
}

}  // namespace kelmar::ui
