#pragma once
// The whole plant controller with its windows, in the test process: a seeded data
// folder, the simulated site (plant, shipping office, ammeter unit, printer on
// pseudo-terminals), the application started as the program starts it, and both
// windows drawn offscreen. The ticks run on a virtual clock at their periods, as
// the program's pacing runs them; no simulated operator: the test is the operator.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <cmath>
#include <memory>

#include "app/application.h"
#include "app/plant_runner.h"
#include "app/seed_plant.h"
#include "app/sim_site.h"
#include "control/plant_commands.h"
#include "platform/clock.h"
#include "ui/operator_windows.h"
#include "ui/virtual_keypad.h"

namespace kelmar::uitest {

/// Text typed on the keyboard, in one key event as an input method hands over a
/// composed word (QTest's key clicks take Latin-1 only).
inline void typeText(QWidget* widget, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
}

class AppRig {
public:
    /// `virtualKeypad` false: the windows as on a plant with its real panel, the
    /// keyboard going to the screen models directly.
    explicit AppRig(bool virtualKeypad = true) {
        qputenv("XDG_CONFIG_HOME", QByteArray(dir.path().toUtf8() + "/config"));
        qputenv("XDG_STATE_HOME", QByteArray(dir.path().toUtf8() + "/state"));
        const std::filesystem::path data = dir.path().toStdString() + "/ZiRever";
        (void)seedDataFolder(data, clock);
        site = std::make_unique<SimulatedSite>(clock, [](int) { return std::string(); }, data / "sim");
        AppEnvironment env;
        env.dataDir = data;
        env.settingsFile = SettingsStore::defaultPath();
        env.clock = &clock;
        env.card = [this](const Plant& plant) { return site->makeCard(plant); };
        env.devicePath = [this](int n) { return site->devicePath(n); };
        app = std::make_unique<Application>(std::move(env));
        site->watchPorts(app->ports());
        app->start();
        SimulatedCard* card = site->card();
        keys = std::make_unique<ui::KeyHolder>(ui::KeypadPort{[card](int r, int b) { card->pressKey(r, b); },
                                                              [card](int r, int b) { card->releaseKey(r, b); },
                                                              [card](int r, int b) { return card->lamp(r, b); }});
        PlantRunner::Options options;
        options.virtualClock = &clock;
        options.publishViews = true;
        runner = std::make_unique<PlantRunner>(*app, options);
        runner->afterScan([this] { keys->afterScan(); });
        runner->afterLink([this] { site->pump(); });
        runner->onCapture([card](ViewSnapshot& views) {
            for (int r = 1; r <= 5; ++r) {
                for (int b = 1; b <= 8; ++b) views.keypadLamps[static_cast<std::size_t>((r - 1) * 8 + b - 1)] = card->lamp(r, b);
            }
        });
        runner->settle();
        windows = std::make_unique<ui::OperatorWindows>(*runner, virtualKeypad ? keys.get() : nullptr);
        windows->show();
    }

    /// The shipping office sends its demonstration orders over the link, switched on.
    void ordersFromTheOffice() {
        if (!app->plant().ShippingLinkOn) app->commands().switchShippingLink();
        site->startDemo(SimulatedSite::demoOrders());
    }

    /// Runs the ticks for `seconds` of plant time, refreshing the windows after each link tick.
    void run(double seconds) {
        const long long end = nowMs_ + static_cast<long long>(seconds * 1000);
        while (nowMs_ < end) step();
    }

    /// Runs until `done` holds; false when `limitS` seconds of plant time pass first.
    template <typename Pred>
    bool runUntil(Pred done, double limitS) {
        const long long end = nowMs_ + static_cast<long long>(limitS * 1000);
        while (!done()) {
            if (nowMs_ >= end) return false;
            step();
        }
        return true;
    }

    /// The commands the windows posted run now, and the windows draw the views that follow.
    void settle() {
        runner->settle();
        windows->refresh();
    }

    Plant& plant() { return app->plant(); }

    QTemporaryDir dir;
    VirtualClock clock;
    std::unique_ptr<SimulatedSite> site;
    std::unique_ptr<Application> app;
    std::unique_ptr<ui::KeyHolder> keys;
    std::unique_ptr<PlantRunner> runner;
    std::unique_ptr<ui::OperatorWindows> windows;

private:
    void step() {
        runner->step();
        nowMs_ = std::llround(runner->plantSeconds() * 1000);
        // The windows take the views every 50 ms, as often as the link tick comes.
        if (nowMs_ % kLinkPeriodMs == 0) settle();
    }

    long long nowMs_ = 0;
};

}  // namespace kelmar::uitest
