#pragma once
// The plant mimic: the full-screen picture of the plant beside the main screen.
// It shows the order queue and the day's totals, one bar gauge per scale, the
// current dials, the mixing graph, the slump panel and the small moisture,
// grading and time panels. The sequences, planning and the acquisition write
// its live fields (`MimicView`); this model lays it out when it loads, keeps the
// parts that are its own (`MimicLayout`), refreshes its clock and carries out
// the few commands that belong to the view: the free-fall learning buttons, the
// shipping bell switch, the grading display and gross-weight switches, the mark
// and slump save buttons and the stop banner.
#include <functional>

#include "core/plant.h"
#include "core/result.h"
#include "core/views.h"
#include "orders/order_set.h"
#include "core/scan_time.h"
#include "screens/mimic_entry.h"
#include "screens/mimic_view.h"
#include "platform/settings_store.h"

namespace kelmar {

/// How the mimic reaches the panel: the I/O image's row writers. Either may be
/// empty when no card is wired (tests of the view alone).
struct PanelWriters {
    std::function<void(int row)> writeOutputRow;  // Io192OutPut
    std::function<void(int row)> writeLampRow;    // TenKeyLedOutPut
};

/// Left edge of gauge n (1..8) on the bar panel.
constexpr int gaugeLeftTwips(int n) { return n * 1140 - 885; }

/// The colour of a current dial and of its frame for a channel kind.
struct DialColours {
    Colour dial;
    Colour frame;
};
DialColours dialColours(int kind);

/// The weight in kg at the top of a scale's gauge (capacity / graph ratio); 0
/// without a capacity.
double gaugeKgFullScale(const ScaleRecord& scale);

/// The mimic's water share label for a water 1 share in percent: "30:70" for 70.
std::string waterShareText(double share);

/// Hours, minutes and seconds of an accumulated running time, whole units.
struct RunTimeParts {
    long long hours = 0;
    int minutes = 0;
    int seconds = 0;
};
RunTimeParts splitRunTime(double seconds);

class MimicModel {
public:
    /// Built once by the application with the views it shares with the rest of
    /// the program; every reference outlives the model.
    MimicModel(Plant& plant, MimicView& mimic, MainScreenView& main, const ScanTime& time, PanelWriters writers);
    MimicModel(const MimicModel&) = delete;
    MimicModel& operator=(const MimicModel&) = delete;

    /// Lays the mimic out; run once at start-up after the settings, calibration,
    /// current channels and day totals are loaded and the plant is composed.
    /// Each step runs on its own: one that fails is logged and skipped.
    void load();

    /// Gauges 1..`ScaleCount` at their left positions. Called by the load.
    void placeGauges();
    /// Dial `channel` (1..16) from its channel record: scale, marker, name, colours.
    /// Called by the load and by the ammeter settings screen after a change.
    void showDial(int channel);
    /// The water share label from limit 8. Called by the load and the water share dialog.
    void showWaterShare();
    /// Today's volume and batch count. Called by the load.
    void showDayTotals();

    /// The 50 ms tick: the mimic's clock, and the main screen's screen label
    /// and printer line counter; the gauges' kg scales follow a graph ratio
    /// changed on the dosing screen.
    void refreshClock();

    /// The free-fall learning button of scale n: toggles its `AutoNak`, colours
    /// the button and rebuilds setting text 39. Returns false for a scale without a gauge.
    bool toggleAutoCorrection(int scale);
    /// The shipping bell switch: lamp 1.1, output row 15 bit 2 and the main
    /// screen's "출하벨 A/M" caption follow it; the lamp keeps the mode for the
    /// end of work, which stores it.
    void switchShippingBell(bool on);
    /// The bell mode as the main window shows it when it loads: the "출하벨 A/M" caption
    /// and the mimic's bell switch only; the start-up writes the lamp and output rows itself.
    void showShippingBellMode(bool on);
    /// The grading display switch of the alarm strip, and keys 3.8 + 3.6: shows
    /// the grading panel with the cursor on the first gravel cell, or hides it.
    void toggleGradingPanel();
    /// Key 3.6: shows the moisture panel with the cursor on the first sand row.
    void showMoisturePanel();
    /// The unlabelled switch of the alarm strip: each scale's number label shows
    /// its gross weight instead of its step, or its step again.
    void toggleGrossWeight();
    /// The mark button: the focus goes to the order panel, leaving any entry.
    void markButton();
    /// The slump save button: while the mixer is not mixing and a batch's design
    /// is shown, stores the measured slump curve under its key and reloads the
    /// reference curves; the focus then goes to the order panel. Returns the
    /// first store failure.
    Status saveSlump();
    /// The main screen's message button: hides the stop banner when it is shown,
    /// else (main screen in front) opens the message dialog.
    void messageButton();
    /// The message dialog: picks message n (1..8).
    void selectMessage(int n);
    /// "확 인": shows the banner with the picked message, trimmed, and closes the dialog.
    void confirmMessage();
    /// The dialog's window closed without "확 인".
    void closeMessageDialog();
    /// Keys 3.8 + F8: shows or hides the diagnostic panel with the working grids.
    void toggleDiagnosticPanel();
    /// Order panel and gauges by option 91 (which is on top); called by the layout and by
    /// the environment screen's save.
    void placePanels();

    /// The mixing graph's second axis from `lower` to `upper` (the slump panel's OK).
    void setGraphRange(double lower, double upper) {
        layout_.graphAxisMinimum = lower;
        layout_.graphAxisMaximum = upper;
    }
    const MimicLayout& layout() const { return layout_; }
    /// The moisture panel's probes: measured values and marks (screens/mimic_moisture),
    /// refreshed on every link tick; the caption of a row pressed switches its probe,
    /// the panel's title shows the typed values.
    void refreshMoistureProbes();
    bool toggleMoistureProbe(int row, SettingsStore& store);
    void toggleTypedMoisture();
    /// The control that has the focus (`FocusSlot`); read by the mimic window to show the cursor.
    int focusSlot() const { return plant_.FocusSlot; }
    MimicEntry& entry() { return entry_; }
    const MimicEntry& entry() const { return entry_; }

private:
    void placeWindow();
    void layoutDials();
    void colourAutoCorrection(int scale);
    void showMixerRunTime();
    void clearOrders();
    void layoutMaterialGrids();
    void layoutGauges();
    void layoutPanelGrids();
    void arrangePanels();

    Plant& plant_;
    MimicView& mimic_;
    MainScreenView& main_;
    const ScanTime& time_;
    PanelWriters writers_;
    MimicLayout layout_;
    PlanningContext planning_;
    MimicEntry entry_;
};

}  // namespace kelmar
