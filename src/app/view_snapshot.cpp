#include "app/view_snapshot.h"

#include "app/application.h"
#include "core/step.h"
#include "io/io_image.h"
#include "screens/design_editor_model.h"
#include "screens/main_screen_model.h"
#include "screens/mimic_model.h"
#include "screens/order_entry_model.h"

namespace kelmar {
namespace {

bool anyScaleFeeding(const Plant& plant) {
    for (int s = 1; s <= plant.ScaleCount; ++s) {
        const int t = stepTenths(plant.scales[s].step);
        if (t >= stepTenths(Step::Coarse) && t <= stepTenths(Step::TopUp)) return true;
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
    into.mainOnRight = plant.option(90) == 1;
    into.feeding = anyScaleFeeding(plant);
    into.main = app.mainScreen();
    into.linkStatus = app.linkStatus();
    into.mimic = app.mimicView();
    if (!app.started()) return;
    into.ioMonitor = app.io().monitor();
    into.printEntry = app.mainScreenModel().printEntry().view();
    const MimicLayout& layout = app.mimicModel().layout();
    into.mimicLayout = layout;
    into.mixingGraph = mixingGraphView(plant, layout.graphAxisMinimum, layout.graphAxisMaximum);
    into.confirm = app.confirmDialog().view();
    into.workDate = app.workDateDialog().view();
    into.designEditor = app.designEditor().view();
    into.orderEntry = app.orderEntry().view();
}

}  // namespace kelmar
