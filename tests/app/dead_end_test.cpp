// No command of the main screen may leave the operator stuck: every button, label and
// F-key is tried from the main screen on the simulated site, and each time the operator
// gets back to the main screen with the keys a screen offers (F8 to close, F2 to cancel,
// Esc), and at the end can still end the work.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/pc_keys.h"
#include "app/sim_site_app.h"
#include "control/plant_commands.h"
#include "screens/dialogs/confirm_dialog.h"
#include "screens/key_map.h"
#include "screens/main_screen_model.h"

namespace kelmar {
namespace {

class DeadEnds : public ::testing::Test {
protected:
    void tick() {
        rig.clock.advanceMs(30);
        app->scanTick();
        app->linkTick();
        site.pump();
    }
    void tap(PanelKey key) {
        site.card()->pressKey(key.row, key.bit);
        tick();
        site.card()->releaseKey(key.row, key.bit);
        tick();
    }
    bool onMain() const { return app->plant().ScreenNo == 1 && !app->confirmDialog().isOpen(); }

    /// The ways back an operator tries, in turn, until the main screen is in front.
    bool wayBack() {
        const std::function<void()> tries[] = {
            [this] { tap(keys::function(8)); },
            [this] { tap(keys::function(2)); },
            [this] { pressPcKey(*app, PcKey::Escape); tick(); },
            [this] { pressPcKey(*app, PcKey::F8); tick(); },
        };
        for (int round = 0; round < 3 && !onMain(); ++round) {
            for (const auto& t : tries) {
                if (onMain()) break;
                t();
            }
        }
        return onMain();
    }

    testing::SimSiteApp sim;
    testing::AppRig& rig = sim.rig;
    SimulatedSite& site = sim.site;
    std::unique_ptr<Application>& app = sim.app;
};

TEST_F(DeadEnds, EveryMainScreenCommandAndFKeyHasAWayBack) {
    MainScreenModel& main = app->mainScreenModel();
    const struct {
        const char* name;
        std::function<void()> command;
    } commands[] = {
        {"작업종료", [&] { main.endOfWorkButton(); }},
        {"배합등록", [&] { main.mixDesignsButton(); }},
        {"동하중설정", [&] { main.dosingButton(); }},
        {"출력작업", [&] { main.reportsButton(); }},
        {"환경설정", [&] { main.environmentButton(); }},
        {"출하지시", [&] { main.shippingOrderButton(); }},
        {"물비율", [&] { main.waterRatioButton(); }},
        {"작업창", [&] { main.workPanelButton(); }},
        {"전류계", [&] { main.ammeterButton(); }},
        {"분동교정", [&] { main.calibrationButton(); }},
        {"벨트시간", [&] { main.beltTimeLabel(); }},
        {"작업일자", [&] { main.workDateLabel(); }},
        {"F1", [&] { tap(keys::function(1)); }},
        {"F2", [&] { tap(keys::function(2)); }},
        {"F3", [&] { tap(keys::function(3)); }},
        {"F4", [&] { tap(keys::function(4)); }},
        {"F5", [&] { tap(keys::function(5)); }},
        {"F6", [&] { tap(keys::function(6)); }},
        {"F7", [&] { tap(keys::function(7)); }},
        {"F8", [&] { tap(keys::function(8)); }},
        {"shipping order key", [&] { tap(keys::kShippingOrder); }},
        {"PC F2..F7", [&] {
             for (PcKey k : {PcKey::F2, PcKey::F3, PcKey::F4, PcKey::F5, PcKey::F6, PcKey::F7}) {
                 pressPcKey(*app, k);
                 tick();
                 if (!wayBack()) return;
             }
         }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(onMain());
        c.command();
        tick();
        const int opened = app->plant().ScreenNo;
        EXPECT_TRUE(wayBack()) << c.name << " left screen " << app->plant().ScreenNo << " (opened " << opened << ")";
        if (!onMain()) return;
    }
    // And the work can still be ended from the main screen.
    main.endOfWorkButton();
    tick();
    ASSERT_TRUE(app->confirmDialog().isOpen());
    tap(keys::function(1));
    EXPECT_TRUE(app->ended());
}

// A plant whose panel is a PC keyboard: the settings screens close with F8 from the
// keyboard too, whatever window has its focus, and Esc first leaves an open entry.
TEST_F(DeadEnds, TheKeyboardAloneLeavesEverySettingsScreen) {
    MainScreenModel& main = app->mainScreenModel();
    const struct {
        const char* name;
        std::function<void()> open;
    } screens[] = {
        {"동하중설정", [&] { main.dosingButton(); }},
        {"환경설정", [&] { main.environmentButton(); }},
        {"전류계", [&] { main.ammeterButton(); }},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.name);
        s.open();
        tick();
        ASSERT_FALSE(onMain());
        EXPECT_TRUE(pressPcKey(*app, PcKey::Escape));
        EXPECT_TRUE(pressPcKey(*app, PcKey::F8));
        tick();
        EXPECT_TRUE(onMain()) << "still on screen " << app->plant().ScreenNo;
    }
}

}  // namespace
}  // namespace kelmar
