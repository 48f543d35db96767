// The simulated site's line faults, as the soak injects them: the shipping office's line
// goes away (its pseudo-terminal closes) and comes back with a fresh office that sends
// its list again; a printer off line keeps its bytes waiting in the line.
#include <gtest/gtest.h>

#include "app/sim_site_app.h"
#include "control/plant_commands.h"
#include "links/ports.h"

namespace kelmar {
namespace {

using testing::SimSiteApp;

// Link and poll ticks, with the site's peers answering after each link tick, for `seconds`.
void runFor(SimSiteApp& s, double seconds) {
    for (int ms = 0; ms < seconds * 1000; ms += 50) {
        s.rig.clock.advanceMs(50);
        s.app->linkTick();
        s.site.pump();
        if (ms % 200 == 0) s.app->pollTick();
    }
}

TEST(SimulatedSiteFaults, ACutShippingLineIsLostAndOnceRestoredTheOfficeSendsItsListAgain) {
    SimSiteApp s;
    Application& app = *s.app;
    if (!app.plant().ShippingLinkOn) app.commands().switchShippingLink();
    s.site.startDemo(SimulatedSite::demoOrders());
    runFor(s, 2);
    ASSERT_FALSE(app.ports().lampLit(kShippingRole));
    ASSERT_GT(app.plant().orders[1].SN, 0) << "the office's first list arrived";

    s.site.cutLine(kShippingRole);
    app.plant().orders[1] = OrderEntry{};  // so that a list received again shows
    runFor(s, 10);
    EXPECT_TRUE(app.ports().lampLit(kShippingRole)) << "the hung-up line is closed and cannot be opened";
    EXPECT_EQ(s.site.office(), nullptr);
    EXPECT_LE(app.plant().orders[1].SN, 0);

    s.site.restoreLine(kShippingRole);
    runFor(s, 40);  // the reopening pauses double: within 1 + 2 + 4 + 8 + 16 s
    EXPECT_FALSE(app.ports().lampLit(kShippingRole)) << "the line is open again";
    ASSERT_NE(s.site.office(), nullptr);
    EXPECT_GT(app.plant().orders[1].SN, 0) << "the new office sent its list";
}

TEST(SimulatedSiteFaults, APrinterOffLineTakesNothingUntilItIsBack) {
    SimSiteApp s;
    Application& app = *s.app;
    runFor(s, 1);
    ASSERT_NE(s.site.printer(), nullptr);
    const std::size_t before = s.site.printer()->bytes().size();
    s.site.setPrinterOffline(true);
    app.ports().prBpOut("offline test line\r\n");
    runFor(s, 1);
    EXPECT_EQ(s.site.printer()->bytes().size(), before);
    s.site.setPrinterOffline(false);
    runFor(s, 1);
    EXPECT_NE(s.site.printer()->text().find("offline test line"), std::string::npos);
}

}  // namespace
}  // namespace kelmar
