/*
 * Builds and refreshes the calibration screen as a full-window canvas of label widgets over a
 * CalibrationView that it only reads. The constructor places every control once: the scale table,
 * the captioned value labels, the buttons, the hidden slump panel and the weight bar with its
 * marks. Each click is wired to the matching CalibrationActions callback. refresh shows or hides
 * the whole screen by view.open and copies the view's strings and numbers into those controls.
 * Buttons and value labels live in maps keyed by caption and by field name, which refresh and the
 * test accessor look up. Esc reaches the escape action through eventFilter.
 */
#include "ui/calibration_widget.h"

#include <QKeyEvent>
#include <algorithm>

#include "core/format.h"
#include "ui/dialogs/dialog_frame.h"

namespace kelmar::ui {
namespace {

const Colour kScreenBack = rgb(0xE0, 0xE8, 0xD8);
const Colour kValueBack = rgb(0xFF, 0xFF, 0xFF);
const Colour kBarFill = rgb(0x20, 0x60, 0xC0);

// The weight bar's twip geometry. Its height is kCalibrationBarTwips, and its top edge is where
// the full-scale mark sits.
constexpr int kBarLeft = 17700;
constexpr int kBarTop = 1050;
constexpr int kBarWidth = 750;
// The marks stand left of the bar, clear of the entry panel's buttons (up to 16600).
constexpr int kMarkLeft = 16700;

// Value labels: name, caption, caption rectangle; the value sits right of the caption.
struct Field {
    const char* name;
    const char* caption;
    int left, top, captionWidth, valueWidth;
};

// Each row makes a caption label and a framed value label 540 twips high, placed at left +
// captionWidth + 60. refresh fetches values_[name] for every name in its own list and draws into
// it, so each of those names needs a row here.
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
    {"entry", "입력", 10200, 7800, 1800, 1200},
    {"liveCount", "현LC값", 10200, 9000, 1800, 1500},
    {"liveWeight", "중량", 10200, 9600, 1800, 1500},
    {"minMax", "최소/최대", 10200, 10200, 1800, 3000},
    {"pureAd", "순수 AD값", 10200, 10800, 1800, 1500},
    {"feasibilityWeight", "판정 중량", 10200, 11400, 1800, 1500},
};

}  // namespace

// Every label on this screen is made here from dialogLabel at a twip rectangle and point size. The
// frame flag gives value labels and buttons their border.
LabelWidget* CalibrationWidget::text(RectTwips rect, double points, bool frame) {
    LabelWidget* l = dialogLabel(this, rect, points);
    l->setFrame(frame);
    return l;
}

// A button is a framed label with a pointing cursor. The click handler holds its own copy of the
// action and calls it only when it is set, so an unset CalibrationActions member leaves its button
// inert. The button is stored under its caption, and refresh and button() find it by that exact
// caption, so captions must stay unique.
void CalibrationWidget::makeButton(RectTwips rect, const std::string& caption, const std::function<void()>& action) {
    LabelWidget* b = text(rect, 11, true);
    b->setCursor(Qt::PointingHandCursor);
    b->showView(LabelView{caption, kBlack, kDialogButtonBack, true});
    connect(b, &LabelWidget::clicked, this, [action] {
        if (action) action();
    });
    buttons_[caption] = b;
}

