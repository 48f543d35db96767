/*
 * Checks the mimic screen model. load() lays out gauges, dials, grids and panels from the fixture
 * plant's settings and records. refreshClock() updates the time-dependent text and the gauge
 * ratios. The command methods change plant state, the lamp and output images and the layout
 * together. Each test builds a fresh MimicFixture, edits plant fields before load() where the
 * layout depends on them, and then reads f.layout(), f.mimic and f.main; the material-name test
 * instead drives a ControlRig scan by scan through weighing.
 */
#include "screens/mimic_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/control_rig.h"
#include "core/composition.h"
#include "core/format.h"
#include "screens/mimic_fixture.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

using testing::MimicFixture;

TEST(MimicLoad, EightGaugesStandAtTheirPlaces) {
    MimicFixture f;
    f.plant.scales[4].FuSc = 0;  // not calibrated
    f.model.load();
    // Gauges stand 1140 twips apart starting at 255, so gauge n sits at 255 + 1140·(n−1) and gauge
    // 8 at 8235.
    const int lefts[] = {255, 1395, 2535, 3675, 4815, 5955, 7095, 8235};
    for (int n = 1; n <= 8; ++n) {
        const GaugeFrameView& g = f.layout().gauges[n];
        EXPECT_TRUE(g.visible) << n;
        EXPECT_EQ(g.leftTwips, lefts[n - 1]) << n;
        EXPECT_EQ(g.number.text, formatNumber(n, "0"));
        EXPECT_EQ(f.mimic.scales[n].number.text, formatNumber(n, "0"));
        EXPECT_EQ(f.mimic.scales[n].barTopTwips, 4575);
        EXPECT_TRUE(f.mimic.scales[n].rate.text.empty());
    }
    EXPECT_TRUE(f.layout().gauges[1].sliderMaximumSet);
    EXPECT_EQ(f.layout().gauges[1].sliderMaximum, 2000);
    EXPECT_FALSE(f.layout().gauges[4].sliderMaximumSet) << "an uncalibrated scale keeps the slider's own scale";
    // The kg at the top of each gauge: capacity over graph ratio; none without a capacity.
    EXPECT_EQ(f.layout().gauges[1].kgFullScale, 2000);
    EXPECT_EQ(f.layout().gauges[4].kgFullScale, 0);
    f.plant.scales[2].GraphRatio = 2;  // as the dosing screen changes it
    // refreshClock() recomputes the full-scale kg from the current GraphRatio, so a ratio changed
    // after load() shows without reloading: 2000 / 2 = 1000.
    f.model.refreshClock();
    EXPECT_EQ(f.layout().gauges[2].kgFullScale, 1000) << "a doubled ratio fills the bar at half the capacity";
    // Kind letters and the zero pattern by the scale's decimals.
    EXPECT_EQ(f.mimic.scales[3].materialName.text, "S");
    EXPECT_EQ(f.mimic.scales[7].materialName.text, "AD");
    // Scale 7 shows two decimals, so its zero set value reads 0.00, while scale 1, with no
    // decimals, reads 0.
    EXPECT_EQ(f.mimic.scales[7].setValue.text, "0.00");
    EXPECT_EQ(f.mimic.scales[1].weight.text, "0");
}

TEST(MimicGauge, TheMaterialNameIsTheOneOfTheSetValueShown) {
    // Cement C1 then C2 on scale 5; planning names the first planned material.
    testing::ControlRig rig;
    // These are setpoints for bins 11 and 12; the expected texts show the second bin's set value
    // as the running total 250 + 60 = 310.
    rig.setPoint(11, 250);
    rig.setPoint(12, 60);
    rig.plant.planned[1].CwaGo = 1;
    rig.mimic.scales[5].materialName.text = binName(11);
    rig.startWeighing();
    ScaleRecord& scale = rig.plant.scales[5];
    std::vector<std::string> seen;  // name and set value shown while each bin feeds
    // The 3000-scan cap bounds the loop if the scale never reaches Weighed. Only changes of the
    // shown text during coarse feeding are recorded, so each bin adds one entry.
    for (int scan = 0; scan < 3000 && scale.step != Step::Weighed; ++scan) {
        rig.scanOnce();
        const MimicScaleView& view = rig.mimic.scales[5];
        const std::string shown = view.materialName.text + " " + view.setValue.text;
        if (scale.step == Step::Coarse && (seen.empty() || seen.back() != shown)) seen.push_back(shown);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"C1   250", "C2   310"}));
}

