#include "ui/ammeter_window.h"

#include <QKeyEvent>

#include "ui/dialogs/dialog_frame.h"

namespace kelmar::ui {
namespace {

constexpr int kHeadingHeight = 375;
constexpr int kRowHeight = 360;
constexpr int kGridTop = 600;
const int kSettingsWidths[kAmmeterGridCols] = {600, 2700, 1050, 900, 900, 1050, 1200, 750, 750, 600};
const int kLiveWidths[4] = {1200, 1050, 1050, 0};

GridLayout layoutOf(const int* widths, int count) {
    GridLayout layout;
    layout.font = FontSpec{"굴림체", 12, true};
    layout.rowHeights.assign(kAmmeterCount + 1, kRowHeight);
    layout.rowHeights[0] = kHeadingHeight;
    layout.colWidths.assign(widths, widths + count);
    return layout;
}

int sum(const int* v, int n) {
    int s = 30;
    for (int i = 0; i < n; ++i) s += v[i];
    return s;
}

int digitOf(int qtKey) { return qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9 ? qtKey - Qt::Key_0 : -1; }

}  // namespace

AmmeterWindow::AmmeterWindow(AmmeterScreen& screen, QWidget* parent)
    : TwipCanvas(kWidth, kHeight, parent), screen_(screen) {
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
    const int liveLeft = 150 + settingsWidth + 1650;
    place(live_, {liveLeft, kGridTop, sum(kLiveWidths, 4), gridHeight});
    zero_ = dialogLabel(this, {150 + settingsWidth + 60, kGridTop, 1530, kRowHeight}, 9);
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

    connect(settings_, &GridWidget::cellClicked, this, [this](int r, int c) { screen_.clickCell(r, c); refresh(); });
    connect(zero_, &LabelWidget::clicked, this, [this] { screen_.zeroButton(); refresh(); });
    connect(end_, &LabelWidget::clicked, this, [this] { (void)screen_.endSave(); refresh(); });
    hide();
}

void AmmeterWindow::refresh() {
    const AmmeterScreenView& v = screen_.view();
    if (isVisible() != v.open) {
        setVisible(v.open);
        if (v.open) setFocus(Qt::OtherFocusReason);
    }
    if (!v.open) return;
    raise();
    screen_.refreshLive();
    settings_->showGrid(v.settings, v.row, v.col);
    const GridLayout layout = layoutOf(kSettingsWidths, kAmmeterGridCols);
    EntryBoxView box{v.boxVisible, v.boxText,
                     RectTwips{layout.cellLeft(v.col) - 15, layout.cellTop(v.row) - 15,
                               kSettingsWidths[v.col] + 15, kRowHeight}};
    settings_->showBox(box);
    live_->showGrid(v.live);
    if (zero_->isVisible() != v.zeroButtonVisible) {
        const int top = kGridTop + layout.cellTop(v.row);
        place(zero_, {150 + sum(kSettingsWidths, kAmmeterGridCols) + 60, top, 1530, kRowHeight});
        zero_->setVisible(v.zeroButtonVisible);
    }
    zero_->showView(LabelView{"전류계Zero설정", kBlack, kDialogButtonBack, v.zeroButtonVisible});
}

bool AmmeterWindow::pressKey(int qtKey, const QString& text) {
    if (!screen_.isOpen()) return false;
    const AmmeterScreenView& v = screen_.view();
    if (const int d = digitOf(qtKey); d >= 0) return screen_.typeDigit(d);
    switch (qtKey) {
        case Qt::Key_Backspace: return screen_.erase();
        case Qt::Key_Return:
        case Qt::Key_Enter: screen_.enterKey(); return true;
        case Qt::Key_Escape: screen_.escapeKey(); return true;
        case Qt::Key_F8: (void)screen_.endSave(); return true;
        case Qt::Key_Space:
            if (v.boxVisible) return screen_.typeText(" ");
            screen_.spaceKey();
            return true;
        case Qt::Key_Right: screen_.moveCursor(0, 1); return true;
        case Qt::Key_Left: screen_.moveCursor(0, -1); return true;
        case Qt::Key_Down: screen_.moveCursor(1, 0); return true;
        case Qt::Key_Up: screen_.moveCursor(-1, 0); return true;
        default: break;
    }
    if (!text.isEmpty() && text.at(0).isPrint()) return screen_.typeText(text.toStdString());
    // Every other key is taken and does nothing.
    return true;
}

void AmmeterWindow::keyPressEvent(QKeyEvent* event) {
    pressKey(event->key(), event->text());
    event->accept();
    refresh();
}

}  // namespace kelmar::ui
