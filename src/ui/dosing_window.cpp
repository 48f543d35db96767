/*
 * Draws the dosing screen's published view and turns clicks and keys into calls on the screen
 * model. Only refresh() reads the view: when the screen opens, it lays the grids out from the
 * view's layouts and takes the focus, then it repaints every label, grid and switch. Clicks are
 * wired once in the constructor. Keys go through pressKey(), either from keyPressEvent() or from a
 * window that filters them itself. Each action is a lambda handed to act_, so nothing here changes
 * the model directly.
 */
#include "ui/dosing_window.h"

#include <QKeyEvent>

#include "ui/dialogs/dialog_frame.h"

namespace kelmar::ui {
namespace {

const Colour kScreenBack = rgb(0xD8, 0xE4, 0xF0);

// Width drawn for a layout: 30 twips plus every column width, with negative widths counted as 0.
// For colWidths {1440, 900, 900} it gives 3270.
int gridWidth(const GridLayout& layout) {
    int width = 30;
    for (int w : layout.colWidths) width += std::max(0, w);
    return width;
}

// Height follows the same rule over rowHeights.
int gridHeight(const GridLayout& layout) {
    int height = 30;
    for (int h : layout.rowHeights) height += std::max(0, h);
    return height;
}

// Qt::Key_0 to Qt::Key_9 give 0 to 9. Any other key gives -1, which pressKey() reads as not a
// digit.
int digitOf(int qtKey) { return qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9 ? qtKey - Qt::Key_0 : -1; }

}  // namespace

DosingWindow::DosingWindow(const DosingScreenView& view, ActOn<DosingScreen> act, QWidget* parent)
    : TwipCanvas(kWidth, kHeight, parent), view_(view), act_(std::move(act)) {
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
        // Buttons count from 0 here, but the model's steps count from 1.
        connect(b, &LabelWidget::clicked, this, [this, i] { act_([i](DosingScreen& s) { s.selectStep(i + 1); }); });
    }
    // Starts at the same left edge as the step buttons, so the two overlap. The view's
    // stepButtonsVisible and applyAllVisible flags decide what refresh() shows.
    applyAll_ = dialogLabel(this, {6000, 150, 3600, 600}, 12);
    applyAll_->setFrame(true);
    applyAll_->setCursor(Qt::PointingHandCursor);
    connect(applyAll_, &LabelWidget::clicked, this, [this] { act_([](DosingScreen& s) { s.applyToAll(); }); });

    bin_ = new GridWidget(this);
    bin_->setRightAligned(true);
    capacity_ = new GridWidget(this);
    capacity_->setRightAligned(true);
    capacity_->setFixed(0, 1);
    scale_ = new GridWidget(this);
    scale_->setRightAligned(true);
    connect(bin_, &GridWidget::cellClicked, this,
            [this](int r, int c) { act_([r, c](DosingScreen& s) { s.clickBinCell(r, c); }); });
    connect(scale_, &GridWidget::cellClicked, this,
            [this](int r, int c) { act_([r, c](DosingScreen& s) { s.clickScaleCell(r, c); }); });

    // The switches of each scale, in the scale grid's columns, under it.
    learnCaption_ = dialogLabel(this, {300, 0, 1440, 405}, 11);
    aimCaption_ = dialogLabel(this, {300, 0, 1440, 405}, 11);
    for (int n = 1; n <= kScaleRows; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        // These rects are only starting places; layOut() moves the switches once the scale grid's
        // column widths are known.
        learn_[i] = dialogLabel(this, {0, 0, 100, 405}, 11);
        learn_[i]->setFrame(true);
        aim_[i] = dialogLabel(this, {0, 0, 100, 405}, 11);
        aim_[i]->setFrame(true);
        aim_[i]->setCursor(Qt::PointingHandCursor);
        // Only the aim switches take clicks; the learn switches only show their state.
        connect(aim_[i], &LabelWidget::clicked, this, [this, n] { act_([n](DosingScreen& s) { s.toggleAimAtSetPoint(n); }); });
    }

    print_ = dialogLabel(this, {12300, 13500, 2700, 750}, 13);
    end_ = dialogLabel(this, {15300, 13500, 3300, 750}, 13);
    for (auto [b, text] : {std::pair{print_, "출  력"}, std::pair{end_, "작업종료[F8]"}}) {
        b->setFrame(true);
        b->setCursor(Qt::PointingHandCursor);
        b->showView(LabelView{text, kBlack, kDialogButtonBack, true});
    }
    // The print timer runs with the screen on the plant thread.
    connect(print_, &LabelWidget::clicked, this, [this] { act_([](DosingScreen& s) { (void)s.print(); }); });
    connect(end_, &LabelWidget::clicked, this, [this] { act_([](DosingScreen& s) { (void)s.close(); }); });
    hide();
}