TEST(MimicLoad, GaugesAboveTheScaleCountAreHidden) {
    MimicFixture f;
    f.plant.ScaleCount = 5;
    f.model.load();
    EXPECT_TRUE(f.layout().gauges[5].visible);
    EXPECT_FALSE(f.layout().gauges[6].visible);
    // A hidden gauge is also not placed: its left edge stays at 0.
    EXPECT_EQ(f.layout().gauges[6].leftTwips, 0);
}

TEST(MimicLoad, WaterShareTimesAndDayTotals) {
    MimicFixture f;
    f.plant.settings.Limits[8] = 70;
    f.plant.settings.Limits[6] = 33;  // as stored
    f.plant.DayVolume = 42.5;
    f.plant.DaySerial = 17;
    f.model.load();
    // Limits[8] is shown as the remainder and the value, 100 − 70 = 30, giving 30:70; with 100 the
    // remainder is 0.
    EXPECT_EQ(f.layout().waterShare.text, "30:70");
    EXPECT_EQ(waterShareText(100), "0:100");
    EXPECT_FLOAT_EQ(f.plant.settings.Limits[6], 10) << "limit 6 shows 10 after every start";
    const GridView& times = f.layout().times.grid;
    // Whole times are padded to three characters; cell (2,2) holds a one-decimal value padded to
    // five.
    EXPECT_EQ(times.at(1, 0), "  6");
    EXPECT_EQ(times.at(2, 0), " 50");
    EXPECT_EQ(times.at(5, 0), " 10");
    EXPECT_EQ(f.mimic.timeGrid.at(1, 1), " 40");
    EXPECT_EQ(f.mimic.timeGrid.at(2, 2), "  0.0");
    EXPECT_EQ(f.layout().timeGridRowColours[1], kBlue);
    EXPECT_EQ(f.layout().timeGridRowColours[2], kRed);
    // The day volume is formatted with two decimals, so 42.5 shows as 42.50.
    EXPECT_EQ(f.mimic.dayVolume.text, "42.50");
    EXPECT_EQ(f.mimic.dayBatches.text, "17");
}

TEST(MimicLoad, OptionNinetyOneSwapsThePanels) {
    for (int option : {0, 1}) {
        MimicFixture f;
        f.plant.settings.Options[91] = option;
        f.model.load();
        const MimicLayout& l = f.layout();
        // Option 91 moves the order panel from the top (60) down to 12330 and lifts the gauge
        // panel from 2565 up to 60 in its place.
        EXPECT_EQ(l.orderPanelTop, option ? 12330 : 60) << option;
        EXPECT_EQ(l.barPanelTop, option ? 60 : 2565) << option;
        EXPECT_EQ(l.banner.rect, (RectTwips{1905, l.barPanelTop, 15240, 8910})) << "the banner follows the gauges";
        EXPECT_FALSE(l.banner.visible);
    }
}

TEST(MimicLoad, WindowTakesTheOtherHalfOfTheDesktop) {
    MimicFixture f;
    f.model.load();
    // By default the window starts at 19200 twips; option 90 moves it to the left edge, 0.
    EXPECT_EQ(f.layout().window.left, 19200);
    f.plant.settings.Options[90] = 1;
    f.model.load();
    EXPECT_EQ(f.layout().window.left, 0);
}

