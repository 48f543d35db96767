#pragma once
// Runs the started application with its two windows: the three QTimers call the
// ticks at their periods on the system clock, or, on the simulated plant's
// virtual clock, one pacing timer moves the clock from tick to tick at the
// chosen speed. Nothing but these timers runs plant code. The run ends with a
// confirmed end of work, a signal, or the --run-for time; it can leave pictures
// of both windows and report how late the ticks came.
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
