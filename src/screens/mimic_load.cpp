// The mimic's load: where the window and its panels stand, the gauges, dials
// and grids, and what each shows before the plant writes into it.
#include <algorithm>
#include <exception>
#include <string>

#include "core/composition.h"
#include "core/format.h"
#include "orders/order_queue.h"
#include "platform/diag_log.h"
#include "screens/mimic_model.h"

namespace kelmar {
namespace {

constexpr int kDefault = kGridDefaultSize;
constexpr int kGridRow = kOrderGridRowTwips;
constexpr int kMaterialCaptionWidth = 1215;
constexpr int kMaterialShareTwips = 14115;
// Above this many materials, each column gets a fixed width instead of a share.
constexpr int kManySlots = 19;
constexpr int kNarrowSlot = 585;
constexpr int kDecimalSlot = 705;
constexpr int kTwipStep = 15;
constexpr float kIbFullSeconds = 10;
constexpr int kOrderPanelTop = kOrderPanelTopTwips;
constexpr int kOrderPanelBottomTop = kOrderPanelBottomTopTwips;
constexpr int kBarPanelTop = 2565;
const std::vector<int> kOrderColumns{1110, 2400, 990, 990, 0, 3795, 0};

std::string twoDigits(int n) { return formatNumber(n, "00"); }

// The scale whose decimals a material slot's column shows; 0 when its bin names no scale.
int scaleOfSlot(const Plant& plant, int slot) {
    // A bin number outside the bin table, or a scale outside the scale table, gives 0.
    const int bin = plant.material(slot).BinNo;
    if (!OneBased<BinRecord, kBinCount>::contains(bin)) return 0;
    const int scale = plant.bins[bin].BnSc;
    return OneBased<ScaleRecord, kScaleRows>::contains(scale) ? scale : 0;
}

// Each load step runs on its own. A `std::exception` is logged and the next step still runs,
// keeping what earlier steps set. Other exception types are not caught here.
template <typename Step>
void runStep(const char* name, Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        diag().write("mimic", std::string("load step skipped: ") + name + ": " + e.what());
    }
}

}  // namespace

// Steps run in this order. "time panel" writes the bin-full limit before "entry grids" lays out
// the time grid.
void MimicModel::load() {
    runStep("placement", [&] { placeWindow(); });
    runStep("current dials", [&] { layoutDials(); });
    runStep("free-fall learning buttons", [&] {
        for (int n = 1; n <= kGaugePanels; ++n) colourAutoCorrection(n);
    });
    runStep("mixer running time", [&] { showMixerRunTime(); });
    runStep("order queue", [&] { clearOrders(); });
    runStep("time panel", [&] {
        // The intermediate bin's full time always starts at 10 s, whatever was stored.
        plant_.settings.limit(Limit::BinFullS) = kIbFullSeconds;
    });
    runStep("entry grids", [&] { entry_.layoutGrids(); });
    runStep("water share", [&] {
        showWaterShare();
        for (int n = 1; n <= kScaleRows; ++n) mimic_.scales[n].rate.text.clear();
    });
    runStep("working grids", [&] { layoutMaterialGrids(); });
    runStep("gauges", [&] { layoutGauges(); });
    runStep("panel grids", [&] { layoutPanelGrids(); });
    runStep("panels", [&] { arrangePanels(); });
}

void MimicModel::placeWindow() {
    // The main screen takes the other half of the double-width desktop.
    layout_.window = RectTwips{plant_.option(Option::ScreensOnRight) == 1 ? 0 : kScreenWidthTwips, 0, kScreenWidthTwips, kScreenHeightTwips};
}

void MimicModel::layoutDials() {
    // Every ammeter starts at 0 A with its overload lamp off.
    for (int c = 1; c <= kAmmeterCount; ++c) {
        showDial(c);
        mimic_.currentLabels[c].text = "0.0";
        mimic_.dialAmps[c] = 0;
        mimic_.overloadLamps[c] = false;
    }
}

void MimicModel::showMixerRunTime() {
    const RunTimeParts parts = splitRunTime(plant_.MixerRunSeconds);
    // Hours, minutes and seconds each show two digits.
    main_.mixerRunTime[0].text = formatNumber(static_cast<double>(parts.hours), "00");
    main_.mixerRunTime[1].text = twoDigits(parts.minutes);
    main_.mixerRunTime[2].text = twoDigits(parts.seconds);
}

