/*
 * Copies what the windows draw out of the running application into a ViewSnapshot. captureViews
 * first copies the run state and the views that exist before start-up (main screen, link status,
 * mimic, keypad place), then stops if the application has not started. Only a started application
 * has its I/O monitor refreshed and its screen and dialog models copied. anyScaleWeighing derives
 * the feeding flag from the scales' steps.
 */
#include "app/view_snapshot.h"

#include "app/application.h"
#include "core/step.h"
#include "io/io_image.h"
#include "screens/ammeter_screen.h"
#include "screens/calibration_model.h"
#include "screens/design_editor_model.h"
#include "screens/dialogs/code_dialog.h"
#include "screens/dialogs/range_dialog.h"
#include "screens/dialogs/spare_label_dialog.h"
#include "screens/dialogs/yes_no_dialog.h"
#include "screens/dosing_screen.h"
#include "screens/environment_screen.h"
#include "screens/keypad_dispatcher.h"
#include "screens/main_screen_model.h"
#include "screens/mimic_model.h"
#include "screens/order_entry_model.h"
#include "screens/report_screen_model.h"

namespace kelmar {
namespace {

// A bin being weighed, or held in its forced-completion pause.
bool anyScaleWeighing(const Plant& plant) {
    // Scales are one-based, 1..ScaleCount; the first scale found weighing or in ForcedPause
    // answers true without the rest being looked at.
    for (int s = 1; s <= plant.ScaleCount; ++s) {
        const Step step = plant.scales[s].step;
        if (isWeighing(step) || step == Step::ForcedPause) return true;
    }
    return false;
}

}  // namespace

void captureViews(Application& app, ViewSnapshot& into) {
    const Plant& plant = app.plant();
    into.ended = app.ended();
    into.scans = app.scans();
    into.plantSeconds = app.clock().monotonicSeconds();
    into.focusSlot = plant.FocusSlot;
    into.screenNo = plant.ScreenNo;
    into.mainOnRight = plant.option(Option::ScreensOnRight) == 1;
    into.feeding = anyScaleWeighing(plant);
    into.main = app.mainScreen();
    into.linkStatus = app.linkStatus();
    into.mimic = app.mimicView();
    into.keypadPlace = app.keypadPlace();
    // Before start-up nothing below is assigned, so those members keep whatever they held from the
    // last fill of the same snapshot.
    if (!app.started()) return;
    // Refreshed from the live I/O first, so the copy on the next line carries this capture's
    // values rather than the previous refresh's.
    app.ioMonitor().refresh(app.io());
    into.ioMonitor = app.ioMonitor();
    into.printEntry = app.mainScreenModel().printEntry().view();
    const MimicLayout& layout = app.mimicModel().layout();
    into.mimicLayout = layout;
    // Built with the axis bounds of the layout just copied, so the graph and the layout in the
    // snapshot agree.
    into.mixingGraph = mixingGraphView(plant, layout.graphAxisMinimum, layout.graphAxisMaximum);
    into.confirm = app.confirmDialog().view();
    into.workDate = app.workDateDialog().view();
    into.designEditor = app.designEditor().view();
    into.orderEntry = app.orderEntry().view();
    into.reports = app.reportScreen().snapshot();
    into.codeDialog = app.codeDialog().view();
    into.calibration = app.calibration().view();
    into.range = app.rangeDialog().view();
    into.rangeFocusedBox = app.rangeDialog().focusedBoxSlot();
    into.yesNo = app.yesNoDialog().view();
    into.spareLabel = app.spareLabelDialog().view();
    into.dosing = app.dosingScreen().view();
    into.environment = app.environmentScreen().view();
    into.ammeters = app.ammeterScreen().view();
    into.functionKeys = app.keypad().functionKeysInFront();
}

}  // namespace kelmar