TEST(MimicLoad, DialColoursByKind) {
    MimicFixture f;
    f.plant.ammeters[1].Kind = 9;
    f.plant.ammeters[2].Kind = 8;
    f.plant.ammeters[3].Kind = 1;
    f.plant.ammeters[3].AlarmBit = 2;
    f.plant.ammeters[3].FullAmp = 300;
    f.plant.ammeters[3].DialStep = 50;
    f.plant.ammeters[3].Name = "MIXER";
    f.model.load();
    const MimicLayout& l = f.layout();
    EXPECT_EQ(l.dials[1].dialColour, 0x0000FFu) << "kind 9: red dial";
    EXPECT_EQ(l.dials[1].frameColour, kWhite) << "kind 9: white frame";
    EXPECT_EQ(l.dials[2].dialColour, 0x00FFFFu) << "kind 8: yellow";
    EXPECT_EQ(l.dials[3].frameColour, 0xC0C0FFu);
    EXPECT_EQ(l.dials[4].dialColour, kWhite);
    EXPECT_EQ(l.dials[3].maximum, 300);
    EXPECT_EQ(l.dials[3].majorStep, 50);
    // Here the minor step comes out as half the major step: 50 / 2 = 25.
    EXPECT_EQ(l.dials[3].minorStep, 25);
    EXPECT_EQ(l.dials[3].name.text, "MIXER");
    EXPECT_EQ(l.dials[3].caption, "03 MIXER");
    EXPECT_EQ(l.dials[4].caption, "04") << "an unnamed channel by its number";
    EXPECT_EQ(l.dials[4].limit, 150) << "the red mark at the overload current";
    EXPECT_EQ(l.dials[4].marker, 40);
    EXPECT_EQ(l.dials[9].row, 2);
    EXPECT_EQ(l.dials[9].column, 1);
    // Channel 3's AlarmBit gives it an overload output and the red current label; channel 4, left
    // unset, stays blue.
    EXPECT_EQ(f.mimic.currentLabels[3].foreColour, kRed) << "a channel with an overload output";
    EXPECT_EQ(f.mimic.currentLabels[4].foreColour, kBlue);
    EXPECT_EQ(f.mimic.currentLabels[4].text, "0.0");
}

TEST(MimicLoad, GridsAndCaptions) {
    MimicFixture f;
    // The 12307.9 seconds split into 3 hours, 25 minutes and 7 seconds, and the fraction is
    // dropped rather than rounded up to 08.
    f.plant.MixerRunSeconds = 3 * 3600 + 25 * 60 + 7.9;
    f.plant.orders[2] = OrderEntry{7, "X", 3, 1, "S", "1"};
    f.model.load();
    // load() empties order row 2, seeded above, and the grid row shows nothing for it.
    EXPECT_TRUE(f.plant.orders[2].empty());
    EXPECT_EQ(f.mimic.orderGrid.at(2, 0), "");
    EXPECT_EQ(f.mimic.orderGrid.at(0, 5), "     현    장    명");
    EXPECT_EQ(f.main.mixerRunTime[0].text, "03");
    EXPECT_EQ(f.main.mixerRunTime[1].text, "25");
    EXPECT_EQ(f.main.mixerRunTime[2].text, "07");
    EXPECT_EQ(f.mimic.gsLine.text, "계량대기");
    EXPECT_EQ(f.mimic.mixerLine.text, "MIXER 공");
    EXPECT_EQ(f.mimic.batchSummary.at(2, 1), "0 회");
    // Every shown column of the order grid has its heading; the finished order's
    // row comes after the queue, under its own caption.
    const std::vector<int>& widths = f.layout().orderGrid.colWidths;
    // Only columns with a positive width are shown, so zero-width columns may keep an empty
    // heading.
    for (std::size_t c = 0; c < widths.size(); ++c) {
        if (widths[c] > 0) {
            EXPECT_FALSE(f.mimic.orderGrid.at(0, static_cast<int>(c)).empty()) << "column " << c;
        }
    }
    EXPECT_EQ(f.layout().sequenceGrid.at(0, 0), "순  번");
    EXPECT_EQ(f.layout().sequenceGrid.at(3, 0), "차차회");
    EXPECT_EQ(f.layout().sequenceGrid.at(4, 0), "전  회");
    EXPECT_EQ(f.layout().graphAxisMinimum, 20);
    EXPECT_EQ(f.layout().graphAxisMaximum, 50);

    // Eight material slots share 14115 twips in whole 15-twip steps; the scale
    // grid's columns are as wide as their scales' material columns.
    EXPECT_EQ(f.mimic.materialGrid.at(0, 1), "G1");
    EXPECT_EQ(f.mimic.materialGrid.at(2, 0), "현장배합량");
    // 14115 / 8 = 1764.375 twips, cut down to whole 15-twip steps: 117 × 15 = 1755.
    EXPECT_EQ(f.layout().materialGrid.colWidths[1], 1755);
    // Row 3 of the material grid is hidden by giving it a height of 0.
    EXPECT_EQ(f.layout().materialGrid.rowHeights[3], 0);
    EXPECT_EQ(f.layout().scaleSlotGrid.colWidths[2], 1755);
    EXPECT_EQ(f.mimic.scaleSlotGrid.at(1, 6), "06");
    EXPECT_EQ(f.mimic.scaleSlotGrid.at(3, 6), "16");
}

