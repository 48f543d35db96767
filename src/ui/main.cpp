// The kelmar program. With a display (or drawing offscreen for --snapshot) it
// opens the main screen and the plant mimic and runs the plant from their
// timers; with --headless, or where no display can be had, the screen models run
// without windows from the headless loop on the program's clock.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "core/version.h"
#include "app/command_line.h"
#include "app/program.h"
#include "mirror/fleet_mirror.h"
#include "modbus/modbus_card.h"

#ifdef KELMAR_WITH_WINDOWS
#include <QApplication>

#include "platform/settings_store.h"
#include "ui/splash.h"
#include "ui/windowed_run.h"

namespace {

bool displayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return true;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

int runWithWindows(const kelmar::CommandLine& cl, int argc, char** argv,
                   std::chrono::steady_clock::time_point launchedAt) {
    // Pictures need no screen: without a display they are drawn offscreen.
    if (!displayAvailable()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const kelmar::SettingsStore store(kelmar::SettingsStore::defaultPath());
    kelmar::ui::Splash splash(store.get("QuPanel", "SetG", "SetupDate", ""));
    splash.show();
    QApplication::processEvents();
    kelmar::ui::WindowedOptions options;
    options.snapshotDir = cl.snapshotDir;
    options.stats = cl.stats;
    options.out = &std::cout;
    options.splash = &splash;
    return kelmar::runProgram(cl, std::cout, std::cerr, launchedAt, [&](kelmar::WindowedRunContext& context) {
        return kelmar::ui::runWithWindows(context, options);
    }, kelmar::makeModbusCard, kelmar::startFleetMirror);
}

}  // namespace
#endif

int main(int argc, char** argv) {
    const auto launchedAt = std::chrono::steady_clock::now();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (kelmar::answeredVersion(args, "kelmar", std::cout)) return 0;
    const kelmar::Result<kelmar::CommandLine> cl = kelmar::parseCommandLine(args);
    if (!cl) {
        std::cerr << "kelmar: " << cl.error().message << "\n\n" << kelmar::usageText();
        return kelmar::kUsageExitStatus;
    }
    if (cl->help) {
        std::cout << kelmar::usageText();
        return 0;
    }
#ifdef KELMAR_WITH_WINDOWS
    if (!cl->headless) {
        if (displayAvailable() || !cl->snapshotDir.empty()) return runWithWindows(*cl, argc, argv, launchedAt);
        std::cout << "kelmar: no display; running headless.\n";
        kelmar::CommandLine headless = *cl;
        headless.headless = true;
        return kelmar::runProgram(headless, std::cout, std::cerr, launchedAt, {}, kelmar::makeModbusCard, kelmar::startFleetMirror);
    }
#endif
    return kelmar::runProgram(*cl, std::cout, std::cerr, launchedAt, {}, kelmar::makeModbusCard, kelmar::startFleetMirror);
}