// Every control is made here and nothing is added later. refresh only changes text, colours and
// the places of the bar fill and set-point marker. view_ is kept by reference, so the view must
// outlive the widget.
CalibrationWidget::CalibrationWidget(const CalibrationView& view, CalibrationActions actions, QWidget* parent)
    : TwipCanvas(kWidth, kHeight, parent), view_(view), actions_(std::move(actions)) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(kScreenBack));
    setPalette(palette);
    setAutoFillBackground(true);

    text({600, 150, 9000, 700}, 18)->showView(LabelView{"분동 설정 (Scale Calibration)", kBlack, kScreenBack, true});
    table_ = new GridWidget(this);
    table_->setFixed(1, 1);
    table_->setRightAligned(true);
    GridLayout layout;
    layout.colWidths = {900, 1500, 1500, 1200, 3000, 1500, 1500};
    layout.font = FontSpec{"굴림", 11, false};
    table_->setLayout(layout);
    place(table_, {600, 1050, 11130, 5300});
    // The grid row goes straight to selectScale. Row 0 is the heading row and refresh writes scale
    // r into row r, so the row number is the scale number.
    connect(table_, &GridWidget::cellDoubleClicked, this, [this](int row, int) {
        if (actions_.selectScale) actions_.selectScale(row);
    });

    for (const Field& f : kFields) {
        text({f.left, f.top, f.captionWidth, 540}, 11)->showView(LabelView{f.caption, kBlack, kScreenBack, true});
        // For example, the scale field's caption spans 600 to 2400, and its value label starts at
        // 2460 and is 1500 wide.
        values_[f.name] = text({f.left + f.captionWidth + 60, f.top, f.valueWidth, 540}, 12, true);
    }
    text({600, 8400, 9000, 540}, 12)
        ->showView(LabelView{"분동가능여부 판정  [Board 최초분동시는 반드시 분동가능여부를 판정하세요]", kRed, kScreenBack, true});
    makeButton({3900, 9000, 1500, 540}, "N 변경", actions_.stepTestLoad);
    makeButton({600, 11400, 2400, 600}, "빈 저울 카운트", actions_.takeEmptyCount);
    makeButton({3150, 11400, 2400, 600}, "분동 카운트", actions_.takeLoadedCount);
    makeButton({5700, 11400, 3600, 600}, "분동가능여부 판정 SKIP", actions_.toggleSkip);
    makeButton({13500, 7800, 1500, 540}, "Zero점", actions_.openZeroEntry);
    makeButton({15100, 7800, 1500, 540}, "분동점", actions_.openTestEntry);
    makeButton({13500, 8400, 3100, 540}, "OK", actions_.confirm);
    text({600, 12300, 16800, 540}, 11)
        ->showView(LabelView{"=> 분동후 반드시 최소값은 Full Scale10%이상이 되고 최대값은 Full Scale5%이상이 되도록 하십시요",
                             kBlue, kScreenBack, true});
    makeButton({600, 13500, 3600, 750}, "분동 Password재설정", actions_.changeCode);
    makeButton({12300, 13500, 2700, 750}, "출  력", actions_.print);
    makeButton({15300, 13500, 3300, 750}, "작업종료[F8]", actions_.close);
    makeButton({4350, 13500, 2400, 750}, "슬럼프분동", actions_.toggleSlump);
    makeSlumpPanel();

    // The weight bar: empty at the bottom, full at the scale's capacity, with its five marks.
    text({kBarLeft, kBarTop, kBarWidth, kCalibrationBarTwips}, 8, true)->showView(LabelView{"", kBlack, kValueBack, true});
    // The fill begins with zero height at the bar's bottom. refresh moves its top and height once
    // barTopTwips changes.
    barFill_ = text({kBarLeft, kBarTop + kCalibrationBarTwips, kBarWidth, 0}, 8);
    barFill_->showView(LabelView{"", kBlack, kBarFill, true});
    for (std::size_t i = 0; i < marks_.size(); ++i) {
        // Mark i stands at (i + 1) fifths of the bar's height, and the −150 centres its 300-twip
        // label on that level. i = 4 gives a top of kBarTop − 150, level with the bar's top edge.
        const int top = kBarTop + kCalibrationBarTwips - static_cast<int>(i + 1) * kCalibrationBarTwips / 5 - 150;
        marks_[i] = text({kMarkLeft, top, kBarLeft - kMarkLeft - 60, 300}, 9);
        marks_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    setMarker_ = text({kBarLeft + kBarWidth + 30, kBarTop + kCalibrationBarTwips - 150, 720, 300}, 9);
    setMarker_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The widget starts hidden; the first refresh with view.open set shows it.
    hide();
}

LabelWidget* CalibrationWidget::button(const std::string& caption) const {
    auto found = buttons_.find(caption);
    return found == buttons_.end() ? nullptr : found->second;
}