TEST(MimicLoad, ManyMaterialsGetNarrowColumns) {
    MimicFixture f;
    // Ten bins on scales 1 and 3, five on scale 5 and five on the two-decimal scale 7 give
    // composePlant more than 19 materials. The assert checks that count before the narrow widths
    // are expected.
    for (int b = 1; b <= 10; ++b) f.plant.bins[b].BnSe = 1, f.plant.bins[b].BnSc = b <= 5 ? 1 : 3;
    for (int b = 11; b <= 15; ++b) f.plant.bins[b].BnSe = 1, f.plant.bins[b].BnSc = 5;
    for (int b = 21; b <= 25; ++b) f.plant.bins[b].BnSe = 1, f.plant.bins[b].BnSc = 7;  // two decimals
    composePlant(f.plant);
    ASSERT_GT(f.plant.MaterialCount, 19);
    f.model.load();
    const std::vector<int>& widths = f.layout().materialGrid.colWidths;
    // With this many materials the first column falls to 585 twips, while the last column, on
    // scale 7, is 705; both are whole 15-twip steps.
    EXPECT_EQ(widths[1], 585);
    EXPECT_EQ(widths.back(), 705);
    // A scale slot cell lists its bins' numbers as two digits each, run together, so bins 1 to 5
    // on scale 1 give 0102030405.
    EXPECT_EQ(f.mimic.scaleSlotGrid.at(1, 1), "0102030405");
}

TEST(MimicCommands, AutoCorrectionButtonRebuildsTextThirtyNine) {
    MimicFixture f;
    f.plant.scales[3].AutoNak = 1;
    f.model.load();
    EXPECT_EQ(f.layout().gauges[3].autoCorrectionColour, kAutoCorrectionOn);
    EXPECT_EQ(f.layout().gauges[2].autoCorrectionColour, kAutoCorrectionOff);
    // Toggling returns true for a scale it accepts and rebuilds Texts[39] with one character per
    // scale.
    ASSERT_TRUE(f.model.toggleAutoCorrection(1));
    ASSERT_TRUE(f.model.toggleAutoCorrection(3));
    // Scale 1 turned on and scale 3 turned off leaves only the first of the sixteen characters at
    // 1.
    EXPECT_EQ(f.plant.settings.Texts[39], "1000000000000000");
    EXPECT_EQ(f.layout().gauges[1].autoCorrectionColour, kAutoCorrectionOn);
    EXPECT_EQ(f.layout().gauges[3].autoCorrectionColour, kAutoCorrectionOff);
    // Scale 9 is refused, and the call returns false.
    EXPECT_FALSE(f.model.toggleAutoCorrection(9));
}

TEST(MimicCommands, ShippingBellSwitch) {
    MimicFixture f;
    f.model.load();
    f.model.switchShippingBell(true);
    EXPECT_EQ(f.plant.panel.Lamp[1][1], 1);
    // The bell drives lamp row 1 bit 1 and output row 15 bit 2 together, and lampRows and
    // outputRows record that only those two rows were written.
    EXPECT_EQ(f.plant.outputImage[15][2], 1);
    EXPECT_EQ(f.main.commands[Command::ShippingBell].foreColour, kRed);
    EXPECT_EQ(f.lampRows, std::vector<int>{1});
    EXPECT_EQ(f.outputRows, std::vector<int>{15});
    f.model.switchShippingBell(false);
    EXPECT_EQ(f.plant.panel.Lamp[1][1], 0);
    EXPECT_EQ(f.plant.outputImage[15][2], 0);
    // When switched off, the command shows in mid grey.
    EXPECT_EQ(f.main.commands[Command::ShippingBell].foreColour, rgb(128, 128, 128));
}

