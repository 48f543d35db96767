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
#include "screens/design_editor_model.h"
#include "screens/dialogs/confirm_dialog.h"
#include "screens/dialogs/work_date_dialog.h"
#include "screens/io_monitor_model.h"
#include "screens/mimic_view.h"
#include "screens/mixing_graph_view.h"
#include "screens/order_entry_model.h"
#include "screens/print_entry.h"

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
    // The mix design screen over the main window, the order strip over the mimic.
    DesignEditorView designEditor;
    OrderEntryView orderEntry;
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
