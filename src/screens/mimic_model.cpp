/*
 * Carries out the mimic view's own commands and fills its layout from the shared plant record. The
 * constructor builds a planning context and an entry controller over the same plant, layout and
 * main screen. Most commands set a flag or text in the layout or the main screen, and they move
 * the cursor through the entry only when screen 1 is in front. The free helpers at the top compute
 * dial colours, gauge scales, the water share label and run-time parts.
 */
#include "screens/mimic_model.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "calibration/slump_curves.h"
#include "core/format.h"
#include "screens/mimic_moisture.h"

namespace kelmar {
namespace {

constexpr int kMixing = 1;  // the mixer phase in which the slump curve is being measured

}  // namespace

// Kinds 0..8 each give the same colour for dial and frame, and any other kind falls to the default
// pair.
DialColours dialColours(int kind) {
    switch (kind) {
        case 0: return {kWhite, kWhite};
        case 1: return {0xC0C0FF, 0xC0C0FF};
        case 2: return {0xC0E0FF, 0xC0E0FF};
        case 3: return {0xC0FFFF, 0xC0FFFF};
        case 4: return {0xC0FFC0, 0xC0FFC0};
        case 5: return {0xFFFFC0, 0xFFFFC0};
        case 6: return {0xFFC0C0, 0xFFC0C0};
        case 7: return {0xFFC0FF, 0xFFC0FF};
        case 8: return {0x00FFFF, 0x00FFFF};
        default: return {0x0000FF, kWhite};  // a kind the plant does not know: red dial, white frame
    }
}

// A capacity of 0 or less gives 0, so no kg ticks are drawn. A ratio of 0 or less leaves the
// capacity as it is. For example, capacity 3000 with ratio 2 puts 1500 kg at the top.
double gaugeKgFullScale(const ScaleRecord& scale) {
    if (scale.FuSc <= 0) return 0;
    return scale.GraphRatio > 0 ? scale.FuSc / scale.GraphRatio : scale.FuSc;
}

std::string waterShareText(double share) {
    return formatNumber(100 - share, "0") + ":" + formatNumber(share, "0");
}

// Negative times count as 0. For example, 3725 whole seconds give 1 h, 2 min, 5 s, and hours are
// not wrapped at 24.
RunTimeParts splitRunTime(double seconds) {
    const long long whole = std::max(0LL, intFloor(seconds));
    return RunTimeParts{whole / 3600, static_cast<int>(whole % 3600 / 60), static_cast<int>(whole % 60)};
}

// planning_ reads writers_ after the move, so writers_ and layout_ must stay declared before
// planning_ and entry_.
MimicModel::MimicModel(Plant& plant, MimicView& mimic, MainScreenView& main, const ScanTime& time,
                       PanelWriters writers)
    : plant_(plant),
      mimic_(mimic),
      main_(main),
      time_(time),
      writers_(std::move(writers)),
      planning_{plant, mimic, time, writers_.writeLampRow},
      entry_(plant, layout_, main, planning_) {}

// Channels outside 1..kAmmeterCount are ignored. Dials sit eight to a row, so channel 9 lands at
// row 2, column 1.
void MimicModel::showDial(int channel) {
    if (!OneBased<AmmeterChannel, kAmmeterCount>::contains(channel)) return;
    const AmmeterChannel& ch = plant_.ammeters[channel];
    AmmeterDialView& dial = layout_.dials[channel];
    dial.row = (channel - 1) / 8 + 1;
    dial.column = (channel - 1) % 8 + 1;
    dial.maximum = ch.FullAmp;
    dial.majorStep = ch.DialStep;
    dial.minorStep = ch.DialStep / 2.0;
    dial.marker = ch.DialMarker;
    dial.limit = ch.Limit;
    dial.name.text = ch.Name;
    const std::string name = trimmed(ch.Name);
    // A blank name leaves the caption as the bare number, for example "03". The name label keeps
    // the untrimmed name.
    dial.caption = formatNumber(channel, "00") + (name.empty() ? "" : " " + name);
    const DialColours colours = dialColours(ch.Kind);
    dial.dialColour = colours.dial;
    dial.frameColour = colours.frame;
    // A channel wired to an overload output shows its current in red.
    mimic_.currentLabels[channel].foreColour = ch.AlarmBit >= 1 && ch.AlarmBit <= 8 ? kRed : kBlue;
}

void MimicModel::showWaterShare() { layout_.waterShare.text = waterShareText(plant_.limit(Limit::WaterShare)); }

void MimicModel::showDayTotals() {
    mimic_.dayVolume.text = formatNumber(plant_.DayVolume, "0.00");
    mimic_.dayBatches.text = formatNumber(plant_.DaySerial, "0");
}

// The screen label joins two two-digit fields, so focus slot 3 on screen 1 gives "0301". All
// kGaugePanels gauges are rescaled on each tick.
void MimicModel::refreshClock() {
    mimic_.clock.text = formatDate(time_.now, "yyyy년mm월dd일 hh시mm분ss초");
    main_.screenLabel.text = formatNumber(plant_.FocusSlot, "00") + formatNumber(plant_.ScreenNo, "00");
    main_.printLine.text = formatNumber(plant_.PrintLineCount, "0");
    for (int n = 1; n <= kGaugePanels; ++n) layout_.gauges[n].kgFullScale = gaugeKgFullScale(plant_.scales[n]);
}

void MimicModel::colourAutoCorrection(int scale) {
    layout_.gauges[scale].autoCorrectionColour =
        plant_.scales[scale].AutoNak == 1 ? kAutoCorrectionOn : kAutoCorrectionOff;
}

bool MimicModel::toggleAutoCorrection(int scale) {
    // Only scales that are in use and also have a gauge panel can toggle. Any AutoNak value other
    // than 1 becomes 1.
    if (scale < 1 || scale > std::min(plant_.ScaleCount, kGaugePanels)) return false;
    int& learn = plant_.scales[scale].AutoNak;
    learn = learn == 1 ? 0 : 1;
    colourAutoCorrection(scale);
    std::string digits;
    // The text has one character per scale row, not per gauge. For example, scales 1 and 3
    // learning among four rows give "1010".
    for (int n = 1; n <= kScaleRows; ++n) digits += plant_.scales[n].AutoNak == 1 ? '1' : '0';
    plant_.settings.text(SettingText::AutoNak) = digits;
    return true;
}

void MimicModel::switchShippingBell(bool on) {
    // Each image is set before its row is written, so the writer sends the new bit. An empty
    // writer is skipped and only the image changes.
    plant_.panel.lamp(Lamp::ShippingBellAuto) = on ? 1 : 0;
    if (writers_.writeLampRow) writers_.writeLampRow(kPlantLampRow);
    plant_.out(Out::ShippingBellMode) = on ? 1 : 0;
    if (writers_.writeOutputRow) writers_.writeOutputRow(rowOf(Out::ShippingBellMode));
    showShippingBellMode(on);
}

void MimicModel::showShippingBellMode(bool on) {
    main_.commands[Command::ShippingBell].foreColour = on ? kRed : kGrey;
    layout_.shippingBellOn = on;
}

void MimicModel::toggleGradingPanel() {
    // Hiding first moves the cursor off a grading grid or its box, so the focus never stays on a
    // hidden control.
    if (layout_.gradingPanelVisible) {
        layout_.gradingPanelVisible = false;
        if (plant_.FocusSlot == kSlotGravelGrid || plant_.FocusSlot == kSlotGravelBox ||
            plant_.FocusSlot == kSlotSandGrid || plant_.FocusSlot == kSlotSandBox) {
            entry_.leave();
        }
        return;
    }
    layout_.gradingPanelVisible = true;
    // Another screen in front keeps the focus; the panel is only shown.
    if (plant_.ScreenNo == 1) entry_.focusGrid(EntryGrid::GravelGrading, 1, 1);
}

void MimicModel::showMoisturePanel() {
    layout_.moisturePanelVisible = true;
    // The gravel count is clamped to 1..5. Two gravel bins put the cursor on row 3, and a count of
    // 0 still puts it on row 2.
    const int firstSandRow = std::clamp(plant_.aggregates.GradingGravelCount, 1, 5) + 1;
    if (plant_.ScreenNo == 1) entry_.focusGrid(EntryGrid::Moisture, firstSandRow, 1);
}

void MimicModel::refreshMoistureProbes() { showMoistureProbes(plant_, layout_); }

bool MimicModel::toggleMoistureProbe(int row, SettingsStore& store) {
    return kelmar::toggleMoistureProbe(plant_, layout_, store, row);
}

void MimicModel::toggleTypedMoisture() { kelmar::toggleTypedMoisture(plant_, layout_); }

void MimicModel::toggleGrossWeight() {
    plant_.ShowGross = !plant_.ShowGross;
    layout_.grossWeightShown = plant_.ShowGross;
}

void MimicModel::markButton() {
    if (plant_.ScreenNo == 1) entry_.leave();
}

Status MimicModel::saveSlump() {
    Status status;
    // Nothing is stored while the curve is still being measured or when no design is shown.
    if (plant_.mixer.MixerPhase != kMixing && !mimic_.slumpDesign.text.empty()) {
        const SlumpKey key{mimic_.slumpDesign.text, mimic_.slumpClass.text, mimic_.slumpCode.text};
        status = slumpDataSave(plant_, key);
        const Status reread = slumpGabRead(plant_);
        // A save failure takes precedence, and the reload's failure is returned only when the save
        // succeeded.
        if (status && !reread) status = reread;
    }
    // With another screen in front its own focus stays where it is.
    if (plant_.ScreenNo == 1) {
        entry_.leave();
        plant_.FocusSlot = 0;
    }
    return status;
}

void MimicModel::messageButton() {
    // When the banner is shown, a press only hides it, and the next press opens the dialog.
    if (layout_.banner.visible) {
        layout_.banner.visible = false;
        return;
    }
    if (plant_.ScreenNo != 1) return;
    MessageDialogView& dialog = layout_.messageDialog;
    dialog.open = true;
    dialog.choices = plant_.settings.Messages;
    // Starting at 0 means confirming without a pick shows no banner.
    dialog.selected = 0;
}

void MimicModel::selectMessage(int n) {
    if (layout_.messageDialog.open && n >= 1 && n <= 8) layout_.messageDialog.selected = n;
}

void MimicModel::confirmMessage() {
    MessageDialogView& dialog = layout_.messageDialog;
    if (!dialog.open) return;
    dialog.open = false;
    if (dialog.selected < 1) return;  // nothing picked: no banner
    layout_.banner.message.text = trimmed(dialog.choices[dialog.selected]);
    layout_.banner.visible = true;
}

void MimicModel::closeMessageDialog() { layout_.messageDialog.open = false; }

void MimicModel::toggleDiagnosticPanel() { layout_.diagnosticPanelVisible = !layout_.diagnosticPanelVisible; }

}  // namespace kelmar
