#include "ui/app_screen_models.h"

namespace kelmar::ui {

ScreenModels screenModelsOf(Application& app) {
    ScreenModels m;
    m.plant = &app.plant();
    m.mimic = &app.mimicModel();
    m.mimicView = &app.mimicView();
    m.mainView = &app.mainScreen();
    return m;
}

}  // namespace kelmar::ui
