#pragma once
// The plant mimic window over the controller's scan on the simulated plant:
// the typical eight-scale plant on a virtual clock, the mimic model loaded as
// at start-up, and its window drawn offscreen.
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>

#include "control/control_rig.h"
#include "platform/settings_store.h"
#include "screens/mimic_model.h"
#include "screens/mixing_graph_view.h"
#include "ui/mimic_window.h"

namespace kelmar::uitest {

struct MimicRig {
    testing::ControlRig rig;
    MimicModel model{rig.plant, rig.mimic, rig.mainScreen, rig.clock,
                     PanelWriters{[this](int row) { rig.io.Io192OutPut(row); },
                                  [this](int row) { rig.io.TenKeyLedOutPut(row); }}};
    std::unique_ptr<ui::MimicWindow> window;
    QTemporaryDir settingsDir;
    SettingsStore settings{std::filesystem::path(settingsDir.path().toStdString()) / "settings.ini"};

    MimicRig() {
        rig.plant.ScreenNo = 1;
        model.load();
        // The window on the model's own thread: its views are the model's, its clicks direct calls.
        ui::MimicSources sources{&model.layout(), &rig.mimic, &rig.plant.FocusSlot, [this] {
            return mixingGraphView(rig.plant, model.layout().graphAxisMinimum, model.layout().graphAxisMaximum);
        }};
        ui::MimicActions actions;
        actions.mark = [this] { model.markButton(); };
        actions.toggleAutoCorrection = [this](int scale) { model.toggleAutoCorrection(scale); };
        actions.saveSlump = [this] { (void)model.saveSlump(); };
        actions.clickCell = [this](EntryGrid grid, int row, int col) { model.entry().clickCell(grid, row, col); };
        actions.toggleShippingBell = [this] { model.switchShippingBell(!model.layout().shippingBellOn); };
        actions.toggleGradingPanel = [this] { model.toggleGradingPanel(); };
        actions.toggleGrossWeight = [this] { model.toggleGrossWeight(); };
        actions.toggleMoistureProbe = [this](int row) { (void)model.toggleMoistureProbe(row, settings); };
        actions.toggleTypedMoisture = [this] { model.toggleTypedMoisture(); };
        window = std::make_unique<ui::MimicWindow>(sources, actions);
    }

    /// Scans for `seconds` of plant time, refreshing the window every 50 ms as the program does.
    void run(double seconds) {
        for (double t = 0; t < seconds; t += 0.03) {
            rig.scanOnce();
            if (static_cast<int>(t / 0.03) % 2 == 0) {
                model.refreshClock();
                window->refresh();
            }
        }
        window->refresh();
    }
};

/// Where the tests leave their pictures of the windows, for a person to look at.
inline QString snapshotPath(const QString& name) {
    QDir().mkpath(QStringLiteral(KELMAR_UI_SNAPSHOT_DIR));
    return QStringLiteral(KELMAR_UI_SNAPSHOT_DIR) + QLatin1Char('/') + name;
}

}  // namespace kelmar::uitest
