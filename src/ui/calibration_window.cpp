/*
 * Runs a calibration screen that drives a CalibrationModel directly. The constructor builds the
 * table, the captioned value labels, the buttons and the weight bar once. Each click or double
 * click calls the model and then refresh, which redraws everything from screen_.view(). The window
 * takes keyboard focus, and keyPressEvent hands each key to pressKey. pressKey turns digits,
 * Backspace, Enter, F2, Esc and F8 into model calls, refreshes, and reports whether the key was
 * used, so that unused keys go on to the base class.
 */
#include "ui/calibration_window.h"

#include <QKeyEvent>

#include "ui/dialogs/dialog_frame.h"

namespace kelmar::ui {
namespace {

const Colour kScreenBack = rgb(0xE0, 0xE8, 0xD8);
const Colour kPanelBack = rgb(0xF4, 0xF4, 0xEC);
const Colour kValueBack = rgb(0xFF, 0xFF, 0xFF);
const Colour kBarFill = rgb(0x20, 0x60, 0xC0);

// The bar's twip geometry. Its height is kCalibrationBarTwips, and the marks stand 1500 twips to
// its left.
constexpr int kBarLeft = 17400;
constexpr int kBarTop = 3000;
constexpr int kBarWidth = 900;

// Value labels: name, caption, caption rectangle; the value sits right of the caption.
struct Field {
    const char* name;
    const char* caption;
    int left, top, captionWidth, valueWidth;
};

// As in the table below, each row gives a caption and a value label right of it. refresh looks up
// values_[name] for every key of its map, so each key needs a row here.
constexpr Field kFields[] = {
    {"scale", "선택 저울", 600, 6600, 1800, 1500},
    {"bins", "사용소자", 4200, 6600, 1500, 1500},
    {"editedSpan", "편집 Span 값", 600, 7200, 1800, 3000},
    {"theoreticalSpan", "이론 Span 값", 600, 7800, 1800, 3000},
    {"rangeHint", "범위", 5700, 7800, 900, 2700},
    {"testLoad", "분동 N (kg)", 600, 9000, 1800, 900},
    {"emptyCount", "빈 저울 카운트", 600, 9600, 1800, 1200},
    {"loadedCount", "분동 카운트", 4200, 9600, 1500, 1200},
    {"measuredSpan", "측정 Span", 600, 10200, 1800, 3000},
    {"fullScaleCount", "Full Scale 카운트", 5700, 10200, 2100, 1200},
    {"judgement", "판정", 600, 10800, 1800, 1200},
    {"zeroCount", "Zero LC값", 10200, 6600, 1800, 1200},
    {"zeroKg", "Zero kg", 13500, 6600, 1200, 1200},
    {"testCount", "분동 LC값", 10200, 7200, 1800, 1200},
    {"testKg", "분동 kg", 13500, 7200, 1200, 1200},
    {"entry", "입력", 10200, 7800, 1800, 2400},
    {"liveCount", "현LC값", 10200, 9000, 1800, 1500},
    {"liveWeight", "중량", 10200, 9600, 1800, 1500},
    {"minMax", "최소/최대", 10200, 10200, 1800, 3000},
    {"pureAd", "순수 AD값", 10200, 10800, 1800, 1500},
    {"feasibilityWeight", "판정 중량", 10200, 11400, 1800, 1500},
};

}  // namespace

LabelWidget* CalibrationWindow::text(RectTwips rect, double points, bool frame) {
    LabelWidget* l = dialogLabel(this, rect, points);
    l->setFrame(frame);
    return l;
}

// Every click runs the action and then refresh, so the model's answer shows at once. The action is
// called without a check and must be callable; each call in the constructor passes a lambda.
LabelWidget* CalibrationWindow::makeButton(RectTwips rect, const std::string& caption, std::function<void()> action) {
    LabelWidget* b = text(rect, 11, true);
    b->setCursor(Qt::PointingHandCursor);
    b->showView(LabelView{caption, kBlack, kDialogButtonBack, true});
    connect(b, &LabelWidget::clicked, this, [this, action = std::move(action)] {
        action();
        refresh();
    });
    buttons_[caption] = b;
    return b;
}

CalibrationWindow::CalibrationWindow(CalibrationModel& screen, QWidget* parent)
    : TwipCanvas(kWidth, kHeight, parent), screen_(screen) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(kScreenBack));
    setPalette(palette);
    setAutoFillBackground(true);
    // Strong focus lets the window take keyboard focus, so its keyPressEvent receives the keys.
    setFocusPolicy(Qt::StrongFocus);

    text({600, 150, 9000, 700}, 18)->showView(LabelView{"분동 설정 (Scale Calibration)", kBlack, kScreenBack, true});
    table_ = new GridWidget(this);
    table_->setFixed(1, 1);
    table_->setRightAligned(true);
    GridLayout layout;
    layout.colWidths = {1200, 1500, 1500, 1200, 2700, 1500, 1500};
    layout.font = FontSpec{"굴림", 11, false};
    table_->setLayout(layout);
    place(table_, {600, 1050, 11130, 5300});
    // The grid row is the scale number, since row 0 holds the headings and refresh writes scale r
    // into row r.
    connect(table_, &GridWidget::cellDoubleClicked, this, [this](int row, int) {
        screen_.selectScale(row);
        refresh();
    });

    for (const Field& f : kFields) {
        text({f.left, f.top, f.captionWidth, 540}, 11)->showView(LabelView{f.caption, kBlack, kScreenBack, true});
        values_[f.name] = text({f.left + f.captionWidth + 60, f.top, f.valueWidth, 540}, 12, true);
    }
    text({600, 8400, 9000, 540}, 12)
        ->showView(LabelView{"분동가능여부 판정  [Board 최초분동시는 반드시 분동가능여부를 판정하세요]", kRed, kScreenBack, true});
    makeButton({3900, 9000, 1500, 540}, "N 변경", [this] { screen_.stepTestLoad(); });
    makeButton({600, 11400, 2400, 600}, "빈 저울 카운트", [this] { screen_.takeEmptyCount(); });
    makeButton({3150, 11400, 2400, 600}, "분동 카운트", [this] { screen_.takeLoadedCount(); });
    // Reads the current skip flag from the model's view and sets its opposite.
    makeButton({5700, 11400, 3600, 600}, "분동가능여부 판정 SKIP", [this] { screen_.setSkip(!screen_.view().skip); });
    makeButton({13500, 7800, 1500, 540}, "Zero점", [this] { screen_.openZeroEntry(); });
    makeButton({15100, 7800, 1500, 540}, "분동점", [this] { screen_.openTestEntry(); });
    makeButton({13500, 8400, 3100, 540}, "OK", [this] { screen_.confirm(); });
    text({600, 12300, 16800, 540}, 11)
        ->showView(LabelView{"=> 분동후 반드시 최소값은 Full Scale10%이상이 되고 최대값은 Full Scale5%이상이 되도록 하십시요",
                             kBlue, kScreenBack, true});
    makeButton({600, 13500, 3600, 750}, "분동 Password재설정", [this] { screen_.changeCodeButton(); });
    makeButton({12300, 13500, 2700, 750}, "출  력", [this] { screen_.startPrintout(); });
    makeButton({15300, 13500, 3300, 750}, "작업종료[F8]", [this] { screen_.close(); });

    // The weight bar: empty at the bottom, full at the scale's capacity, with its five marks.
    text({kBarLeft, kBarTop, kBarWidth, kCalibrationBarTwips}, 8, true)
        ->showView(LabelView{"", kBlack, kValueBack, true});
    barFill_ = text({kBarLeft, kBarTop + kCalibrationBarTwips, kBarWidth, 0}, 8);
    barFill_->showView(LabelView{"", kBlack, kBarFill, true});
    for (int i = 0; i < 5; ++i) {
        // Mark i stands at (i + 1) fifths of the bar, and −120 moves its 300-twip label up. i = 4
        // gives a top of kBarTop − 120.
        const int top = kBarTop + kCalibrationBarTwips - (i + 1) * kCalibrationBarTwips / 5 - 120;
        marks_[static_cast<std::size_t>(i)] = text({kBarLeft - 1500, top, 1400, 300}, 9);
    }
    // Starts hidden; refresh shows it once the view reports the screen open.
    hide();
}

