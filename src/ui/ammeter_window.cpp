/*
 * Turns the ammeter settings screen's view into a window and its input back into model calls. A
 * settings grid and a live grid share one row layout, so their rows line up side by side, with the
 * zero button placed between them. Below them sit two fixed caption labels and the end button.
 * `refresh` redraws everything from `view_`, and the window's visibility follows `view_.open`.
 * Clicks and keys never change the view directly: each becomes a call on `AmmeterScreen`, passed
 * to `act_`.
 */
#include "ui/ammeter_window.h"

#include <QKeyEvent>

#include "ui/dialogs/dialog_frame.h"

namespace kelmar::ui {
namespace {

// Sizes are in the canvas's twips, as the `RectTwips` built from them show.
constexpr int kHeadingHeight = 375;
constexpr int kRowHeight = 360;
constexpr int kGridTop = 600;
constexpr int kZeroWidth = 1530;
const int kSettingsWidths[kAmmeterGridCols] = {600, 2700, 1050, 900, 900, 1050, 1200, 750, 750, 600};
const int kLiveWidths[4] = {1200, 1050, 1050, 0};

// One heading row plus one row per ammeter. Both grids get the same row heights, so a row of the
// live grid sits beside the same row of the settings grid.
GridLayout layoutOf(const int* widths, int count) {
    GridLayout layout;
    layout.font = FontSpec{"굴림체", 12, true};
    layout.rowHeights.assign(kAmmeterCount + 1, kRowHeight);
    layout.rowHeights[0] = kHeadingHeight;
    layout.colWidths.assign(widths, widths + count);
    return layout;
}

// Starts at 30 so that each grid is a little wider than its columns, matching the 30 added to the
// grid height. For example, the live widths give 1200+1050+1050+0+30 = 3330.
int sum(const int* v, int n) {
    int s = 30;
    for (int i = 0; i < n; ++i) s += v[i];
    return s;
}

// Relies on `Qt::Key_0` to `Qt::Key_9` being consecutive codes: `Key_7` gives 7, and any other key
// gives -1.
int digitOf(int qtKey) { return qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9 ? qtKey - Qt::Key_0 : -1; }

}  // namespace

AmmeterWindow::AmmeterWindow(const AmmeterScreenView& view, ActOn<AmmeterScreen> act, QWidget* parent)
    : TwipCanvas(kWidth, kHeight, parent), view_(view), act_(std::move(act)) {
    dressDialog(this, kWidth, kAmmeterCaption);
    setFocusPolicy(Qt::StrongFocus);
    settings_ = new GridWidget(this);
    settings_->setLayout(layoutOf(kSettingsWidths, kAmmeterGridCols));
    const int settingsWidth = sum(kSettingsWidths, kAmmeterGridCols);
    const int gridHeight = kHeadingHeight + kAmmeterCount * kRowHeight + 30;
    place(settings_, {150, kGridTop, settingsWidth, gridHeight});
    live_ = new GridWidget(this);
    live_->setLayout(layoutOf(kLiveWidths, 4));
    live_->setFixed(1, 0);
    live_->setRightAligned(true);
    // The zero button stands between the two grids.
    const int liveLeft = 150 + settingsWidth + 60 + kZeroWidth + 60;
    place(live_, {liveLeft, kGridTop, sum(kLiveWidths, 4), gridHeight});
    zero_ = dialogLabel(this, {150 + settingsWidth + 60, kGridTop, kZeroWidth, kRowHeight}, 9);
    zero_->setFrame(true);
    zero_->setCursor(Qt::PointingHandCursor);
    zero_->hide();
    const int bottom = kGridTop + gridHeight + 240;
    LabelWidget* ol = dialogLabel(this, {150, bottom, 6600, 420}, 11);
    ol->showView(LabelView{"OL[과 부하시 PLC 출력 번호]=>1~8입력", kBlack, kDialogBack, true});
    LabelWidget* address = dialogLabel(this, {6900, bottom, 3600, 420}, 11);
    address->showView(LabelView{"ADDRESS[X168~X16F]", kBlack, kDialogBack, true});
    end_ = dialogLabel(this, {kWidth - 3300, bottom - 60, 3000, 600}, 12);
    end_->setFrame(true);
    end_->setCursor(Qt::PointingHandCursor);
    end_->showView(LabelView{"작업종료[F8]", kBlack, kDialogButtonBack, true});

    connect(settings_, &GridWidget::cellClicked, this,
            [this](int r, int c) { act_([r, c](AmmeterScreen& s) { s.clickCell(r, c); }); });
    connect(zero_, &LabelWidget::clicked, this, [this] { act_([](AmmeterScreen& s) { s.zeroButton(); }); });
    connect(end_, &LabelWidget::clicked, this, [this] { act_([](AmmeterScreen& s) { (void)s.endSave(); }); });
    // The window starts hidden; `refresh` shows it once the view reports it open.
    hide();
}

void AmmeterWindow::refresh() {
    const AmmeterScreenView& v = view_;
    // Visibility is touched only on a change. Focus is taken on opening so that keys reach
    // `keyPressEvent`.
    if (isVisible() != v.open) {
        setVisible(v.open);
        if (v.open) setFocus(Qt::OtherFocusReason);
    }
    if (!v.open) return;
    raise();
    settings_->showGrid(v.settings, v.row, v.col);
    // Rebuilt only to find the cursor cell's position. The entry box starts 15 twips left of and
    // above the cell and is 15 wider, so it covers the cell's grid lines.
    const GridLayout layout = layoutOf(kSettingsWidths, kAmmeterGridCols);
    EntryBoxView box{v.boxVisible, v.boxText,
                     RectTwips{layout.cellLeft(v.col) - 15, layout.cellTop(v.row) - 15,
                               kSettingsWidths[v.col] + 15, kRowHeight}};
    settings_->showBox(box);
    live_->showGrid(v.live);
    // The zero button moves to the cursor's row only when it appears or disappears. While it stays
    // visible, it keeps the row it appeared on.
    if (zero_->isVisible() != v.zeroButtonVisible) {
        const int top = kGridTop + layout.cellTop(v.row);
        place(zero_, {150 + sum(kSettingsWidths, kAmmeterGridCols) + 60, top, kZeroWidth, kRowHeight});
        zero_->setVisible(v.zeroButtonVisible);
    }
    zero_->showView(LabelView{"전류계Zero설정", kBlack, kDialogButtonBack, v.zeroButtonVisible});
}

// Returns false only while the window is closed. Once it is open, every key is consumed, including
// unknown non-printing keys that reach the model not at all.
bool AmmeterWindow::pressKey(int qtKey, const QString& text) {
    if (!view_.open) return false;
    ModelCall<AmmeterScreen> call;
    if (const int d = digitOf(qtKey); d >= 0) {
        call = [d](AmmeterScreen& s) { (void)s.typeDigit(d); };
    } else {
        switch (qtKey) {
            case Qt::Key_Backspace: call = [](AmmeterScreen& s) { (void)s.erase(); }; break;
            case Qt::Key_Return:
            case Qt::Key_Enter: call = [](AmmeterScreen& s) { s.enterKey(); }; break;
            case Qt::Key_Escape: call = [](AmmeterScreen& s) { s.escapeKey(); }; break;
            case Qt::Key_F8: call = [](AmmeterScreen& s) { (void)s.endSave(); }; break;
            case Qt::Key_Space:
                // A space is text in the name box and the zero button's key on the grid;
                // the model knows which holds when the key arrives.
                call = [](AmmeterScreen& s) {
                    if (s.view().boxVisible) {
                        (void)s.typeText(" ");
                    } else {
                        s.spaceKey();
                    }
                };
                break;
            case Qt::Key_Right: call = [](AmmeterScreen& s) { s.moveCursor(0, 1); }; break;
            case Qt::Key_Left: call = [](AmmeterScreen& s) { s.moveCursor(0, -1); }; break;
            case Qt::Key_Down: call = [](AmmeterScreen& s) { s.moveCursor(1, 0); }; break;
            case Qt::Key_Up: call = [](AmmeterScreen& s) { s.moveCursor(-1, 0); }; break;
            default:
                // Every other key is taken; typed characters go to the box.
                if (text.isEmpty() || !text.at(0).isPrint()) return true;
                call = [t = text.toStdString()](AmmeterScreen& s) { (void)s.typeText(t); };
        }
    }
    act_(std::move(call));
    return true;
}

// The event is accepted even when the window is closed and `pressKey` declined it.
void AmmeterWindow::keyPressEvent(QKeyEvent* event) {
    pressKey(event->key(), event->text());
    event->accept();
}

}  // namespace kelmar::ui
