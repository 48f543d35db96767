#pragma once
// Runs the started application with its two windows: the plant thread runs the
// ticks (on the system clock, or on the simulated plant's virtual clock at the
// chosen speed) and publishes the views; this thread draws them and posts the
// operator's clicks and keys back. The run ends with a confirmed end of work, a
// signal, or the --run-for time; it can leave pictures of both windows.
#include <QString>
#include <filesystem>
#include <iosfwd>

#include "app/program.h"

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace kelmar::ui {

struct WindowedOptions {
    std::filesystem::path snapshotDir;  // empty: no pictures
    bool stats = false;
    std::ostream* out = nullptr;
    QWidget* splash = nullptr;          // closed when the windows show
};

/// Runs the Qt event loop until the work ends; returns the exit status. Called by
/// the program's main through runProgram, with the QApplication already made.
int runWithWindows(WindowedRunContext& context, const WindowedOptions& options);

}  // namespace kelmar::ui