void CalibrationWidget::refresh() {
    const CalibrationView& v = view_;
    // Visibility follows view.open on every call. While the screen is closed nothing else is
    // updated, so the labels keep their last text until it opens again.
    if (isVisible() != v.open) setVisible(v.open);
    if (!v.open) return;
    // Raised on every refresh so that it stays above sibling widgets raised in the meantime.
    raise();

    // tableShown_ is reused across refreshes. It has one more row for the headings and one more
    // column for the scale numbers than the view's table.
    tableShown_.resize(v.table.rows + 1, kCalibrationTableColumns + 1);
    const char* headings[] = {"Scale", "사용소자", "Full Scale", "첫달림", "현 Span 값", "최소값", "최대값"};
    for (int c = 0; c <= kCalibrationTableColumns; ++c) tableShown_.at(0, c) = headings[c];
    for (int r = 1; r <= v.table.rows; ++r) {
        tableShown_.at(r, 0) = std::to_string(r);
        for (int c = 0; c < kCalibrationTableColumns; ++c) tableShown_.at(r, c + 1) = v.table.at(r - 1, c);
    }
    table_->showGrid(tableShown_, v.scale, 1);

    // Only the zero and test point entries appear in the entry label. Typing into the slump limits
    // is shown on their own rows by refreshSlumpPanel.
    const bool pointEntry = v.entryOpen && v.entrySlot <= kSlotTestEntry;
    // Any slot other than the zero entry gets the test-point caption.
    const std::string entryCaption = v.entrySlot == kSlotZeroEntry ? "Zero: " : "분동: ";
    // The order of this list does not matter, because each pair is drawn into the value label of
    // its name.
    const std::pair<const char*, std::string> values[] = {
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
        {"entry", pointEntry ? entryCaption + v.entryText : std::string()},
        {"liveCount", v.liveCount},
        {"liveWeight", v.liveWeight},
        {"minMax", v.liveMinimum.empty() ? std::string() : v.liveMinimum + " / " + v.liveMaximum},
        {"pureAd", v.pureAd},
        {"feasibilityWeight", v.feasibilityWeight},
    };
    for (const auto& [name, value] : values) {
        const std::string field = name;
        const bool judgement = field == "judgement";
        // The judgement field is red when it reads kJudgementImpossible and blue for any other
        // text. All other fields are black.
        const Colour fore = judgement && value == kJudgementImpossible ? kRed : judgement ? kBlue : kBlack;
        // While a point is being typed, only the entry label turns yellow.
        values_[field]->showView(LabelView{value, fore, pointEntry && field == "entry" ? kYellow : kValueBack, true});
    }
    // The SKIP button's caption carries its own check mark, [v] or [  ], from view.skip.
    buttons_["분동가능여부 판정 SKIP"]->showView(
        LabelView{std::string(v.skip ? "[v] " : "[  ] ") + "분동가능여부 판정 SKIP", kBlack, kDialogButtonBack, true});
    refreshSlumpPanel();
    buttons_["출  력"]->showView(LabelView{v.printing ? "출력중" : "출  력", kBlack, kDialogButtonBack, true});
    for (std::size_t i = 0; i < marks_.size(); ++i) {
        marks_[i]->showView(LabelView{std::to_string(v.barMarks[i]) + " -", kBlack, kScreenBack, true});
    }
    // The fill moves only when barTopTwips changes. barTop_ starts at −1, so the first refresh
    // always places it. A value of 0 fills the bar, kCalibrationBarTwips or more empties it, and
    // values outside are clamped.
    if (v.barTopTwips != barTop_) {
        barTop_ = v.barTopTwips;
        const int top = std::clamp(barTop_, 0, kCalibrationBarTwips);
        place(barFill_, {kBarLeft, kBarTop + top, kBarWidth, kCalibrationBarTwips - top});
    }
    // The set-point marker stands beside the bar at the captured kilograms; the top
    // mark is the bar's full height.
    if (v.setMarkerKg != setMarkerKg_) {
        setMarkerKg_ = v.setMarkerKg;
        // The top mark's value is the bar's full height. For example, with a top mark of 500 and a
        // marker of "250", the share is 0.5 and the marker sits halfway up. A top mark of 0 leaves
        // the marker at the bottom.
        const double full = v.barMarks.back();
        const double kg = val(setMarkerKg_);
        const double share = full > 0 ? std::clamp(kg / full, 0.0, 1.0) : 0.0;
        // The −150 centres the 300-twip marker label on the level it points at.
        const int top = kBarTop + static_cast<int>(kCalibrationBarTwips * (1.0 - share)) - 150;
        place(setMarker_, {kBarLeft + kBarWidth + 30, top, 720, 300});
        // An empty value clears the label, so no arrow is shown before a value is captured.
        setMarker_->showView(LabelView{setMarkerKg_.empty() ? std::string() : "◀ " + setMarkerKg_, kRed, kScreenBack, true});
    }
}