void MimicModel::clearOrders() {
    // The whole queue is emptied before the grid is drawn from it.
    for (int row = 1; row <= kOrderRows; ++row) plant_.orders[row] = OrderEntry{};
    drawOrderGrid(plant_, mimic_);
}

void MimicModel::layoutMaterialGrids() {
    // `MaterialCount` is clamped to the slot array, so a larger count cannot index past it.
    const int slots = std::clamp(plant_.MaterialCount, 0, static_cast<int>(plant_.materialSlots.size()));
    GridView& material = mimic_.materialGrid;
    material.resize(5, slots + 1);
    material.at(0, 0) = "1 ㎥ 기준";
    material.at(1, 0) = "표준배합량";
    material.at(2, 0) = "현장배합량";
    material.at(3, 0) = "생산배합량";
    GridLayout& widths = layout_.materialGrid;
    // Rows 3 and 4 get height 0 and stay hidden.
    widths.rowHeights = {kDefault, kDefault, kDefault, 0, 0};
    widths.colWidths.assign(1, kMaterialCaptionWidth);
    // Up to 19 materials share the grid's width; more get narrow columns, a
    // little wider where the scale weighs with decimals.
    const int equal = slots > 0 ? kMaterialShareTwips / slots / kTwipStep * kTwipStep : 0;
    for (int k = 1; k <= slots; ++k) {
        material.at(0, k) = plant_.material(k).Name;
        int width = equal;
        if (slots > kManySlots) {
            const int scale = scaleOfSlot(plant_, k);
            // Above 19 materials, a slot whose scale has decimals gets 705 and any other slot gets
            // 585.
            width = scale > 0 && plant_.scales[scale].Pnt != 0 ? kDecimalSlot : kNarrowSlot;
        }
        widths.colWidths.push_back(width);
    }

    // Each scale's column width is the sum of its materials' widths, so the two grids line up.
    const int scales = std::clamp(plant_.ScaleCount, 0, kScaleRows);
    GridView& perScale = mimic_.scaleSlotGrid;
    perScale.resize(4, scales + 1);
    GridLayout& scaleWidths = layout_.scaleSlotGrid;
    scaleWidths.rowHeights.assign(4, kDefault);
    scaleWidths.colWidths.assign(static_cast<std::size_t>(scales + 1), 0);
    scaleWidths.colWidths[0] = kMaterialCaptionWidth;
    for (int k = 1; k <= slots; ++k) {
        const int scale = scaleOfSlot(plant_, k);
        if (scale < 1 || scale > scales) continue;
        scaleWidths.colWidths[static_cast<std::size_t>(scale)] += widths.colWidths[static_cast<std::size_t>(k)];
        // Slot numbers and bin numbers are appended two digits each: slots 2 and 5 on scale 1 give
        // "0205". Slots whose scale is 0 or above the count are skipped.
        perScale.at(1, scale) += twoDigits(k);
        perScale.at(3, scale) += twoDigits(plant_.material(k).BinNo);
    }
}

void MimicModel::placeGauges() {
    // Only panels up to both the scale count and `kGaugePanels` get a position.
    for (int n = 1; n <= std::min(plant_.ScaleCount, kGaugePanels); ++n) {
        layout_.gauges[n].leftTwips = gaugeLeftTwips(n);
    }
}

void MimicModel::layoutGauges() {
    placeGauges();
    for (int n = 1; n <= kGaugePanels; ++n) {
        const ScaleRecord& scale = plant_.scales[n];
        GaugeFrameView& frame = layout_.gauges[n];
        MimicScaleView& view = mimic_.scales[n];
        // Every panel is reset, but only those up to `ScaleCount` are shown.
        frame.visible = n <= plant_.ScaleCount;
        frame.number.text = formatNumber(n, "0");
        // A scale not yet calibrated leaves the slider on its own scale.
        frame.sliderMaximumSet = scale.FuSc > 0;
        frame.sliderMaximum = scale.FuSc > 0 ? scale.FuSc : 0;
        frame.kgFullScale = gaugeKgFullScale(scale);
        view.barTopTwips = 4575;
        view.gaugeValue = 0;
        view.materialName.text = letterOf(materialKindOf(scale.SoJa));
        // The zero is shown with the scale's own decimals.
        const std::string zero = formatNumber(0, weightPattern(scale.Pnt));
        view.setValue.text = zero;
        view.weight.text = zero;
        view.number.text = formatNumber(n, "0");
        view.feeding = false;
        view.discharging = false;
    }
}

