/*
 * Runs the scale calibration screen. It keeps a table of every scale's capacity, division, span
 * and the weights at the bottom and top of the converter. For the selected scale it runs a
 * step-by-step procedure. First, an empty and a loaded raw count judge whether calibration is
 * possible, unless the check is skipped. Next, a zero point and a test point are entered through
 * the numeric entry, each pairing a typed weight with the raw count of that moment. The two points
 * give a span, and confirm writes that span and the zero count to the scale record and the store.
 * Captured counts and weights are optionals, so each step can see which earlier steps are done;
 * selectScale clears them. possible_ gates every calibration entry, and scanTick refreshes the
 * live readings and advances the printout.
 */
#include "screens/calibration_model.h"

#include <algorithm>
#include <cmath>

#include "calibration/calibration_store.h"
#include "config/access_code.h"
#include "config/registry.h"
#include "core/composition.h"
#include "core/format.h"
#include "platform/diag_log.h"
#include "screens/dialogs/confirm_dialog.h"

namespace kelmar {
namespace {

// kFullCount is the top converter count used for the range columns and in confirm. kRightHalfTwips
// is the screen's left edge when the option puts screens on the right.
constexpr const char* kSpanPattern = "0.0000000000000";
constexpr int kFullCount = 4095;
constexpr int kRightHalfTwips = 19200;

long long unitsPerKg(int pnt) {
    const std::string_view pattern = weightPattern(pnt);
    // A weight pattern of "0" gives 1 unit per kg, "0.0" gives 10, and any other pattern gives
    // 100.
    return pattern == "0" ? 1 : pattern == "0.0" ? 10 : 100;
}

}  // namespace

std::string scaleMaterialText(const Plant& plant, int scale) {
    const ScaleRecord& record = plant.scales[scale];
    // The material letter comes first, then the scale's bin numbers, up to BinCount and at most
    // kBinsPerScale.
    std::string text = letterOf(materialKindOf(record.SoJa));
    for (int i = 1; i <= record.BinCount && i <= kBinsPerScale; ++i) text += std::to_string(record.BinList[i]);
    return text;
}

CalibrationModel::CalibrationModel(Plant& plant, const ScanTime& time, SettingsStore& store, CodeDialog& code,
                                   MainScreenView& main)
    : plant_(plant), time_(time), store_(store), code_(code), main_(main), entry_(EntryRules{false, 0, false}) {}

void CalibrationModel::open() {
    view_ = CalibrationView{};
    view_.open = true;
    view_.leftTwips = plant_.option(Option::ScreensOnRight) == 1 ? kRightHalfTwips : 0;
    // The print stage and the test-load choice start over with each opening.
    entry_.close();
    printStage_ = 0;
    testLoadIndex_ = 0;
    // The table is filled before selectScale(1) because selectScale reads the scale's span from
    // its table row.
    fillTable();
    plant_.ScreenNo = kCalibrationScreen;
    plant_.FocusSlot = 0;
    selectScale(1);
}

void CalibrationModel::close() {
    if (!view_.open) return;
    // Closing the entry first puts the focus and the previous-value caption back before the main
    // screen returns.
    closeEntry();
    view_.open = false;
    // A printout already started goes on to its end: the printer must not be left
    // in the middle of a page.
    plant_.ScreenNo = 1;
    plant_.FocusSlot = 0;
    if (onClose_) onClose_();
}

void CalibrationModel::fillTable() {
    const int rows = std::clamp(plant_.ScaleCount, 0, kScaleRows);
    // Table row s-1 holds scale s. Scales beyond kScaleRows are not shown.
    view_.table.resize(rows, kCalibrationTableColumns);
    for (int s = 1; s <= rows; ++s) fillRow(s);
}

void CalibrationModel::fillRow(int s) {
    if (s < 1 || s > view_.table.rows) return;
    const ScaleRecord& scale = plant_.scales[s];
    const int row = s - 1;
    view_.table.at(row, 0) = scaleMaterialText(plant_, s);
    view_.table.at(row, 1) = alignRight(formatNumber(decimalOf(scale.FuSc), "0"), 5);
    view_.table.at(row, 2) = formatNumber(scale.Enkg, "0");
    view_.table.at(row, 3) = formatNumber(scale.Span, kSpanPattern);
    const double zero = decimalOf(scale.ZeroG);
    const std::string_view minPattern = scale.Pnt == 0 ? "0" : scale.Pnt == 1 ? "0.0" : "0.00";
    const std::string_view maxPattern = scale.Pnt == 0 || scale.Pnt == 1 ? "0" : "0.00";
    // Minimum is span × zero count and maximum is span × (4095 − zero count). For example, span
    // 0.5 and zero 400 give 200 and 1847.5 before formatting.
    view_.table.at(row, 4) = formatNumber(scale.Span * zero, minPattern);
    view_.table.at(row, 5) = formatNumber(scale.Span * (kFullCount - zero), maxPattern);
}

void CalibrationModel::selectScale(int s) {
    if (!view_.open || s < 1 || s > view_.table.rows) return;
    const ScaleRecord& scale = plant_.scales[s];
    view_.scale = s;
    view_.scaleText = "Scale " + formatNumber(s, "00");
    view_.binsText = "[" + scaleMaterialText(plant_, s) + "]";
    // The span being edited starts as the span now stored for the scale, taken from its table row.
    view_.editedSpan = view_.table.at(s - 1, 3);
    view_.theoreticalSpan = formatNumber(defaultSpan(decimalOf(scale.FuSc)), kSpanPattern);
    // Bar marks sit at whole fifths of capacity, e.g. capacity 3000 gives 600, 1200, 1800, 2400
    // and 3000.
    for (int i = 1; i <= 5; ++i) view_.barMarks[i - 1] = static_cast<int>(intFloor(decimalOf(scale.FuSc) / 5) * i);
    clearCaptures();
    // A judgement belongs to the scale it was made on; the next scale is checked afresh.
    possible_ = view_.skip;
    view_.judgement = view_.skip ? kJudgementPossible : "";
    refreshRangeHint();
}

void CalibrationModel::clearCaptures() {
    closeEntry();
    emptyCount_.reset();
    zeroCount_.reset();
    testCount_.reset();
    zeroKg_.reset();
    testKg_.reset();
    view_.emptyCount.clear();
    view_.loadedCount.clear();
    view_.measuredSpan.clear();
    view_.fullScaleCount.clear();
    view_.zeroCount.clear();
    view_.zeroKg.clear();
    view_.testCount.clear();
    view_.testKg.clear();
    view_.setMarkerKg.clear();
    view_.liveMinimum.clear();
    view_.liveMaximum.clear();
    view_.feasibilityWeight.clear();
}

void CalibrationModel::refreshRangeHint() {
    // The hint is the range of count rises a test load of n kg may cause.
    const int n = kTestLoadsKg[static_cast<std::size_t>(testLoadIndex_)];
    view_.testLoad = formatNumber(n, "0");
    if (view_.scale < 1) return;
    const ScaleRecord& scale = plant_.scales[view_.scale];
    const double theoretical = val(view_.theoreticalSpan);
    const double division = std::max(scale.Enkg, 1) - 0.1;  // a division of 0 counts as 1
    // The division is scaled to kg by the decimal places, e.g. Enkg 5 with Pnt 1 gives 0.49.
    const double d = scale.Pnt == 0 ? division : scale.Pnt == 1 ? division / 10 : division / 100;
    // N kg must move the count at least N / d times (a count no coarser than the
    // division) and at most N / theoretical span times (the full scale within the
    // counts): the whole counts between the two, in order, and never an empty range.
    const double byDivision = d > 0 ? n / d : 0.0;
    const double byCapacity = theoretical > 0 ? n / theoretical : 0.0;
    const double lowExact = std::min(byDivision, byCapacity);
    const double highExact = std::max(byDivision, byCapacity);
    // Example: n 100, d 4.9 and theoretical span 0.5 give 20.41 and 200, so "21<= X <= 200".
    long long low = static_cast<long long>(std::ceil(lowExact - 1e-9));
    long long high = static_cast<long long>(std::floor(highExact + 1e-9));
    if (low > high) {
        // When no whole count fits, e.g. 20.4 to 20.6, the range widens outwards to 20 to 21.
        low = static_cast<long long>(std::floor(lowExact));
        high = static_cast<long long>(std::ceil(highExact));
    }
    view_.rangeHint = formatNumber(static_cast<double>(low), "0") + "<= X <= " + formatNumber(static_cast<double>(high), "0");
}

void CalibrationModel::stepTestLoad() {
    if (!view_.open) return;
    // Steps through kTestLoadsKg and wraps back to the first load.
    testLoadIndex_ = (testLoadIndex_ + 1) % static_cast<int>(kTestLoadsKg.size());
    refreshRangeHint();
}

void CalibrationModel::takeEmptyCount() {
    if (!view_.open || view_.scale < 1) return;
    // The empty count is whatever the scale reads now; it is the starting point for the judgement
    // and for the feasibility weight.
    emptyCount_ = plant_.RawCount[view_.scale];
    view_.emptyCount = formatNumber(*emptyCount_, "0");
}

void CalibrationModel::takeLoadedCount() {
    if (!view_.open || view_.scale < 1 || !emptyCount_) return;
    const int loaded = plant_.RawCount[view_.scale];
    view_.loadedCount = formatNumber(loaded, "0");
    if (*emptyCount_ >= loaded) {
        // The cell's output falls (or stays) under load: it is wired or mounted wrongly.
        possible_ = false;
        view_.judgement = kJudgementImpossible;
        view_.measuredSpan.clear();
        view_.fullScaleCount.clear();
        return;
    }
    const int n = kTestLoadsKg[static_cast<std::size_t>(testLoadIndex_)];
    const int rise = loaded - *emptyCount_;
    // Example: capacity 3000 with a 100 kg load gives ratio 30. A rise of 100 counts then projects
    // to 3000 counts at full scale, and the span shown is 1.0.
    const double ratio = roundWith(decimalOf(plant_.scales[view_.scale].FuSc) / n, "0");
    const double fullScale = rise * ratio;
    view_.measuredSpan = formatNumber(static_cast<double>(n) / rise, kSpanPattern);
    // The full-scale count shown includes the empty count, but the judgement uses the rise alone.
    view_.fullScaleCount = formatNumber(fullScale + *emptyCount_, "0");
    possible_ = fullScale <= kFeasibleFullScaleCounts;
    view_.judgement = possible_ ? kJudgementPossible : kJudgementImpossible;
}

void CalibrationModel::setSkip(bool skip) {
    if (!view_.open) return;
    view_.skip = skip;
    if (skip) {
        possible_ = true;
        view_.judgement = kJudgementPossible;
    } else {
        // Without the skip the judgement has to come from a check again.
        possible_ = false;
        view_.judgement.clear();
    }
}

bool CalibrationModel::entriesAllowed() const { return view_.open && view_.scale >= 1 && possible_; }

bool CalibrationModel::openZeroEntry() { return openEntry(kSlotZeroEntry); }

// A test point needs a zero point first.
bool CalibrationModel::openTestEntry() { return zeroCount_.has_value() && openEntry(kSlotTestEntry); }

bool CalibrationModel::openEntry(int slot) {
    // The slump panel's graph limits need no judgement: they are not calibration values.
    const bool slump = slot == kSlotSlumpLowEntry || slot == kSlotSlumpHighEntry;
    if (!view_.open || (!slump && !entriesAllowed())) return false;
    // Opening an entry closes any entry already open, which drops its typed text.
    if (view_.entryOpen) closeEntry();
    entry_.open("");
    view_.entryOpen = true;
    view_.entrySlot = slot;
    view_.entryText.clear();
    plant_.FocusSlot = slot;
    return true;
}

bool CalibrationModel::typeDigit(int digit) {
    if (!entry_.isOpen() || entry_.digit(digit) == EntryAction::Ignored) return false;
    view_.entryText = entry_.text();
    return true;
}

bool CalibrationModel::eraseDigit() {
    if (!entry_.isOpen() || entry_.erase() == EntryAction::Ignored) return false;
    view_.entryText = entry_.text();
    return true;
}

void CalibrationModel::enterEntry() {
    if (!entry_.isOpen()) return;
    // The text and slot are saved first because closeEntry clears both.
    const std::string text = entry_.text();
    const int slot = view_.entrySlot;
    closeEntry();
    acceptEntry(slot, text);
}

bool CalibrationModel::closeEntry() {
    if (!entry_.isOpen() && !view_.entryOpen) return false;
    entry_.close();
    view_.entryOpen = false;
    view_.entrySlot = 0;
    view_.entryText.clear();
    // Focus is reset only while it is on one of the entry slots, which assumes those slot numbers
    // run in one block from zero to slump-high.
    if (plant_.FocusSlot >= kSlotZeroEntry && plant_.FocusSlot <= kSlotSlumpHighEntry) plant_.FocusSlot = 0;
    main_.previousValue.text = kPreviousValueCaption;
    return true;
}

void CalibrationModel::acceptEntry(int slot, const std::string& text) {
    // The slump limits pass straight through without the judgement and without the capacity check.
    if (slot == kSlotSlumpLowEntry || slot == kSlotSlumpHighEntry) return acceptSlumpEntry(slot, text);
    if (!entriesAllowed() || text.empty()) return;
    const ScaleRecord& scale = plant_.scales[view_.scale];
    const double kg = val(text);
    // A point at or above full scale cannot be a point of the scale's range.
    if (kg >= decimalOf(scale.FuSc)) return;
    // The raw count is taken when Enter is pressed, not when the entry was opened.
    const int count = plant_.RawCount[view_.scale];
    if (slot == kSlotZeroEntry) {
        // A new zero point discards any test point, since the span came from the old zero.
        zeroCount_ = count;
        zeroKg_ = kg;
        testCount_.reset();
        testKg_.reset();
        view_.zeroCount = formatNumber(count, "0");
        view_.zeroKg = formatNumber(kg, "0");
        view_.testCount.clear();
        view_.testKg.clear();
        view_.setMarkerKg = view_.zeroKg;
        return;
    }
    if (slot != kSlotTestEntry || !zeroCount_) return;
    // Two points on the same count give no slope, and a slope of zero or below would
    // make every load read nothing or less than nothing: the point is not taken.
    if (count == *zeroCount_) return;
    // The span is weight per count between the two points. For example, 0 kg at count 400 and 100
    // kg at count 600 give 0.5.
    const double span = (*zeroKg_ - kg) / (static_cast<double>(*zeroCount_) - count);
    if (!(span > 0)) return;
    testCount_ = count;
    testKg_ = kg;
    view_.testCount = formatNumber(count, "0");
    view_.testKg = formatNumber(kg, "0");
    view_.setMarkerKg = view_.testKg;
    view_.editedSpan = formatNumber(span, kSpanPattern);
}

double CalibrationModel::editedSpan() const { return val(view_.editedSpan); }

double CalibrationModel::quantise(double kg) const {
    const ScaleRecord& scale = plant_.scales[view_.scale];
    const long long d = unitsPerKg(scale.Pnt);
    const double rounded = roundWith(kg, weightPattern(scale.Pnt));
    // A division of 0 or less is treated as 1.
    const long long enkg = scale.Enkg > 0 ? scale.Enkg : 1;
    const long long units = std::llround(rounded * static_cast<double>(d));
    // Whole divisions, rounded down as the scale's own weight is (also below zero).
    long long whole = units / enkg;
    // Integer division truncates towards zero, so negatives are moved down one division. Example
    // with Pnt 1 and Enkg 5: 12.34 gives 123 units, then 120, i.e. 12.0 kg; −12.3 gives −123, then
    // −125, i.e. −12.5 kg.
    if (units % enkg != 0 && units < 0) --whole;
    return static_cast<double>(whole * enkg) / static_cast<double>(d);
}

std::string CalibrationModel::weightText(double kg) const {
    return formatNumber(kg, weightPattern(plant_.scales[view_.scale].Pnt));
}

bool CalibrationModel::confirm() {
    if (!entriesAllowed() || !zeroCount_ || !testCount_) return false;
    const int s = view_.scale;
    ScaleRecord& scale = plant_.scales[s];
    const double span = editedSpan();
    const int count = plant_.RawCount[s];
    // The range left up to the top of the converter must hold the full capacity.
    if (!(span * (kFullCount - count) > decimalOf(scale.FuSc))) return false;

    scale.Span = roundWith(span, kSpanPattern);
    // The stored zero is the count captured with the zero point, and any earlier zero offset is
    // cleared.
    scale.ZeroG = static_cast<float>(*zeroCount_);
    scale.ZeroOffset = 0;
    fillRow(s);
    // A failed write is in the diagnostic log; the plant goes on with the new values.
    (void)saveScaleCalibration(plant_, time_.now, s);

    std::string offsets;
    for (int n = 1; n <= kScaleRows; ++n) {
        // Each of the kScaleRows slots takes six characters, and slots past ScaleCount are filled
        // with "000000".
        offsets += n > plant_.ScaleCount ? std::string("000000")
                                         : alignRight(formatGeneral(decimalOf(plant_.scales[n].ZeroOffset)), 6);
    }
    plant_.settings.Texts[22] = offsets;
    // The per-user copy "SpanEd" goes through the one writer of the zero offsets: an
    // older value that writer still holds cannot land after this one.
    if (handZeroOffsets_) handZeroOffsets_(offsets);
    return true;
}

void CalibrationModel::changeCodeButton() {
    if (!view_.open) return;
    closeEntry();
    code_.open(kNewCodeCaption, false, kCalibrationScreen, [this](const std::string& typed) {
        // changeAccessCode refuses anything but 1 to 11 characters and logs why.
        (void)changeAccessCode(store_, typed);
    });
}

void CalibrationModel::scanTick() {
    if (view_.open && plant_.ScreenNo == kCalibrationScreen) {
        refreshLive();
        refreshSlumpLive();
    }
    // printTick runs on every tick, screen open or not, so a printout already started runs to its
    // end after close.
    printTick();
}

void CalibrationModel::refreshLive() {
    if (view_.scale < 1) return;
    const ScaleRecord& scale = plant_.scales[view_.scale];
    const double fullScale = decimalOf(scale.FuSc);
    const int c = plant_.RawCount[view_.scale];
    const double s = editedSpan();
    // Until a zero point is captured, the live weight is measured from the stored zero count.
    const double z = zeroCount_ ? *zeroCount_ : decimalOf(scale.ZeroG);
    view_.liveCount = formatNumber(c, "0");
    const double weight = quantise((c - z) * s);
    view_.liveWeight = weightText(weight);
    view_.barTopTwips = fullScale > 0 ? barTopOf(weight, fullScale) : kCalibrationBarTwips;
    if (zeroKg_ && testKg_) {
        view_.liveMinimum = weightText(s * c);
        view_.liveMaximum = weightText(s * (kFullCount - c));
    }
    view_.pureAd = weightText(quantise(fullScale * 0.15 - c * s));
    // The feasibility weight is shown only after the empty count is taken and before a zero point
    // is captured.
    view_.feasibilityWeight = emptyCount_ && !zeroCount_ ? weightText(quantise((c - *emptyCount_) * s)) : "";
}

int CalibrationModel::barTopOf(double weight, double fullScale) {
    if (weight >= fullScale) return 0;
    if (weight <= 0) return kCalibrationBarTwips;
    // Height is measured from the top in 15-twip steps, rounded down: full capacity gives 0 and
    // zero or less gives the whole bar height.
    const long long steps = intFloor(weight * (kCalibrationBarTwips / fullScale) / 15);
    return kCalibrationBarTwips - static_cast<int>(steps) * 15;
}

FunctionKeyCaptions CalibrationModel::functionKeys() const {
    if (plant_.ScreenNo != kCalibrationScreen || !view_.open) return {};
    return captionsOf({{2, entry_.isOpen() ? "입력취소" : ""}, {8, "닫기"}});
}

bool CalibrationModel::handleKeypad(const PanelBits& panel) {
    if (plant_.ScreenNo != kCalibrationScreen || !view_.open) return false;
    // With Shift held, only the three entry and printout keys count, and every other key is
    // ignored.
    if (held(panel, keys::kShift)) {
        if (pressed(panel, PanelKey{2, 3})) return openZeroEntry();
        if (pressed(panel, PanelKey{2, 7})) return openTestEntry();
        if (pressed(panel, PanelKey{2, 4})) {
            startPrintout();
            return true;
        }
        return false;
    }
    if (pressed(panel, keys::function(8))) {
        close();
        return true;
    }
    if (pressed(panel, keys::function(2))) return closeEntry();
    // Erase, digits and Enter act only while an entry is open.
    if (!entry_.isOpen()) return false;
    if (pressed(panel, keys::kErase)) return eraseDigit();
    const int code = readNumericKey(panel);
    if (code >= 0 && code <= 9) return typeDigit(code);
    if (code == kKeyEnter) {
        enterEntry();
        return true;
    }
    return false;
}

}  // namespace kelmar
