// A scale whose load cell no longer agrees with its stored calibration is calibrated
// with test weights the way the operator does it: the "분동" button, the access code on
// the panel keypad, the feasibility check, zero and test point through the keypad, OK,
// F8. Afterwards a known load reads within one division, in the running program and
// after a restart.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/app_rig.h"
#include "app/seed_plant.h"
#include "app/sim_site.h"
#include "calibration/calibration_store.h"
#include "platform/database.h"
#include "screens/calibration_model.h"
#include "screens/dialogs/code_dialog.h"
#include "screens/key_map.h"
#include "screens/main_screen_model.h"
#include "sim/sim_config.h"

namespace kelmar {
namespace {

constexpr int kScale = 3;          // sand, 3000 kg
constexpr int kDivisionKg = 5;     // set up with a 5 kg division for this plant
constexpr double kKnownLoadKg = 1500;

class CalibrationRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(seedDataFolder(rig.dataDir, rig.clock));
        auto db = Database::open(rig.dataDir / kCalibrationDatabase, calibrationSchema());
        ASSERT_TRUE(db);
        DbRow division;
        division.set("Enkg", static_cast<long long>(kDivisionKg));
        ASSERT_TRUE(db->update("Sc", {DbValue{static_cast<long long>(kScale)}}, division));
    }

    std::unique_ptr<Application> start(SimulatedSite& site) {
        AppEnvironment env;
        env.dataDir = rig.dataDir;
        env.settingsFile = rig.settingsFile;
        env.clock = &rig.clock;
        env.card = [&site](const Plant& plant) { return site.makeCard(plant); };
        env.devicePath = [&site](int n) { return site.devicePath(n); };
        auto app = std::make_unique<Application>(std::move(env));
        site.watchPorts(app->ports());
        app->start();
        return app;
    }
    void scan(Application& app, int scans = 1) {
        for (int i = 0; i < scans; ++i) {
            rig.clock.advanceMs(30);
            app.scanTick();
        }
    }
    void tap(Application& app, SimulatedCard& card, PanelKey key) {
        card.pressKey(key.row, key.bit);
        scan(app);
        card.releaseKey(key.row, key.bit);
        scan(app);
    }
    void shifted(Application& app, SimulatedCard& card, PanelKey key) {
        card.pressKey(keys::kShift.row, keys::kShift.bit);
        tap(app, card, key);
        card.releaseKey(keys::kShift.row, keys::kShift.bit);
        scan(app);
    }
    // The weights the program reads over a second with `kg` hung on the scale.
    std::vector<double> readings(Application& app, SimulatedCard& card, double kg) {
        card.plant().setTestWeightKg(kScale, kg);
        scan(app, 5);
        std::vector<double> seen;
        for (int i = 0; i < 33; ++i) {
            scan(app);
            seen.push_back(app.plant().Weights[kScale]);
        }
        card.plant().setTestWeightKg(kScale, 0);
        scan(app, 5);
        return seen;
    }
    void expectWithinOneDivision(const std::vector<double>& seen, const char* when) {
        for (double w : seen) EXPECT_LE(std::fabs(w - kKnownLoadKg), kDivisionKg) << when;
    }

    testing::AppRig rig;
};

TEST_F(CalibrationRun, TestWeightsThroughTheKeypadPutAMiscalibratedScaleRight) {
    SimulatedSite site(rig.clock, {}, rig.root / "sim");
    site.miscalibrate(kScale, 0.93, 395);
    auto app = start(site);
    SimulatedCard& card = *site.card();

    const std::vector<double> before = readings(*app, card, kKnownLoadKg);
    EXPECT_GT(std::fabs(before.front() - kKnownLoadKg), 5 * kDivisionKg) << "the scale starts off calibration";

    // "분동": the code dialog, 6392 on the keypad, Enter confirms it. The code is checked
    // away from the plant thread; the screen opens on the scan after the answer.
    app->mainScreenModel().calibrationButton();
    ASSERT_EQ(app->plant().ScreenNo, kCodeDialogScreen);
    for (PanelKey digit : {PanelKey{1, 6}, PanelKey{1, 7}, PanelKey{1, 5}, PanelKey{2, 7}}) tap(*app, card, digit);
    EXPECT_EQ(app->codeDialog().view().shown, "****");
    tap(*app, card, keys::kEnter);
    EXPECT_FALSE(app->codeDialog().isOpen());
    app->mainScreenModel().waitForAccessCheck();
    scan(*app);
    ASSERT_EQ(app->plant().ScreenNo, kCalibrationScreen);
    EXPECT_EQ(app->mainScreen().labels["lblStatus"].text, "[분동 설정작업]");
    CalibrationModel& screen = app->calibration();
    scan(*app, 2);
    EXPECT_EQ(screen.view().liveCount, std::to_string(app->plant().RawCount[1])) << "live values every scan";

    // Scale 3, checked with 20 kg: the board covers it.
    screen.selectScale(kScale);
    scan(*app, 3);
    screen.takeEmptyCount();
    card.plant().setTestWeightKg(kScale, 20);
    scan(*app, 5);
    screen.takeLoadedCount();
    ASSERT_EQ(screen.view().judgement, kJudgementPossible) << screen.view().fullScaleCount;

    // Zero point empty, test point with 2000 kg, both typed on the keypad.
    card.plant().setTestWeightKg(kScale, 0);
    scan(*app, 5);
    shifted(*app, card, PanelKey{2, 3});
    tap(*app, card, PanelKey{2, 4});  // 0
    tap(*app, card, keys::kEnter);
    ASSERT_FALSE(screen.view().zeroCount.empty());
    card.plant().setTestWeightKg(kScale, 2000);
    scan(*app, 5);
    shifted(*app, card, PanelKey{2, 7});
    for (PanelKey digit : {PanelKey{2, 7}, PanelKey{2, 4}, PanelKey{2, 4}, PanelKey{2, 4}}) tap(*app, card, digit);
    tap(*app, card, keys::kEnter);
    ASSERT_EQ(screen.view().testKg, "2000");

    // The weights come off before OK: the range above the empty count must hold 3000 kg.
    card.plant().setTestWeightKg(kScale, 0);
    scan(*app, 5);
    ASSERT_TRUE(screen.confirm());
    tap(*app, card, keys::function(8));
    EXPECT_EQ(app->plant().ScreenNo, 1);
    EXPECT_EQ(app->mainScreen().labels["lblStatus"].text, "") << "the caption goes with the screen";

    expectWithinOneDivision(readings(*app, card, kKnownLoadKg), "after calibration");

    // A restart on the same plant (the same load cell) takes the stored calibration.
    const SimScaleConfig cell = card.plant().config().scales[kScale];
    app->endOfWork();
    // The offsets reached "SpanEd" through the one writer of them, the same as text 22.
    EXPECT_EQ(SettingsStore(rig.settingsFile).get("QuPanel", "SetG", "SpanEd"), app->plant().settings.Texts[22]);
    app.reset();
    SimulatedSite again(rig.clock, {}, rig.root / "sim2");
    auto restarted = start(again);
    again.card()->plant().setTrueCalibration(kScale, cell.spanKgPerCount, cell.zeroCount);
    expectWithinOneDivision(readings(*restarted, *again.card(), kKnownLoadKg), "after a restart");
}

}  // namespace
}  // namespace kelmar
