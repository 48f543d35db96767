/*
 * Draws the environment screen's published view and turns clicks and keys into calls on the screen
 * model through act_. The constructor builds everything once: the option groups and print layout
 * boxes as Choice entries, the timer, message and preview grids, the time and idle boxes, and
 * print and end. refresh() reads the view and repaints all of it, marking each Choice from the
 * option value it names. pressKey() maps keys to model calls and takes free text only while the
 * view has a text box open. The screen stays hidden until a view says it is open.
 */
#include "ui/environment_window.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/dialogs/dialog_frame.h"

namespace kelmar::ui {
namespace {

const Colour kScreenBack = rgb(0xE0, 0xE8, 0xE0);
constexpr int kRow = 330;
// Row height of the timer and message grids; the right-click filter divides by it to find the
// clicked row.
constexpr int kTimerRowHeight = 420;

int digitOf(int qtKey) { return qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9 ? qtKey - Qt::Key_0 : -1; }

/// A label that reports right clicks as well: the names of the timer grid open on one.
class RightClickFilter : public QObject {
public:
    RightClickFilter(QObject* parent, std::function<void(QPoint)> onRight) : QObject(parent), onRight_(std::move(onRight)) {}
    // Consumes a right-button press and reports its position in the watched widget's coordinates.
    // Every other event passes through unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(event);
            if (m->button() == Qt::RightButton) {
                onRight_(m->position().toPoint());
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QPoint)> onRight_;
};

}  // namespace

EnvironmentWindow::EnvironmentWindow(const EnvironmentScreenView& view, ActOn<EnvironmentScreen> act, QWidget* parent)
    : TwipCanvas(kWidth, kHeight, parent), view_(view), act_(std::move(act)) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(kScreenBack));
    setPalette(palette);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    buildGroups();

    timers_ = new GridWidget(this);
    GridLayout t;
    t.rowHeights.assign(kTimerGridRows, kTimerRowHeight);
    t.colWidths = {1980, 2220, 1320};
    t.font = FontSpec{"굴림", 11, true};
    timers_->setLayout(t);
    timers_->setFixed(1, 1);
    // The width 5550 is gridWidth's rule worked by hand: 30 plus 1980 + 2220 + 1320.
    place(timers_, {9900, 150, 5550, kTimerGridRows * kTimerRowHeight + 30});
    connect(timers_, &GridWidget::cellClicked, this, [this](int r, int c) {
        // Only clicks in column 2 reach the model.
        if (c == 2) act_([r](EnvironmentScreen& s) { s.clickTimerCell(r); });
    });
    timers_->installEventFilter(new RightClickFilter(this, [this](QPoint p) {
        // All timer rows are kTimerRowHeight high, so the row is the pointer's y divided by
        // px(kTimerRowHeight). For example, a click one and a half rows down gives row 1.
        const int row = static_cast<int>(p.y() / px(kTimerRowHeight));
        act_([row](EnvironmentScreen& s) { s.rightClickName(row); });
    }));

    messages_ = new GridWidget(this);
    GridLayout m;
    m.rowHeights.assign(kMessageGridRows, kTimerRowHeight);
    // Row 0 gets no height, so it is not seen. The placed height leaves it out: kMessageGridRows -
    // 1 rows plus 30.
    m.rowHeights[0] = 0;
    m.colWidths = {600, 4950};
    m.font = FontSpec{"굴림", 12, true};
    messages_->setLayout(m);
    messages_->setFixed(0, 1);
    place(messages_, {9900, 3300, 5580, (kMessageGridRows - 1) * kTimerRowHeight + 30});
    connect(messages_, &GridWidget::cellClicked, this,
            [this](int r, int) { act_([r](EnvironmentScreen& s) { s.clickMessage(r); }); });

    // The typing box; refresh() shows it only while the view has a text box open.
    textBox_ = dialogLabel(this, {9900, 6780, 5580, 420}, 12);
    textBox_->setFrame(true);
    textBox_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    LabelWidget* delayCaption = dialogLabel(this, {15700, 150, 3300, 420}, 11);
    delayCaption->showView(LabelView{"프린트 Delay Time(초)", kBlack, kScreenBack, true});
    delay_ = dialogLabel(this, {15700, 600, 1500, 480}, 14);
    delay_->setToolTip(QStringLiteral("현장사정에 따라변경하세요[300~1500]"));
    LabelWidget* waitingCaption = dialogLabel(this, {15700, 1200, 3300, 420}, 11);
    waitingCaption->showView(LabelView{"대기 Time", kBlack, kScreenBack, true});
    waiting_ = dialogLabel(this, {15700, 1650, 1500, 480}, 14);
    for (LabelWidget* l : {delay_, waiting_}) {
        l->setFrame(true);
        l->setCursor(Qt::PointingHandCursor);
    }
    connect(delay_, &LabelWidget::clicked, this, [this] { act_([](EnvironmentScreen& s) { s.clickDelay(); }); });
    connect(waiting_, &LabelWidget::clicked, this, [this] { act_([](EnvironmentScreen& s) { s.clickWaiting(); }); });
    buildDoorLimits();

    buildLayoutBoxes();

    print_ = dialogLabel(this, {12300, 13800, 2700, 750}, 13);
    end_ = dialogLabel(this, {15300, 13800, 3300, 750}, 13);
    for (auto [b, text] : {std::pair{print_, "출  력"}, std::pair{end_, "작업종료[F8]"}}) {
        b->setFrame(true);
        b->setCursor(Qt::PointingHandCursor);
        b->showView(LabelView{text, kBlack, kDialogButtonBack, true});
    }
    // The print timer runs with the screen on the plant thread.
    connect(print_, &LabelWidget::clicked, this, [this] { act_([](EnvironmentScreen& s) { (void)s.print(); }); });
    connect(end_, &LabelWidget::clicked, this, [this] { act_([](EnvironmentScreen& s) { (void)s.saveAndClose(); }); });
    hide();
}

