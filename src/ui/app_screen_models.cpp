/*
 * Collects pointers to the started application's screen models into one ScreenModels bundle for
 * the windows. Each member is the address of an object the application returns by reference, so
 * the application must outlive whatever keeps the bundle.
 */
#include "ui/app_screen_models.h"

#include "io/io_image.h"
#include "screens/design_editor_model.h"
#include "screens/order_entry_model.h"

namespace kelmar::ui {

ScreenModels screenModelsOf(Application& app) {
    ScreenModels m;
    m.plant = &app.plant();
    m.mimic = &app.mimicModel();
    m.mimicView = &app.mimicView();
    m.mainView = &app.mainScreen();
    m.main = &app.mainScreenModel();
    m.commands = &app.commands();
    m.confirm = &app.confirmDialog();
    m.workDate = &app.workDateDialog();
    m.ioMonitor = &app.io().monitor();
    m.linkStatus = &app.linkStatus();
    m.designs = &app.designEditor();
    m.orderEntry = &app.orderEntry();
    return m;
}

}  // namespace kelmar::ui