LabelWidget* CalibrationWindow::button(const std::string& caption) const {
    auto found = buttons_.find(caption);
    return found == buttons_.end() ? nullptr : found->second;
}

void CalibrationWindow::refresh() {
    const CalibrationView& v = screen_.view();
    // On opening, the window is raised and takes focus, so the entry keys reach pressKey without a
    // click first.
    if (isVisible() != v.open) {
        setVisible(v.open);
        if (v.open) {
            raise();
            setFocus();
        }
    }
    if (!v.open) return;

    // A fresh grid with one more row and column than the view's table, for the headings and the
    // scale numbers.
    GridView shown;
    shown.resize(v.table.rows + 1, kCalibrationTableColumns + 1);
    const char* headings[] = {"Scale", "사용소자", "Full Scale", "첫달림", "현 Span 값", "최소값", "최대값"};
    for (int c = 0; c <= kCalibrationTableColumns; ++c) shown.at(0, c) = headings[c];
    for (int r = 1; r <= v.table.rows; ++r) {
        shown.at(r, 0) = std::to_string(r);
        for (int c = 0; c < kCalibrationTableColumns; ++c) shown.at(r, c + 1) = v.table.at(r - 1, c);
    }
    table_->showGrid(shown, v.scale, 1);

    // The map's order does not matter, because each value goes to the label of its own name. While
    // an entry is open, the entry field shows "Zero: " for the zero slot and the test-point
    // caption for any other slot.
    const std::map<std::string, std::string> values{
        {"scale", v.scaleText},
        {"bins", v.binsText},
        {"editedSpan", v.editedSpan},
        {"theoreticalSpan", v.theoreticalSpan},
        {"rangeHint", v.rangeHint},
        {"testLoad", v.testLoad},
        {"emptyCount", v.emptyCount},
        {"loadedCount", v.loadedCount},
        {"measuredSpan", v.measuredSpan},
        {"fullScaleCount", v.fullScaleCount},
        {"judgement", v.judgement},
        {"zeroCount", v.zeroCount},
        {"zeroKg", v.zeroKg},
        {"testCount", v.testCount},
        {"testKg", v.testKg},
        {"entry", v.entryOpen ? (v.entrySlot == kSlotZeroEntry ? "Zero: " : "분동: ") + v.entryText : std::string()},
        {"liveCount", v.liveCount},
        {"liveWeight", v.liveWeight},
        {"minMax", v.liveMinimum.empty() ? std::string() : v.liveMinimum + " / " + v.liveMaximum},
        {"pureAd", v.pureAd},
        {"feasibilityWeight", v.feasibilityWeight},
    };
    for (const auto& [name, value] : values) {
        const bool judgement = name == "judgement";
        // Judgement text is red when it reads kJudgementImpossible and blue otherwise. Every other
        // field is black.
        const Colour fore = judgement && value == kJudgementImpossible ? kRed : judgement ? kBlue : kBlack;
        // Only the entry label turns yellow while an entry is open.
        values_[name]->showView(LabelView{value, fore, v.entryOpen && name == "entry" ? kYellow : kValueBack, true});
    }
    buttons_["분동가능여부 판정 SKIP"]->showView(
        LabelView{std::string(v.skip ? "[v] " : "[  ] ") + "분동가능여부 판정 SKIP", kBlack, kDialogButtonBack, true});
    buttons_["출  력"]->showView(LabelView{v.printing ? "출력중" : "출  력", kBlack, kDialogButtonBack, true});
    for (int i = 0; i < 5; ++i) {
        marks_[static_cast<std::size_t>(i)]->showView(
            LabelView{std::to_string(v.barMarks[static_cast<std::size_t>(i)]) + " -", kBlack, kScreenBack, true});
    }
    // The fill moves only when barTopTwips changes. A value of 0 gives the fill the bar's full
    // height from kBarTop, and kCalibrationBarTwips gives it none.
    if (v.barTopTwips != barTop_) {
        barTop_ = v.barTopTwips;
        place(barFill_, {kBarLeft, kBarTop + barTop_, kBarWidth, kCalibrationBarTwips - barTop_});
    }
}