// Creates one clickable option label and records it as a Choice, which refresh() uses to draw its
// mark and choice() uses to find it. Value -1 makes it a check box, on when the option is 1. Any
// other value makes it one of a set of round buttons, on when the option equals that value.
LabelWidget* EnvironmentWindow::addChoice(RectTwips rect, int option, int value, const std::string& caption) {
    LabelWidget* l = dialogLabel(this, rect, 10);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setCursor(Qt::PointingHandCursor);
    choices_.push_back(Choice{l, option, value, caption});
    connect(l, &LabelWidget::clicked, this,
            [this, option, value] { act_([option, value](EnvironmentScreen& s) { s.clickChoice(option, value); }); });
    return l;
}

// Searches choices_ in order and returns the first match, or nullptr when no label was made for
// that option and value.
LabelWidget* EnvironmentWindow::choice(int option, int value) const {
    for (const Choice& c : choices_) {
        if (c.option == option && c.value == value) return c.label;
    }
    return nullptr;
}

// index counts only visible groups, so hidden groups leave no gap. Visible group k goes to column
// k / 7 and row k % 7; for example, k = 8 sits at left 5000, top 930.
void EnvironmentWindow::buildGroups() {
    // Two columns of seven groups: the caption, and the choices under it.
    int index = 0;
    for (const OptionGroup& g : optionGroups()) {
        if (!g.visible) continue;
        const int left = 150 + (index / 7) * 4850;
        const int top = 150 + (index % 7) * 780;
        ++index;
        LabelWidget* caption = dialogLabel(this, {left, top, 4700, kRow}, 10);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        caption->showView(LabelView{g.caption, rgb(0x10, 0x30, 0x80), kScreenBack, true});
        // The 4700-twip row is shared evenly. Three choices get a pitch of 1566 and boxes 1416
        // wide, starting 150 in from the caption.
        const int width = 4700 / static_cast<int>(g.choices.size());
        int x = left + 150;
        for (const OptionChoice& c : g.choices) {
            addChoice({x, top + kRow + 30, width - 150, kRow}, c.option, c.value, c.caption);
            x += width;
        }
    }
}