// Builds the panel once and leaves it hidden. Each part goes into slumpParts_ so that
// refreshSlumpPanel can show or hide the whole panel together.
void CalibrationWidget::makeSlumpPanel() {
    // Right of the scale table, above the entry panel: captions and value labels in rows.
    constexpr int kLeft = 12000;
    constexpr int kTop = 1050;
    constexpr int kCaptionWidth = 2400;
    constexpr int kValueWidth = 2100;
    constexpr int kRow = 600;
    const char* captions[] = {"1 Zero 카운트", "2 Full 전류(A)", "3 그래프 하한", "4 그래프 상한",
                              "Slump Factor", "현 Slump(A)", "Raw 값"};
    // The frame is made first so that the panel's later labels are stacked above it. Its height of
    // 8 rows plus 660 covers the title, the seven rows and the OK button on row 8.
    LabelWidget* frame = text({kLeft - 120, kTop - 60, kCaptionWidth + kValueWidth + 300, 8 * kRow + 660}, 8, true);
    frame->showView(LabelView{"", kBlack, kScreenBack, true});
    // The frame stays first in slumpParts_, and refreshSlumpPanel reads its visibility as the
    // whole panel's.
    slumpParts_.push_back(frame);
    LabelWidget* title = text({kLeft, kTop, kCaptionWidth + kValueWidth, 540}, 12);
    title->showView(LabelView{"슬럼프 설정", kBlue, kScreenBack, true});
    slumpParts_.push_back(title);
    for (int n = 1; n <= 7; ++n) {
        const int top = kTop + n * kRow;
        LabelWidget* caption = text({kLeft, top, kCaptionWidth, 540}, 11);
        caption->showView(LabelView{captions[n - 1], kBlack, kScreenBack, true});
        LabelWidget* value = text({kLeft + kCaptionWidth + 60, top, kValueWidth, 540}, 12, true);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Only the two graph limits take typed values. Clicking them passes the row number 3 or 4
        // to openSlumpEntry.
        if (n == 3 || n == 4) {
            // The graph limits are typed into their own labels.
            value->setCursor(Qt::PointingHandCursor);
            connect(value, &LabelWidget::clicked, this, [this, n] {
                if (actions_.openSlumpEntry) actions_.openSlumpEntry(n);
            });
        }
        // Row n's value label is stored at index n − 1, which slumpValue and refreshSlumpPanel
        // rely on.
        slumpValues_[static_cast<std::size_t>(n - 1)] = value;
        slumpParts_.push_back(caption);
        slumpParts_.push_back(value);
    }
    makeButton({kLeft + kCaptionWidth + 60, kTop + 8 * kRow, kValueWidth, 540}, "슬럼프 OK", actions_.confirmSlump);
    slumpParts_.push_back(buttons_["슬럼프 OK"]);
    for (QWidget* part : slumpParts_) part->hide();
}

void CalibrationWidget::refreshSlumpPanel() {
    const CalibrationView& v = view_;
    // Visibility changes only when it differs from the frame's, and every part then gets the same
    // value.
    if (slumpParts_.front()->isVisible() != v.slumpShown) {
        for (QWidget* part : slumpParts_) part->setVisible(v.slumpShown);
    }
    // The toggle turns yellow while the panel is shown, even though it lies outside the panel.
    buttons_["슬럼프분동"]->showView(LabelView{"슬럼프분동", kBlack, v.slumpShown ? kYellow : kDialogButtonBack, true});
    if (!v.slumpShown) return;
    // Maps the open entry slot to the panel row being typed: the low limit is row 3, the high
    // limit row 4, and any other slot is none.
    const int typing = v.entrySlot == kSlotSlumpLowEntry ? 3 : v.entrySlot == kSlotSlumpHighEntry ? 4 : 0;
    const std::string values[] = {v.slumpSettings[0], v.slumpSettings[1], v.slumpSettings[2], v.slumpSettings[3],
                                  v.slumpFactor, v.slumpLive, v.slumpRaw};
    for (int n = 1; n <= 7; ++n) {
        // While an entry is open, the typed row shows the entry text on yellow instead of the
        // stored setting.
        const bool typed = v.entryOpen && n == typing;
        slumpValues_[static_cast<std::size_t>(n - 1)]->showView(
            LabelView{typed ? v.entryText : values[n - 1], kBlack, typed ? kYellow : kValueBack, true});
    }
}

bool CalibrationWidget::eventFilter(QObject* watched, QEvent* event) {
    // Takes Esc only while the view is open. It consumes the key even when escape is unset, so
    // nothing behind the screen sees it. Every other event goes on to TwipCanvas.
    if (event->type() == QEvent::KeyPress && view_.open && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (actions_.escape) actions_.escape();
        return true;
    }
    return TwipCanvas::eventFilter(watched, event);
}

}  // namespace kelmar::ui
