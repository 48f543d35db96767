// The mimic window's refresh: every part takes its view after the ticks.
#include "ui/mimic_window.h"

namespace kelmar::ui {
namespace {

const Colour kDarkBack = rgb(0x10, 0x10, 0x10);

// Replaces only the default colours, black text and white back, so any other colour from the view
// passes through unchanged.
LabelView onDark(LabelView view, Colour fore) {
    // Live numbers on the gauges read as lit digits on a dark face; a colour the
    // plant sets on purpose (red, blue) is kept.
    if (view.foreColour == kBlack) view.foreColour = fore;
    if (view.backColour == kWhite) view.backColour = kDarkBack;
    return view;
}

}  // namespace

void MimicWindow::refresh() {
    const MimicLayout& layout = layout_;
    // Called on every refresh so that a moved order panel takes effect; it returns at once when
    // the position is unchanged.
    placePanels();

    orderGrid_->showGrid(view_.orderGrid);
    truckGrid_->showGrid(view_.truckGrid);
    // The sequence grid is drawn from the layout rather than from the per-tick view.
    sequenceGrid_->showGrid(layout.sequenceGrid);
    stateGrid_->showGrid(view_.batchSummary);
    timeGrid_->showGrid(view_.timeGrid);
    gsLine_->showView(view_.gsLine);
    cwaLine_->showView(view_.cwaLine);
    mixerLine_->showView(view_.mixerLine);
    dayVolume_->showView(view_.dayVolume);
    dayBatches_->showView(view_.dayBatches);
    waterShare_->showView(layout.waterShare);
    LabelView owner = layout.ownerName;
    // The same grey as the order panel, so the owner name blends into it.
    owner.backColour = rgb(0xD8, 0xDC, 0xE4);
    ownerName_->showView(owner);

    refreshGauges();
    refreshDials();
    refreshEntryGrids();

    slump_->showView(onDark(view_.slump, rgb(0x40, 0xFF, 0x60)));
    // The graph view is fetched once and used for both the unit and the graph; with no source, the
    // unit shows empty text and the graph keeps its last curves.
    const MixingGraphView graph = graphSource_ ? graphSource_() : MixingGraphView{};
    slumpUnit_->showView(LabelView{graph.unit, rgb(0xF0, 0xF0, 0xF0), rgb(0x24, 0x2C, 0x3C), true});
    slumpDesign_->showView(onDark(view_.slumpDesign, rgb(0xF0, 0xF0, 0xF0)));
    if (graphSource_) graph_->showGraph(graph);

    LabelView bell{layout.shippingBellOn ? "출하벨 ON" : "출하벨 OFF", kWhite,
                   layout.shippingBellOn ? rgb(0xC0, 0x10, 0x10) : rgb(0x60, 0x60, 0x60), true};
    bellSwitch_->showView(bell);

    LabelView alarm = view_.alarmMessage;
    // The same substitution as onDark, but alarm text left at the default colour turns red.
    if (alarm.foreColour == kBlack) alarm.foreColour = rgb(0xFF, 0x40, 0x40);
    if (alarm.backColour == kWhite) alarm.backColour = kDarkBack;
    alarmText_->showView(alarm);
    clock_->showView(onDark(view_.clock, rgb(0xF0, 0xF0, 0xF0)));

    diagnosticPanel_->setVisible(layout.diagnosticPanelVisible);
    // Raising on each refresh keeps the diagnostic panel above its siblings; the banner is raised
    // after it, so the banner ends on top.
    if (layout.diagnosticPanelVisible) {
        materialGrid_->showGrid(view_.materialGrid);
        scaleSlotGrid_->showGrid(view_.scaleSlotGrid);
        diagnosticPanel_->raise();
    }
    banner_->setVisible(layout.banner.visible);
    if (layout.banner.visible) {
        LabelView message = layout.banner.message;
        message.backColour = rgb(0xFF, 0xFF, 0xC0);
        bannerMessage_->showView(message);
        banner_->raise();
    }
}

void MimicWindow::refreshGauges() {
    const MimicLayout& layout = layout_;
    for (int n = 1; n <= kGaugePanels; ++n) {
        const GaugeFrameView& frame = layout.gauges[n];
        const MimicScaleView& scale = view_.scales[n];
        GaugeWidgets& g = gauges_[n];
        for (QWidget* w : std::initializer_list<QWidget*>{g.number, g.step, g.material, g.setValue, g.bar, g.weight,
                                                         g.binName, g.rate, g.autoCorrection, g.lastError}) {
            // Visibility changes only when it differs, so there is no show or hide call on every
            // tick.
            if (w->isVisible() != frame.visible) w->setVisible(frame.visible);
        }
        // Hidden gauges skip every view update below.
        if (!frame.visible) continue;
        g.number->showView(LabelView{frame.number.text, kWhite, rgb(0x30, 0x50, 0x90), true});
        g.step->showView(onDark(scale.number, rgb(0xC0, 0xC0, 0xC0)));
        g.material->showView(onDark(scale.materialName, rgb(0xFF, 0xFF, 0xFF)));
        g.setValue->showView(onDark(scale.setValue, rgb(0xFF, 0xD0, 0x00)));
        g.weight->showView(onDark(scale.weight, rgb(0x40, 0xFF, 0x60)));
        g.binName->showView(onDark(scale.materialName, rgb(0xFF, 0xFF, 0xFF)));
        g.rate->showView(onDark(scale.rate, rgb(0x80, 0xD0, 0xFF)));
        g.lastError->showView(onDark(scale.lastError, rgb(0xFF, 0xB0, 0x60)));
        g.autoCorrection->showView(LabelView{"자동낙차", kBlack, frame.autoCorrectionColour, true});
        // The step caption follows grossWeightShown, so it names what the step label under it
        // currently shows.
        g.stepCaption->showView(LabelView{layout.grossWeightShown ? "총중량" : "단계", rgb(0x9A, 0xA4, 0xB8), kBlack, true});
        BarGaugeState bar;
        bar.barTopTwips = scale.barTopTwips;
        // Without a set slider maximum, the frame falls back to kDefaultSliderMaximum.
        bar.sliderMaximum = frame.sliderMaximumSet ? frame.sliderMaximum : kDefaultSliderMaximum;
        bar.setPoint = scale.gaugeValue;
        bar.kgFullScale = frame.kgFullScale;
        bar.feeding = scale.feeding;
        bar.discharging = scale.discharging;
        bar.wideFeed = scale.feedingWide;
        g.bar->showState(bar);
    }
}

// Each dial's scale and colours come from the layout on every refresh, its needle and overload
// lamp from the view's channel c.
void MimicWindow::refreshDials() {
    const MimicLayout& layout = layout_;
    for (int c = 1; c <= kAmmeterCount; ++c) {
        const AmmeterDialView& d = layout.dials[c];
        DialWidgets& w = dials_[c];
        w.name->showView(LabelView{d.caption, rgb(0xF0, 0xF0, 0xF0), rgb(0x24, 0x2C, 0x3C), true});
        DialState state;
        state.maximum = d.maximum;
        state.majorStep = d.majorStep;
        state.minorStep = d.minorStep;
        state.marker = d.marker;
        state.limit = d.limit;
        state.dialColour = d.dialColour;
        state.frameColour = d.frameColour;
        state.amps = view_.dialAmps[c];
        state.overload = view_.overloadLamps[c];
        w.dial->showState(state);
        w.current->showView(view_.currentLabels[c]);
    }
}

void MimicWindow::refreshEntryGrids() {
    const MimicLayout& layout = layout_;
    // A grid shows its cursor only when it or its entry box has the focus; otherwise -1 is passed
    // for both row and column.
    const auto show = [](GridWidget* grid, const EntryGridView& view, const EntryBoxView& box, bool focused) {
        grid->showGrid(view.grid, focused ? view.cursorRow : -1, focused ? view.cursorCol : -1);
        grid->showBox(box);
    };
    const int focus = focusSlot_;
    show(moistureGrid_, layout.moisture, layout.moistureBox, focus == kSlotMoistureGrid || focus == kSlotMoistureBox);
    show(timesGrid_, layout.times, layout.timeBox, focus == kSlotTimeGrid || focus == kSlotTimeBox);
    show(gravelGrid_, layout.gravelGrading, layout.gravelBox, focus == kSlotGravelGrid || focus == kSlotGravelBox);
    show(sandGrid_, layout.sandGrading, layout.sandBox, focus == kSlotSandGrid || focus == kSlotSandBox);
    for (int r = 1; r <= 4; ++r) {
        // Row captions come from column 0 of the moisture grid, and rows at or past its row count
        // get empty text: with 3 rows, captions 1 and 2 show text, while 3 and 4 are empty and
        // their last flag is false.
        const std::string text = r < layout.moisture.grid.rows ? layout.moisture.grid.at(r, 0) : std::string();
        moistureCaptions_[r]->showView(LabelView{text, rgb(0xF0, 0xF0, 0xF0), rgb(0x24, 0x2C, 0x3C), !text.empty()});
    }
    moistureTitle_->showView(LabelView{layout.moistureTitle, rgb(0xF0, 0xF0, 0xF0), rgb(0x24, 0x2C, 0x3C), true});
    moisturePanel_->setVisible(layout.moisturePanelVisible);
    timePanel_->setVisible(layout.timePanelVisible);
    gradingPanel_->setVisible(layout.gradingPanelVisible);
    // Raised when shown so the grading panel draws above its sibling widgets on the bar panel.
    if (layout.gradingPanelVisible) gradingPanel_->raise();
}

}  // namespace kelmar::ui