// Builds the print layout area in this order: four spacing boxes, eight column check boxes for
// options 6 to 13, the moisture and grading check boxes, and the preview grid under them.
void EnvironmentWindow::buildLayoutBoxes() {
    const int top = 7350;
    LabelWidget* title = dialogLabel(this, {150, top, 3000, kRow}, 11);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->showView(LabelView{"프린트 출력 항목", rgb(0x10, 0x30, 0x80), kScreenBack, true});
    for (int k = 1; k <= 4; ++k) {
        LabelWidget* s = dialogLabel(this, {3300 + (k - 1) * 600, top, 510, kRow}, 11);
        s->setFrame(true);
        s->setCursor(Qt::PointingHandCursor);
        spacing_[static_cast<std::size_t>(k - 1)] = s;
        // The click passes k itself, 1 to 4, while refresh() shows options 2 to 5 in these boxes.
        connect(s, &LabelWidget::clicked, this, [this, k] { act_([k](EnvironmentScreen& e) { e.clickSpacing(k); }); });
    }
    const char* columns[] = {"호기", "DATE", "TIME", "B.NO", "S.NO", "TYPE", "C.NO", "M3"};
    for (int i = 0; i < 8; ++i) addChoice({6000 + i * 1050, top, 1000, kRow}, 6 + i, -1, columns[i]);
    const auto caption = [this](int y, const char* text) {
        LabelWidget* l = dialogLabel(this, {150, y, 900, kRow}, 10);
        l->setFrame(true);
        l->showView(LabelView{text, kBlack, kDialogButtonBack, true});
    };
    // The moisture and grading boxes are as wide as the row leaves room for: on a
    // 1280 × 1024 desktop the window is drawn at half size and "☐ S1G4" must still fit.
    constexpr int kPitch = 1000, kBox = 960, kGravelLeft = 1200, kSandLeft = 6400;
    caption(top + 450, "수분");
    for (int i = 1; i <= 5; ++i) {
        // Gravel moisture boxes MOG1 to MOG5 are options 14 to 18; sand boxes MOS1 to MOS5 are
        // options 19 to 23.
        addChoice({kGravelLeft + (i - 1) * kPitch, top + 450, kBox, kRow}, 13 + i, -1, "MOG" + std::to_string(i));
        addChoice({kSandLeft + (i - 1) * kPitch, top + 450, kBox, kRow}, 18 + i, -1, "MOS" + std::to_string(i));
    }
    caption(top + 900, "입도");
    for (int j = 1; j <= 5; ++j) {
        for (int i = 1; i <= 5; ++i) {
            const int y = top + 900 + (j - 1) * kRow;
            // Grading options count by row j, then by column i. G2S3 is 24 + 5 + 2 = 31, within 24
            // to 48; S2G3 is 49 + 5 + 2 = 56, within 49 to 73.
            addChoice({kGravelLeft + (i - 1) * kPitch, y, kBox, kRow}, 24 + 5 * (j - 1) + (i - 1), -1,
                      "G" + std::to_string(j) + "S" + std::to_string(i));
            addChoice({kSandLeft + (i - 1) * kPitch, y, kBox, kRow}, 49 + 5 * (j - 1) + (i - 1), -1,
                      "S" + std::to_string(j) + "G" + std::to_string(i));
        }
    }
    preview_ = new GridWidget(this);
    preview_->setFixed(1, 0);
    // Placed 300 twips under the last grading row. refresh() sets its layout each time, because
    // its column widths come from the view.
    place(preview_, {150, top + 900 + 5 * kRow + 300, 18900, 315 + 330 + 330 + 30});
}

// Puts the close-when-empty check box and the two idle boxes in the same column as the delay and
// waiting boxes. Each click becomes one call on the model.
void EnvironmentWindow::buildDoorLimits() {
    // The mixer door's "close when empty", beside the other plant times of this column.
    closeWhenEmpty_ = dialogLabel(this, {15700, 2400, 3400, 420}, 10);
    closeWhenEmpty_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    closeWhenEmpty_->setCursor(Qt::PointingHandCursor);
    connect(closeWhenEmpty_, &LabelWidget::clicked, this, [this] { act_([](EnvironmentScreen& s) { s.clickCloseWhenEmpty(); }); });
    const auto caption = [this](int y, const char* text) {
        LabelWidget* l = dialogLabel(this, {15700, y, 2100, 420}, 10);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->showView(LabelView{text, kBlack, kScreenBack, true});
    };
    caption(2880, "공회전 전류(A)");
    caption(3420, "공회전 유지(초)");
    idleAmps_ = dialogLabel(this, {17850, 2850, 1200, 480}, 12);
    idleSettle_ = dialogLabel(this, {17850, 3390, 1200, 480}, 12);
    for (LabelWidget* l : {idleAmps_, idleSettle_}) {
        l->setFrame(true);
        l->setCursor(Qt::PointingHandCursor);
    }
    connect(idleAmps_, &LabelWidget::clicked, this, [this] { act_([](EnvironmentScreen& s) { s.clickIdleAmps(); }); });
    connect(idleSettle_, &LabelWidget::clicked, this, [this] { act_([](EnvironmentScreen& s) { s.clickIdleSettle(); }); });
}