void MimicModel::layoutPanelGrids() {
    // The order grid stands with its header on top; the order last finished
    // ("전  회") has its row under the queue, beside its own caption.
    GridView& sequence = layout_.sequenceGrid;
    sequence.resize(5, 2);
    const char* captions[] = {"순  번", "금  회", "차  회", "차차회", "전  회"};
    for (int r = 0; r < 5; ++r) sequence.at(r, 0) = captions[r];
    layout_.sequenceLayout.rowHeights.assign(5, kGridRow);
    layout_.sequenceLayout.colWidths = {990, 0};

    // The truck grid shares the order grid's column widths so its cells stand under the order
    // columns.
    layout_.orderGrid.colWidths = kOrderColumns;
    layout_.orderGrid.rowHeights.assign(4, kGridRow);
    // Every shown column has its heading: design code, grade, volume, truck, site.
    mimic_.orderGrid.at(0, 0) = "배합코드";
    mimic_.orderGrid.at(0, 1) = "규   격";
    mimic_.orderGrid.at(0, 2) = "물량(㎥)";
    mimic_.orderGrid.at(0, 3) = "차량번호";
    mimic_.orderGrid.at(0, 5) = "     현    장    명";
    layout_.truckGrid.colWidths = kOrderColumns;
    layout_.truckGrid.rowHeights = {0, kGridRow};
    mimic_.truckGrid.resize(2, static_cast<int>(kOrderColumns.size()));

    mimic_.gsLine.text = "계량대기";
    mimic_.cwaLine.text.clear();
    mimic_.mixerLine.text = "MIXER 공";
    GridView& state = mimic_.batchSummary;
    // Rows 1 and 2 are reset; row 0 is hidden by its zero height.
    state.resize(3, 3);
    for (int r = 1; r <= 2; ++r) {
        state.at(r, 0) = "0.00";
        state.at(r, 1) = "0 회";
        state.at(r, 2) = "0 회";
    }
    layout_.stateGrid.rowHeights = {0, kDefault, kDefault};
    layout_.stateGrid.colWidths = {960, 930, 930};

    GridView& times = mimic_.timeGrid;
    times.resize(3, 3);
    // Column 1 holds the belt and mixing limits, and column 2 starts at zero.
    times.at(1, 1) = alignRight(formatNumber(plant_.limit(Limit::BeltS), "0"), "@@@");
    times.at(1, 2) = "  0.0";
    times.at(2, 1) = alignRight(formatNumber(plant_.limit(Limit::MixingS), "0"), "@@@");
    times.at(2, 2) = "  0.0";
    layout_.timeGrid.rowHeights = {0, kDefault, kDefault};
    layout_.timeGrid.colWidths = {0, 885, 1110};
    // One colour per row of the time grid.
    layout_.timeGridRowColours = {kBlack, kBlue, kRed};
}

void MimicModel::arrangePanels() {
    showDayTotals();
    layout_.diagnosticPanelVisible = false;
    layout_.banner.visible = false;
    placePanels();
    // Slump settings 3 and 4 give the graph axis minimum and maximum.
    layout_.graphAxisMinimum = plant_.settings.SlumpSettings[3];
    layout_.graphAxisMaximum = plant_.settings.SlumpSettings[4];
    mimic_.slumpDesign.text.clear();
    layout_.shippingBellOn = plant_.panel.lamp(Lamp::ShippingBellAuto) != 0;
}

void MimicModel::placePanels() {
    // Option 91 puts the gauges on top and the order panel at the bottom.
    const bool swapped = plant_.option(Option::MimicOrdersBelow) == 1;
    // When swapped, the order panel takes the bottom position and the bar panel takes the order
    // panel's usual top.
    layout_.orderPanelTop = swapped ? kOrderPanelBottomTop : kOrderPanelTop;
    layout_.barPanelTop = swapped ? kOrderPanelTop : kBarPanelTop;
    // The banner follows the bar panel's top.
    layout_.banner.rect = RectTwips{1905, layout_.barPanelTop, 15240, 8910};
}

}  // namespace kelmar
