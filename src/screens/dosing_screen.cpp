/*
 * Shows and edits the dosing parameters: a bin grid with one column per material slot and a scale
 * grid with one column per scale. Cells read straight from Plant through binGridValue and the
 * member pointers in scaleRowSpecs, so edits take effect in memory at once. stepRow_ selects which
 * dosingSteps row the bin grid shows. close restores the main screen and runs the injected
 * writers, logging each failure and returning the first. The order in open matters: layOut, then
 * the fills, then placeBoxes.
 */
#include "screens/dosing_screen.h"

#include <algorithm>
#include <utility>

#include "config/dosing_store.h"
#include "config/settings_block.h"
#include "core/composition.h"
#include "core/format.h"
#include "platform/diag_log.h"
#include "screens/dialogs/confirm_dialog.h"

namespace kelmar {
namespace {

constexpr int kMainScreen = 1;
constexpr int kRowHeight = 405;
constexpr int kBinCaptionWidth = 1080;
constexpr int kSlotWidth = 1020;
constexpr int kBinUnitWidth = 600;
constexpr int kScaleCaptionWidth = 1440;
constexpr int kScaleUnitWidth = 420;
constexpr int kScaleGridSpan = 13175;
constexpr double kWeightShare = 0.8;     // a weight value may take at most 80 % of the scale
constexpr double kZeroShare = 0.15;      // the zero range at most 15 %
constexpr double kSlack = 1e-6;          // a limit is met exactly in spite of binary fractions

struct BinRowSpec {
    const char* caption;
    const char* unit;
    bool weight;  // the scale's weight pattern (else "0.0")
};
// Rows 1..10 of the bin grid.
const BinRowSpec kBinRowSpecs[] = {
    {"미    계", "kg", true},      {"낙 차 량", "kg", true},      {"낙 차 량 *", "kg", true},
    {"조깅 On Time", "초", false}, {"조깅Off Time", "초", false}, {"과계량범위", "%", false},
    {"미계량범위", "%", false},    {"+ 허용범위", "%", false},    {"- 허용범위", "%", false},
    {"적용무게값", "kg", true},
};

// Used for the time rows: a value must lie strictly between 0 and 100.
bool below100(double v, const ScaleRecord&) { return v > 0 && v < 100; }

// Formats with the given pattern and right-aligns the result in five characters.
std::string cellText(double value, std::string_view pattern) { return alignRight(formatNumber(value, pattern), 5); }

}  // namespace

// Returns a reference so editors write through to the plant. Rows 1 to 5 and 10 are per step and
// per bin, while rows 6 to 9 are bin ranges shared by every step. Any row outside 1 to 9 falls to
// the step weight.
float& binGridValue(Plant& plant, int stepRow, int row, int bin) {
    DosingStep& s = plant.dosingSteps[stepRow];
    BinRecord& b = plant.bins[bin];
    switch (row) {
        case 1: return s.Mige[bin];
        case 2: return s.Nak[bin];
        case 3: return s.NakAuto[bin];
        case 4: return s.JOn[bin];
        case 5: return s.JOff[bin];
        case 6: return b.OverRange;
        case 7: return b.UnderRange;
        case 8: return b.PlusTol;
        case 9: return b.MinusTol;
        default: return s.StepWeight[bin];
    }
}

// Built once. Row 1 has no field and shows the scale's composition. With FuSc 3000, the zero range
// may reach 450 and VIB/AIR 2400; kSlack lets exactly those limits pass despite float rounding.
const std::vector<ScaleRowSpec>& scaleRowSpecs() {
    static const std::vector<ScaleRowSpec> rows{
        {"", "위", nullptr, false, nullptr},
        {"계량안정Time", "초", &ScaleRecord::AnTm, true, below100},
        {"Zero 범위", "kg", &ScaleRecord::ZeroRange, false,
         [](double v, const ScaleRecord& s) { return v >= 0 && v <= kZeroShare * s.FuSc + kSlack; }},
        {"방출 Time", "초", &ScaleRecord::DTm, true, below100},
        {"방출안정Time", "초", &ScaleRecord::DAnTm, true, below100},
        {"D2M", "kg", &ScaleRecord::D2M, false, [](double, const ScaleRecord&) { return true; }},
        {"D2Tm", "초", &ScaleRecord::D2Tm, true, below100},
        {"VIB / AIR", "kg", &ScaleRecord::VIB, false,
         [](double v, const ScaleRecord& s) { return v >= 0 && v <= kWeightShare * s.FuSc + kSlack; }},
        {"그래프증록율", "배", &ScaleRecord::GraphRatio, true, [](double v, const ScaleRecord&) { return v >= 1 && v < 5; }},
    };
    return rows;
}

DosingWriters dosingStoreWriters() {
    return DosingWriters{
        [](const Plant& plant, int row) { return saveDosingStepRow(plant, row); },
        [](const Plant& plant) { return saveScaleParameters(plant); },
        [](Plant& plant) {
            // The ranges are packed before the setting texts 15 to 18 are saved, in that order.
            packBinRanges(plant);
            return saveSettingTexts(plant, {15, 16, 17, 18});
        },
    };
}

DosingScreen::DosingScreen(Plant& plant, MainScreenView& main, DosingWriters writers)
    : plant_(plant), main_(main), writers_(std::move(writers)) {}

void DosingScreen::open() {
    view_ = DosingScreenView{};
    view_.open = true;
    const bool byWeight = plant_.option(Option::DosingWeightSteps) == 1;
    view_.title = byWeight ? kByWeightTitle : kSameForAllTitle;
    view_.stepButtonsVisible = byWeight;
    view_.applyAllVisible = !byWeight;
    // In weight-step mode, step 1 is selected and the bin grid shows dosingSteps row 2; otherwise
    // row 1 is used for all.
    view_.selectedStep = byWeight ? 1 : 0;
    stepRow_ = byWeight ? 2 : 1;
    box_.close();
    layOut();
    fillBinGrid();
    fillScaleGrid();
    refreshSwitches();
    plant_.ScreenNo = kDosingScreen;
    plant_.FocusSlot = kSlotBinGrid;
    placeBoxes();
}

Status DosingScreen::close() {
    if (!view_.open) return {};
    leaveBox();
    view_.open = false;
    main_.previousValue.text = kPreviousValueCaption;
    main_.labels["lblStatus"].text.clear();
    plant_.ScreenNo = kMainScreen;
    plant_.FocusSlot = 0;
    // The edits are in force already; the files follow now, each writer in one
    // transaction, so a restart without a proper end of work keeps them. A
    // failing writer does not stop the others.
    Status first;
    // first starts successful, so only the earliest failing Status is kept; later failures are
    // only logged. Writers left empty are skipped.
    const auto keep = [&first](const std::string& what, Status s) {
        if (s) return;
        diag().write("dosing", "closing the dosing screen: " + what + " not written: " + s.error().message);
        if (first) first = std::move(s);
    };
    for (int row = 1; row <= kDosingRows; ++row) {
        if (writers_.saveStepRow) keep("dosing row " + std::to_string(row), writers_.saveStepRow(plant_, row));
    }
    if (writers_.saveBinRanges) keep("bin ranges", writers_.saveBinRanges(plant_));
    if (writers_.saveScales) keep("scale parameters", writers_.saveScales(plant_));
    return first;
}

int DosingScreen::materialCount() const {
    // Limited by the configured count, the slots actually present, and the grid columns between
    // caption and unit.
    return std::min<int>({plant_.MaterialCount, static_cast<int>(plant_.materialSlots.size()), kBinGridCols - 2});
}

// slot is 1-based; at throws if it is past the slot list.
int DosingScreen::binOfSlot(int slot) const { return plant_.materialSlots.at(static_cast<std::size_t>(slot - 1)).BinNo; }

const ScaleRecord& DosingScreen::scaleOfBin(int bin) const {
    const int s = plant_.bins[bin].BnSc;
    // A bin with a scale number outside 1 to kScaleRows is formatted with scale 1's pattern.
    return plant_.scales[s >= 1 && s <= kScaleRows ? s : 1];
}

void DosingScreen::layOut() {
    const int m = materialCount();
    GridLayout& b = view_.binLayout;
    b.font = FontSpec{"굴림체", 12, true};
    b.rowHeights.assign(kBinGridRows + 1, kRowHeight);
    // Rows from 8 down get zero height and are hidden, as are slot columns past the material
    // count.
    for (int r = 8; r <= kBinGridRows; ++r) b.rowHeights[static_cast<std::size_t>(r)] = 0;
    b.colWidths.assign(kBinGridCols, 0);
    b.colWidths[0] = kBinCaptionWidth;
    for (int c = 1; c <= m; ++c) b.colWidths[static_cast<std::size_t>(c)] = kSlotWidth;
    b.colWidths[kBinGridCols - 1] = kBinUnitWidth;

    const int n = std::clamp(plant_.ScaleCount, 1, kScaleGridCols - 2);
    // Divides the span among the scales and rounds down to a multiple of 15: with 4 scales,
    // 13175/4 = 3293, which gives 3285.
    const int width = kScaleGridSpan / n / 15 * 15;
    GridLayout& s = view_.scaleLayout;
    s.font = FontSpec{"굴림", n > 12 ? 10 : 12, true};
    s.rowHeights.assign(kScaleGridRows + 1, kRowHeight);
    // The header row is hidden for up to 14 scales. fillScaleGrid writes "Sc_nn" headers only
    // above that.
    if (n <= 14) s.rowHeights[0] = 0;
    s.colWidths.assign(kScaleGridCols, 0);
    s.colWidths[0] = kScaleCaptionWidth;
    for (int c = 1; c <= n; ++c) s.colWidths[static_cast<std::size_t>(c)] = width;
    s.colWidths[kScaleGridCols - 1] = kScaleUnitWidth;

    view_.capacityLayout = s;
    view_.capacityLayout.font = FontSpec{"궁서", 12, true};
    view_.capacityLayout.rowHeights = {kRowHeight};
    view_.capacityLayout.colWidths.pop_back();  // 17 columns
}

std::string DosingScreen::binCell(int row, int slot, int stepRow) const {
    const int bin = binOfSlot(slot);
    // binGridValue needs a mutable Plant, but here the value is only read.
    const float value = binGridValue(const_cast<Plant&>(plant_), stepRow, row, bin);
    const BinRowSpec& rowDef = kBinRowSpecs[row - 1];
    return cellText(value, rowDef.weight ? weightPattern(scaleOfBin(bin).Pnt) : "0.0");
}

std::string DosingScreen::scaleCell(int row, int scale) const {
    const ScaleRecord& s = plant_.scales[scale];
    const ScaleRowSpec& rowDef = scaleRowSpecs()[static_cast<std::size_t>(row - 1)];
    if (!rowDef.field) {
        const MaterialKind kind = materialKindOf(s.SoJa);
        std::string text = kind == MaterialKind::Admixture ? "A" : letterOf(kind);
        // After the kind letter ("A" for admixture), the last digit of each bin is added: bins 3
        // and 12 give the letter followed by "32".
        for (int i = 1; i <= s.BinCount; ++i) text += std::to_string(s.BinList[i] % 10);
        return text;
    }
    return cellText(s.*rowDef.field, rowDef.wholeTenths ? "0.0" : weightPattern(s.Pnt));
}

void DosingScreen::fillBinGrid() {
    const int m = materialCount();
    GridView& g = view_.binGrid;
    g.resize(kBinGridRows + 1, kBinGridCols);
    for (int r = 1; r <= kBinGridRows; ++r) {
        g.at(r, 0) = kBinRowSpecs[r - 1].caption;
        g.at(r, kBinGridCols - 1) = kBinRowSpecs[r - 1].unit;
    }
    for (int c = 1; c <= m; ++c) {
        g.at(0, c) = plant_.materialSlots[static_cast<std::size_t>(c - 1)].Name;
        // Only used slot columns get cells; row 0 takes the material names.
        for (int r = 1; r <= kBinGridRows; ++r) g.at(r, c) = binCell(r, c, stepRow_);
    }
}

void DosingScreen::fillScaleGrid() {
    const int n = std::clamp(plant_.ScaleCount, 1, kScaleGridCols - 2);
    GridView& g = view_.scaleGrid;
    g.resize(kScaleGridRows + 1, kScaleGridCols);
    const auto& specs = scaleRowSpecs();
    for (int r = 1; r <= kScaleGridRows; ++r) {
        g.at(r, 0) = specs[static_cast<std::size_t>(r - 1)].caption;
        g.at(r, kScaleGridCols - 1) = specs[static_cast<std::size_t>(r - 1)].unit;
    }
    view_.capacity.resize(1, kScaleGridCols - 1);
    view_.capacity.at(0, 0) = "FULL";
    for (int c = 1; c <= n; ++c) {
        if (n > 14) g.at(0, c) = "Sc_" + formatNumber(c, "00");
        for (int r = 1; r <= kScaleGridRows; ++r) g.at(r, c) = scaleCell(r, c);
        // The capacity row holds "FULL" and each scale's FuSc as a whole number.
        view_.capacity.at(0, c) = cellText(plant_.scales[c].FuSc, "0");
    }
}

void DosingScreen::toggleAimAtSetPoint(int scale) {
    if (!view_.open || scale < 1 || scale > plant_.ScaleCount) return;
    int& aim = plant_.scales[scale].AimSet;
    // Any value other than 1 becomes 1, so a stray value turns the switch on.
    aim = aim == 1 ? 0 : 1;
    refreshSwitches();
}

void DosingScreen::refreshSwitches() {
    for (int n = 1; n <= kScaleRows; ++n) {
        const bool inUse = n <= plant_.ScaleCount;
        // Scales past ScaleCount always show as off, whatever their stored flags.
        view_.learnsFreeFall[static_cast<std::size_t>(n)] = inUse && plant_.scales[n].AutoNak == 1;
        view_.aimsAtSetPoint[static_cast<std::size_t>(n)] = inUse && plant_.scales[n].AimSet == 1;
    }
}

}  // namespace kelmar