// Sizes each grid from its layout with gridWidth() and gridHeight(). The bin grid is capped at
// 18600 twips wide, so from left 300 it ends at 18900, inside the 19200-twip screen. The two
// switch rows go under the scale grid.
void DosingWindow::layOut() {
    const DosingScreenView& v = view_;
    bin_->setLayout(v.binLayout);
    place(bin_, {300, 900, std::min(18600, gridWidth(v.binLayout)), gridHeight(v.binLayout)});
    capacity_->setLayout(v.capacityLayout);
    place(capacity_, {300, 4800, gridWidth(v.capacityLayout), gridHeight(v.capacityLayout)});
    scale_->setLayout(v.scaleLayout);
    const int scaleTop = 5300;
    const int scaleHeight = gridHeight(v.scaleLayout);
    place(scale_, {300, scaleTop, gridWidth(v.scaleLayout), scaleHeight});
    for (QWidget* grid : {static_cast<QWidget*>(bin_), static_cast<QWidget*>(capacity_), static_cast<QWidget*>(scale_)}) {
        grid->show();
    }
    // Two rows of switches under the scale grid, one per scale column.
    const int learnTop = scaleTop + scaleHeight + 150;
    const int aimTop = learnTop + 480;
    // The switch captions take the width of the scale grid's column 0, or 1440 when the layout has
    // no columns.
    const int captionWidth = v.scaleLayout.colWidths.empty() ? 1440 : v.scaleLayout.colWidths[0];
    place(learnCaption_, {300, learnTop, captionWidth, 405});
    place(aimCaption_, {300, aimTop, captionWidth, 405});
    // The 15-twip step and the running sum put switch n under scale column n. With colWidths
    // {1440, 900, 900, 0}, scale 1 starts at 1755 and scale 2 at 2655. Scale 3 has width 0, so it
    // is not placed and refresh() hides it.
    int left = 300 + 15 + captionWidth;
    for (int n = 1; n <= kScaleRows; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        const int width = n < static_cast<int>(v.scaleLayout.colWidths.size()) ? v.scaleLayout.colWidths[static_cast<std::size_t>(n)] : 0;
        if (width > 0) {
            place(learn_[i], {left, learnTop, width, 405});
            place(aim_[i], {left, aimTop, width, 405});
        }
        left += std::max(0, width);
    }
}

void DosingWindow::refresh() {
    const DosingScreenView& v = view_;
    if (isVisible() != v.open) {
        setVisible(v.open);
        // The grids are laid out once per opening: the materials may have changed.
        if (v.open) {
            layOut();
            setFocus(Qt::OtherFocusReason);
        }
    }
    if (!v.open) return;
    raise();
    title_->showView(LabelView{v.title, rgb(0x10, 0x30, 0x80), kScreenBack, true});
    for (int i = 0; i < 5; ++i) {
        // Steps count from 1, so button i is selected when selectedStep is i + 1. The selected
        // button takes the title colours.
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
    learnCaption_->showView(LabelView{kLearnFreeFallCaption, kBlack, kScreenBack, true});
    aimCaption_->showView(LabelView{kAimAtSetPointCaption, kBlack, kScreenBack, true});
    const Colour on = rgb(0xC0, 0xFF, 0xC0);
    const Colour off = rgb(0xE0, 0xE0, 0xE0);
    for (int n = 1; n <= kScaleRows; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        // Uses the same width rule as layOut(). A scale column with no width, or beyond the
        // layout's columns, hides its switches.
        const int width = n < static_cast<int>(v.scaleLayout.colWidths.size()) ? v.scaleLayout.colWidths[static_cast<std::size_t>(n)] : 0;
        const bool shown = width > 0;
        // The flags are read at n, the scale number, while the widgets sit at index n - 1.
        const bool learns = v.learnsFreeFall[static_cast<std::size_t>(n)];
        const bool aims = v.aimsAtSetPoint[static_cast<std::size_t>(n)];
        learn_[i]->showView(LabelView{learns ? "ON" : "OFF", kBlack, learns ? on : off, shown});
        aim_[i]->showView(LabelView{aims ? "ON" : "OFF", kBlack, aims ? on : off, shown});
    }
    print_->showView(LabelView{v.printing ? "출력중" : "출  력", kBlack, kDialogButtonBack, true});
}

// Returns false when the screen is closed or the key has no use, so keyPressEvent() passes the key
// on to TwipCanvas. Otherwise it builds one model call and hands it to act_. Digits, the point and
// Backspace go to typeDigit(), typePoint() and erase(); Enter and Escape go to enterKey() and
// leaveBox(); arrows go to cursorKey(). F8 closes the screen, as the end button does.
bool DosingWindow::pressKey(int qtKey) {
    if (!view_.open) return false;
    ModelCall<DosingScreen> call;
    if (const int d = digitOf(qtKey); d >= 0) {
        call = [d](DosingScreen& s) { (void)s.typeDigit(d); };
    } else {
        switch (qtKey) {
            case Qt::Key_Period: call = [](DosingScreen& s) { (void)s.typePoint(); }; break;
            case Qt::Key_Backspace: call = [](DosingScreen& s) { (void)s.erase(); }; break;
            case Qt::Key_Return:
            case Qt::Key_Enter: call = [](DosingScreen& s) { s.enterKey(); }; break;
            case Qt::Key_Escape: call = [](DosingScreen& s) { s.leaveBox(); }; break;
            case Qt::Key_Right: call = [](DosingScreen& s) { s.cursorKey(keys::kRight); }; break;
            case Qt::Key_Left: call = [](DosingScreen& s) { s.cursorKey(keys::kLeft); }; break;
            case Qt::Key_Down: call = [](DosingScreen& s) { s.cursorKey(keys::kDown); }; break;
            case Qt::Key_Up: call = [](DosingScreen& s) { s.cursorKey(keys::kUp); }; break;
            case Qt::Key_F8: call = [](DosingScreen& s) { (void)s.close(); }; break;
            default: return false;
        }
    }
    act_(std::move(call));
    return true;
}

void DosingWindow::keyPressEvent(QKeyEvent* event) {
    if (pressKey(event->key())) {
        event->accept();
        return;
    }
    TwipCanvas::keyPressEvent(event);
}

}  // namespace kelmar::ui
