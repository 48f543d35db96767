#pragma once
// How a screen's widget acts on the screen model it draws: it hands over what to
// do with the model, and whoever built the widget runs it where the model lives.
// `OperatorWindows` posts it to the plant thread; a test may run it at once.
#include <functional>

namespace kelmar::ui {

template <typename Model>
using ModelCall = std::function<void(Model&)>;

template <typename Model>
using ActOn = std::function<void(ModelCall<Model>)>;

}  // namespace kelmar::ui