// Hides itself and stops when the view is closed. On the change to open, it takes the focus so
// keys reach pressKey().
void EnvironmentWindow::refresh() {
    const EnvironmentScreenView& v = view_;
    if (isVisible() != v.open) {
        setVisible(v.open);
        if (v.open) setFocus(Qt::OtherFocusReason);
    }
    if (!v.open) return;
    raise();
    for (const Choice& c : choices_) {
        const int current = v.options[static_cast<std::size_t>(c.option)];
        // A check box (value -1) is on when its option is 1. A round button is on only when its
        // option holds its own value, so an option holding 2 marks only the button with value 2.
        const bool on = c.value < 0 ? current == 1 : current == c.value;
        std::string caption = c.caption;
        // The screen-order box names what it does while ticked.
        if (c.option == 91 && on) caption = "Order(아래), Bar(위)";
        // Options 6 to 73 (the print column, moisture and grading boxes) show only where
        // boxVisible allows; all other options always show.
        const bool shown = c.option < 6 || c.option > 73 || v.boxVisible[static_cast<std::size_t>(c.option)];
        c.label->showView(LabelView{std::string(c.value < 0 ? (on ? "☑ " : "☐ ") : (on ? "◉ " : "○ ")) + caption,
                                    kBlack, kScreenBack, shown});
    }
    for (int k = 0; k < 4; ++k) {
        spacing_[static_cast<std::size_t>(k)]->showView(
            LabelView{std::to_string(v.options[static_cast<std::size_t>(2 + k)]), kBlack, kWhite, true});
    }
    // The timer cursor stays in column 2, the only column whose clicks reach the model.
    timers_->showGrid(v.timers, v.timerRow, 2);
    timers_->showBox(v.timerBox);
    // The message cursor appears only while the message text box is the open one.
    messages_->showGrid(v.messages, v.textBox == EnvironmentScreenView::TextBox::Message ? v.messageRow : -1, 1);
    const bool typing = v.textBox != EnvironmentScreenView::TextBox::None;
    textBox_->showView(LabelView{v.text, kBlack, kWhite, typing});
    delay_->showView(LabelView{v.delayText, kBlack, kWhite, true});
    waiting_->showView(LabelView{v.waitingText, kBlack, kWhite, true});
    closeWhenEmpty_->showView(
        LabelView{std::string(v.closeWhenEmpty ? "☑ " : "☐ ") + "믹서 비면 도어 닫기", kBlack, kScreenBack, true});
    using Box = EnvironmentScreenView::TextBox;
    idleAmps_->showView(LabelView{v.idleAmpsText, kBlack, v.textBox == Box::IdleAmps ? kDialogButtonBack : kWhite, true});
    idleSettle_->showView(LabelView{v.idleSettleText, kBlack, v.textBox == Box::IdleSettle ? kDialogButtonBack : kWhite, true});
    // The preview layout is rebuilt on every refresh because its column widths come from the view.
    // Row 0 has height 0.
    GridLayout p;
    p.rowHeights = {0, 315, 330};
    p.colWidths = v.previewWidths;
    p.font = FontSpec{"굴림체", 10, true};
    preview_->setLayout(p);
    preview_->showGrid(v.preview);
    print_->showView(LabelView{v.printing ? "출력중" : "출  력", kBlack, kDialogButtonBack, true});
}

// Returns false when the screen is closed or the key has no use, so keyPressEvent() passes it to
// TwipCanvas. Digits, the point, Backspace, Enter, Escape, Up, Down and F8 always map to model
// calls. Any other key counts only while a text box is open and its text starts with a printable
// character; that whole text then goes to typeText().
bool EnvironmentWindow::pressKey(int qtKey, const QString& text) {
    if (!view_.open) return false;
    const bool typing = view_.textBox != EnvironmentScreenView::TextBox::None;
    ModelCall<EnvironmentScreen> call;
    if (const int d = digitOf(qtKey); d >= 0) {
        call = [d](EnvironmentScreen& s) { (void)s.typeDigit(d); };
    } else {
        switch (qtKey) {
            case Qt::Key_Period: call = [](EnvironmentScreen& s) { (void)s.typePoint(); }; break;
            case Qt::Key_Backspace: call = [](EnvironmentScreen& s) { (void)s.erase(); }; break;
            case Qt::Key_Return:
            case Qt::Key_Enter: call = [](EnvironmentScreen& s) { s.enterKey(); }; break;
            case Qt::Key_Escape: call = [](EnvironmentScreen& s) { s.escapeKey(); }; break;
            case Qt::Key_Down: call = [](EnvironmentScreen& s) { s.cursorKey(keys::kDown); }; break;
            case Qt::Key_Up: call = [](EnvironmentScreen& s) { s.cursorKey(keys::kUp); }; break;
            case Qt::Key_F8: call = [](EnvironmentScreen& s) { (void)s.saveAndClose(); }; break;
            default:
                if (!typing || text.isEmpty() || !text.at(0).isPrint()) return false;
                call = [t = text.toStdString()](EnvironmentScreen& s) { (void)s.typeText(t); };
        }
    }
    act_(std::move(call));
    return true;
}

void EnvironmentWindow::keyPressEvent(QKeyEvent* event) {
    if (pressKey(event->key(), event->text())) {
        event->accept();
        return;
    }
    TwipCanvas::keyPressEvent(event);
}

}  // namespace kelmar::ui
