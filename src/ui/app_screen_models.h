#pragma once
// Where the windows find the application's screen models.
#include "app/application.h"
#include "ui/operator_windows.h"

namespace kelmar::ui {

/// The screen models of a started application; a model the application does not
/// have yet stays null, and its controls do nothing.
ScreenModels screenModelsOf(Application& app);

}  // namespace kelmar::ui