TEST(MimicCommands, PanelsSwitchesAndMark) {
    MimicFixture f;
    f.model.load();
    f.model.toggleGradingPanel();
    EXPECT_TRUE(f.layout().gradingPanelVisible);
    // Opening the grading panel moves focus to the gravel grid; closing it sets FocusSlot back to
    // 0.
    EXPECT_EQ(f.plant.FocusSlot, kSlotGravelGrid);
    f.model.toggleGradingPanel();
    EXPECT_FALSE(f.layout().gradingPanelVisible);
    EXPECT_EQ(f.plant.FocusSlot, 0);

    f.model.showMoisturePanel();
    EXPECT_EQ(f.plant.FocusSlot, kSlotMoistureGrid);
    EXPECT_EQ(f.layout().moisture.cursorRow, 3) << "the first sand row";
    // The typed 1 stays in the moisture box only; markButton closes the box without writing the
    // value to SandMoisture.
    f.keys("1");
    f.model.markButton();
    EXPECT_EQ(f.plant.FocusSlot, 0);
    EXPECT_FALSE(f.layout().moistureBox.visible);
    EXPECT_FLOAT_EQ(f.plant.aggregates.SandMoisture[1], 0) << "a box left by the mark button is not committed";

    f.model.toggleGrossWeight();
    EXPECT_TRUE(f.plant.ShowGross);
    EXPECT_TRUE(f.layout().grossWeightShown) << "the gauges say what their number label shows";
    f.model.toggleDiagnosticPanel();
    EXPECT_TRUE(f.layout().diagnosticPanelVisible);
}

TEST(MimicCommands, ClockAndScreenLabel) {
    MimicFixture f;
    f.plant.FocusSlot = 6;
    f.plant.PrintLineCount = 23;
    f.model.refreshClock();
    // The date and time come from the fixture's clock, with each field zero-padded to two digits.
    EXPECT_EQ(f.mimic.clock.text, "2026년03월07일 09시05분04초");
    // The screen label begins with FocusSlot 6, padded to two digits.
    EXPECT_EQ(f.main.screenLabel.text, "0601");
    EXPECT_EQ(f.main.printLine.text, "23");
}

TEST(MimicCommands, StopBannerWithAPickedMessage) {
    MimicFixture f;
    f.plant.settings.Messages[2] = "  점심시간  ";
    f.model.load();
    f.plant.ScreenNo = 3;
    f.model.messageButton();
    EXPECT_FALSE(f.layout().messageDialog.open) << "only while the main screen is in front";
    f.plant.ScreenNo = 1;
    f.model.messageButton();
    ASSERT_TRUE(f.layout().messageDialog.open);
    f.model.selectMessage(2);
    f.model.confirmMessage();
    EXPECT_TRUE(f.layout().banner.visible);
    // The picked message is shown with its surrounding spaces trimmed.
    EXPECT_EQ(f.layout().banner.message.text, "점심시간");
    // A second press while the banner is shown hides it instead of opening the dialog.
    f.model.messageButton();
    EXPECT_FALSE(f.layout().banner.visible);
    EXPECT_FALSE(f.layout().messageDialog.open);
}

TEST(MimicCommands, SlumpSaveStoresTheMeasuredCurveOnlyWhenNotMixing) {
    test::ScratchDataFolder folder;
    MimicFixture f;
    f.plant.DataPath = folder.path().string();
    f.model.load();
    for (int i = 1; i <= 90; ++i) f.plant.SlumpCurves[3][i] = 12.5f;
    // The design text begins with the code 0025, which is stored as SN 25.
    f.mimic.slumpDesign.text = "0025[25-18-120]";
    f.mimic.slumpClass.text = "3";
    f.mimic.slumpCode.text = "0000000000";

    f.plant.mixer.MixerPhase = 1;
    // Focus is put on a time cell first, so the test can see saveSlump move it back to slot 0.
    f.model.entry().focusGrid(EntryGrid::Times, 1, 0);
    // saveSlump reports ok even when it stores nothing.
    ASSERT_TRUE(f.model.saveSlump().ok());
    EXPECT_TRUE(f.plant.slumpRefs.empty()) << "nothing stored while mixing";
    EXPECT_EQ(f.plant.FocusSlot, 0) << "the focus goes to the order panel in any case";

    f.plant.mixer.MixerPhase = 0;
    ASSERT_TRUE(f.model.saveSlump().ok());
    ASSERT_EQ(f.plant.slumpRefs.size(), 1u);
    EXPECT_EQ(val(f.plant.slumpRefs[0].SN), 25);
    // Each of the 90 points of curve 3 is 12.5, written as four digits in tenths, 0125, so P11
    // begins 01250125.
    EXPECT_EQ(f.plant.slumpRefs[0].P11.substr(0, 8), "01250125");
}

}  // namespace
}  // namespace kelmar
