#pragma once
// Everything the windows draw, copied out of the plant thread after its ticks.
// The plant thread fills one of these with `captureViews` and publishes it; the
// window thread copies the latest one and draws only from its copy, so no widget
// ever reads a model while the scan writes it.
//
// A new screen adds its view as one member here and one line in `captureViews`.
#include <array>
#include <cstdint>

#include "core/views.h"
#include "links/link_status_view.h"
#include "screens/ammeter_screen.h"
#include "screens/calibration_model.h"
#include "screens/design_editor_model.h"
#include "screens/dialogs/code_dialog.h"
#include "screens/dialogs/confirm_dialog.h"
#include "screens/dialogs/range_dialog.h"
#include "screens/dialogs/spare_label_dialog.h"
#include "screens/dialogs/work_date_dialog.h"
#include "screens/dialogs/yes_no_dialog.h"
#include "screens/dosing_screen.h"
#include "screens/environment_screen.h"
#include "screens/io_monitor_model.h"
#include "screens/mimic_view.h"
#include "screens/mixing_graph_view.h"
#include "screens/order_entry_model.h"
#include "screens/print_entry.h"
#include "screens/report_screen_model.h"

namespace kelmar {

class Application;

/// Keypad lamps r.b (rows 1..5, bits 1..8) at index (r − 1) × 8 + b − 1.
using KeypadLamps = std::array<bool, 40>;

struct ViewSnapshot {
    // The main screen.
    MainScreenView main;
    IoMonitorModel ioMonitor;
    PrintEntryView printEntry;
    LinkStatusView linkStatus;
    int focusSlot = 0;   // which entry box has the focus (`FocusSlot`)
    int screenNo = 0;    // the screen in front (`ScreenNo`)
    bool mainOnRight = false;  // the main screen on the right half of the desktop
    // The plant mimic.
    MimicView mimic;
    MimicLayout mimicLayout;
    MixingGraphView mixingGraph;
    // The dialogs over the main screen.
    ConfirmDialogView confirm;
    WorkDateDialogView workDate;
    CodeDialogView codeDialog;
    RangeDialogView range;
    int rangeFocusedBox = 0;  // kSlotRangeFrom, kSlotRangeTo, or 0 while a button has the focus
    YesNoDialogView yesNo;
    SpareLabelDialogView spareLabel;
    // The settings screens over the main window.
    DosingScreenView dosing;
    EnvironmentScreenView environment;
    AmmeterScreenView ammeters;
    // The mix design screen over the main window, the order strip over the mimic.
    DesignEditorView designEditor;
    OrderEntryView orderEntry;
    // The report screen over the main window, with its date and range dialogs.
    ReportScreenView reports;
    // The calibration screen over the main window; its live values are this scan's.
    CalibrationView calibration;
    // The simulated panel's keypad lamps; all off on a plant with its real panel.
    KeypadLamps keypadLamps{};
    // The run.
    bool feeding = false;  // some scale is feeding (the pictures of --snapshot wait for it)
    bool ended = false;    // the work has ended
    long long scans = 0;
    double plantSeconds = 0;  // the clock's monotonic seconds at the capture
};

/// Copies the views of a started application into `into`. Runs on the plant thread.
void captureViews(Application& app, ViewSnapshot& into);

}  // namespace kelmar