// taken starts true, so Enter, Esc and F8 always count as used. Digits, Backspace and F2 report
// what the model answers. For example, Key_7 becomes typeDigit(7). Esc first tries closeEntry and
// closes the screen only when no entry was open.
bool CalibrationWindow::pressKey(int qtKey) {
    bool taken = true;
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        taken = screen_.typeDigit(qtKey - Qt::Key_0);
    } else if (qtKey == Qt::Key_Backspace) {
        taken = screen_.eraseDigit();
    } else if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) {
        screen_.enterEntry();
    } else if (qtKey == Qt::Key_F2) {
        taken = screen_.closeEntry();
    } else if (qtKey == Qt::Key_Escape) {
        // Esc closes an open box first, then the screen: there is always a way back.
        if (!screen_.closeEntry()) screen_.close();
    } else if (qtKey == Qt::Key_F8) {
        screen_.close();
    } else {
        taken = false;
    }
    // refresh runs after every key, used or not, so any change the model made is shown at once.
    refresh();
    return taken;
}

void CalibrationWindow::keyPressEvent(QKeyEvent* event) {
    // A key that pressKey does not take goes on to TwipCanvas's handling.
    if (!pressKey(event->key())) TwipCanvas::keyPressEvent(event);
}

}  // namespace kelmar::ui
