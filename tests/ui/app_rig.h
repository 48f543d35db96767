#pragma once
// The whole plant controller with its windows, in the test process: a seeded data
// folder, the simulated site (plant, shipping office, ammeter unit, printer on
// pseudo-terminals), the application started as the program starts it, and both
// windows drawn offscreen. The ticks run on a virtual clock at their periods, as
// the program's pacing runs them; no simulated operator: the test is the operator.
#include <QTemporaryDir>
#include <memory>

#include "app/application.h"
#include "app/seed_plant.h"
#include "app/sim_site.h"
#include "control/plant_commands.h"
#include "platform/clock.h"
#include "ui/app_screen_models.h"
#include "ui/operator_windows.h"
#include "ui/virtual_keypad.h"

namespace kelmar::uitest {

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
        windows = std::make_unique<ui::OperatorWindows>(ui::screenModelsOf(*app), virtualKeypad ? keys.get() : nullptr);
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

    Plant& plant() { return app->plant(); }

    QTemporaryDir dir;
    VirtualClock clock;
    std::unique_ptr<SimulatedSite> site;
    std::unique_ptr<Application> app;
    std::unique_ptr<ui::KeyHolder> keys;
    std::unique_ptr<ui::OperatorWindows> windows;

private:
    void step() {
        const long long due = std::min({scanDue_, linkDue_, pollDue_});
        clock.advanceMs(due - nowMs_);
        nowMs_ = due;
        if (due == scanDue_) {
            scanDue_ += kScanPeriodMs;
            app->scanTick();
            keys->afterScan();
        } else if (due == linkDue_) {
            linkDue_ += kLinkPeriodMs;
            app->linkTick();
            site->pump();
            windows->refresh();
        } else {
            pollDue_ += kPollPeriodMs;
            app->pollTick();
        }
    }

    long long nowMs_ = 0;
    long long scanDue_ = kScanPeriodMs;
    long long linkDue_ = kLinkPeriodMs;
    long long pollDue_ = kPollPeriodMs;
};

}  // namespace kelmar::uitest
