#pragma once
// The plant mimic window (frmBar): the order panel, one gauge per scale, the
// current dials, the mixing graph, the slump, moisture, time and grading panels
// and the alarm strip, laid out in twips as the mimic model places them. It
// draws the published `MimicView` and `MimicLayout` and turns clicks into the
// mimic's actions (commands for the plant thread); it keeps no plant state of its own.
#include <functional>
#include <map>
#include <string>

#include "screens/mimic_model.h"
#include "screens/mixing_graph_view.h"
#include "ui/ammeter_dial.h"
#include "ui/bar_gauge.h"
#include "ui/grid_widget.h"
#include "ui/label_widget.h"
#include "ui/mixing_graph.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

struct GaugeWidgets {
    LabelWidget* number = nullptr;    // lblN
    LabelWidget* step = nullptr;      // lblScNo
    LabelWidget* material = nullptr;  // lblSoja
    LabelWidget* setValue = nullptr;  // lblSetV
    BarGauge* bar = nullptr;
    LabelWidget* weight = nullptr;    // lblActV
    LabelWidget* binName = nullptr;   // lblSojaN
    LabelWidget* rate = nullptr;      // lblRate
    LabelWidget* autoCorrection = nullptr;  // cmdNak
    LabelWidget* lastError = nullptr;       // worst error of the last batch
    LabelWidget* stepCaption = nullptr;     // says whether the step or the gross weight is shown
};

struct DialWidgets {
    LabelWidget* name = nullptr;     // lblAmM
    AmmeterDial* dial = nullptr;
    LabelWidget* current = nullptr;  // lblAmG
    LabelWidget* unit = nullptr;     // "A" beside the current
};

/// What the mimic's clickable controls do.
struct MimicActions {
    std::function<void()> mark;                        // cmdMark
    std::function<void(int scale)> toggleAutoCorrection;  // cmdNak<n>
    std::function<void()> saveSlump;                   // cmdSlumpAll
    std::function<void(EntryGrid grid, int row, int col)> clickCell;
    std::function<void()> toggleShippingBell;          // CWButton3
    std::function<void()> toggleGradingPanel;          // lblLpDo
    std::function<void()> toggleGrossWeight;           // lbllbl
    std::function<void(int row)> toggleMoistureProbe;  // a moisture row's caption: its probe on/off
    std::function<void()> toggleTypedMoisture;         // the moisture panel's title: typed values shown
};

/// What the mimic window draws; all outlive the window.
struct MimicSources {
    const MimicLayout* layout = nullptr;  // laid out once the mimic model has loaded
    const MimicView* view = nullptr;
    const int* focusSlot = nullptr;       // `FocusSlot`: which entry box has the focus
    std::function<MixingGraphView()> graph;  // the mixing graph's curves as the plant stands
};

class MimicWindow : public TwipCanvas {
    Q_OBJECT
public:
    /// Built once by the program after the mimic model has loaded.
    MimicWindow(MimicSources sources, MimicActions actions, QWidget* parent = nullptr);

    /// Called after the ticks: every part takes its view; only what changed repaints.
    void refresh();

    /// A clickable control by its name on the screens ("cmdNak1", "CWButton3",
    /// "lblLpDo", "lbllbl", "cmdMark", "cmdSlumpAll"); null when there is none.
    QWidget* control(const std::string& name) const;
    const GaugeWidgets& gauge(int n) const { return gauges_[n]; }
    const DialWidgets& dial(int channel) const { return dials_[channel]; }
    GridWidget* entryGrid(EntryGrid grid) const;
    LabelWidget* alarmLine() const { return alarmText_; }
    MixingGraph* mixingGraph() const { return graph_; }
    GridWidget* orderGrid() const { return orderGrid_; }

private:
    void buildOrderPanel();
    void buildGauges();
    void buildSidePanels();
    void buildDials();
    void buildAlarmStrip();
    void buildOverlays();
    void placePanels();
    void refreshGauges();
    void refreshDials();
    void refreshEntryGrids();
    LabelWidget* addLabel(TwipCanvas* canvas, RectTwips rect, double points, const std::string& text = {});
    /// A small caption over the left end of a value's label: says what the value is.
    LabelWidget* addCaption(TwipCanvas* canvas, RectTwips rect, const std::string& text, const std::string& tip);
    void buildLegend();

    const MimicLayout& layout_;
    const MimicView& view_;
    const int& focusSlot_;
    std::function<MixingGraphView()> graphSource_;
    MimicActions actions_;

    TwipCanvas* orderPanel_ = nullptr;
    TwipCanvas* barPanel_ = nullptr;
    TwipCanvas* banner_ = nullptr;
    TwipCanvas* diagnosticPanel_ = nullptr;
    TwipCanvas* gradingPanel_ = nullptr;
    TwipCanvas* moisturePanel_ = nullptr;
    TwipCanvas* timePanel_ = nullptr;
    int shownOrderTop_ = -1;

    GridWidget* orderGrid_ = nullptr;
    GridWidget* truckGrid_ = nullptr;
    GridWidget* sequenceGrid_ = nullptr;
    GridWidget* stateGrid_ = nullptr;
    GridWidget* timeGrid_ = nullptr;
    GridWidget* materialGrid_ = nullptr;
    GridWidget* scaleSlotGrid_ = nullptr;
    GridWidget* moistureGrid_ = nullptr;
    GridWidget* timesGrid_ = nullptr;
    GridWidget* gravelGrid_ = nullptr;
    GridWidget* sandGrid_ = nullptr;
    OneBased<LabelWidget*, 5> moistureCaptions_{};
    LabelWidget* moistureTitle_ = nullptr;

    LabelWidget* gsLine_ = nullptr;
    LabelWidget* cwaLine_ = nullptr;
    LabelWidget* mixerLine_ = nullptr;
    LabelWidget* dayVolume_ = nullptr;
    LabelWidget* dayBatches_ = nullptr;
    LabelWidget* waterShare_ = nullptr;
    LabelWidget* ownerName_ = nullptr;
    LabelWidget* slump_ = nullptr;
    LabelWidget* slumpUnit_ = nullptr;
    LabelWidget* slumpDesign_ = nullptr;
    LabelWidget* bellSwitch_ = nullptr;
    LabelWidget* alarmText_ = nullptr;
    LabelWidget* clock_ = nullptr;
    LabelWidget* bannerMessage_ = nullptr;
    MixingGraph* graph_ = nullptr;

    OneBased<GaugeWidgets, kGaugePanels> gauges_{};
    OneBased<DialWidgets, kAmmeterCount> dials_{};
    std::map<std::string, QWidget*> controls_;
};

}  // namespace kelmar::ui
