// The program on its simulated site with the shipping link off, worked from the keys of
// the simulated panel: a new mix design typed into the design screen, an order for it
// typed into the order strip, weighed by the plant to the truck, stored and printed
// under that design; then a delivery batched by hand typed into the hand-entry grid,
// stored and printed with the hand-entered mark.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/app_rig.h"
#include "app/seed_plant.h"
#include "app/sim_operator.h"
#include "app/sim_site.h"
#include "control/plant_commands.h"
#include "core/format.h"
#include "designs/design_store.h"
#include "records/print_line.h"
#include "records/production_store.h"
#include "screens/design_editor_model.h"
#include "screens/design_list.h"
#include "screens/main_screen_model.h"
#include "screens/order_entry_model.h"

namespace kelmar {
namespace {

using testing::AppRig;

class HandFunctions : public ::testing::Test {
protected:
    HandFunctions() {
        EXPECT_TRUE(seedDataFolder(rig.dataDir, rig.clock));
        AppEnvironment env;
        env.dataDir = rig.dataDir;
        env.settingsFile = rig.settingsFile;
        env.clock = &rig.clock;
        env.card = [this](const Plant& plant) { return site.makeCard(plant); };
        env.devicePath = [this](int n) { return site.devicePath(n); };
        app = std::make_unique<Application>(std::move(env));
        site.watchPorts(app->ports());
        app->start();
        if (app->plant().ShippingLinkOn) app->commands().switchShippingLink();
        op = std::make_unique<SimOperator>(*site.card(), rig.clock);
    }
    ~HandFunctions() override {
        if (app) app->endOfWork();
    }

    /// One 30 ms scan, the 50 ms link tick when due, the peers pumped.
    void tick(bool withOperator = false) {
        rig.clock.advanceMs(30);
        app->scanTick();
        if (withOperator) op->act();
        linkDue_ += 30;
        if (linkDue_ >= 50) {
            linkDue_ -= 50;
            app->linkTick();
        }
        site.pump();
    }
    void tap(int row, int bit) {
        site.card()->pressKey(row, bit);
        tick();
        site.card()->releaseKey(row, bit);
        tick();
    }
    void tap(PanelKey key) { tap(key.row, key.bit); }
    /// Digits, '.', 'E' Enter, 'D' down, as the panel's keys.
    void type(const std::string& keys) {
        const std::string order = "74108.25963E";
        const int rows[] = {2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1};
        const int bits[] = {1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8};
        for (char c : keys) {
            if (c == 'D') {
                tap(keys::kDown);
                continue;
            }
            const auto at = order.find(c);
            ASSERT_NE(at, std::string::npos) << c;
            tap(rows[at], bits[at]);
        }
    }
    std::string printedText() {
        std::ifstream in(site.printerCapture(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<DbRow> stored() {
        const auto month = monthDatabasePath(app->plant(), app->plant().WorkDate);
        if (!month || !std::filesystem::exists(*month)) return {};
        return test::tableRows(*month, productionSchema(), "S");
    }

    AppRig rig;
    SimulatedSite site{rig.clock, {}, rig.root / "sim"};
    std::unique_ptr<Application> app;
    std::unique_ptr<SimOperator> op;
    int linkDue_ = 0;
};

TEST_F(HandFunctions, ADesignTypedOnThePanelIsWeighedToTheTruckAndAHandDeliveryIsMarked) {
    Plant& plant = app->plant();
    ASSERT_FALSE(plant.ShippingLinkOn);
    const SeedDesign& seed = seedDesigns().front();
    const int seedBins[] = {1, 2, 6, 7, 11, 12, 16, 21, 22, 23};

    // F3, then the design 0031 with the first seeded design's quantities.
    tap(keys::function(3));
    ASSERT_EQ(plant.ScreenNo, kDesignScreenNo);
    const std::string mixing = formatNumber(seed.mixSeconds, "0");
    type("0031" "25" "18.0" "120" + mixing + (mixing.size() < 3 ? "E" : "") + "0");
    ASSERT_TRUE(app->designEditor().view().inQuantities);
    for (int k = 1; k <= plant.MaterialCount; ++k) {
        const int bin = plant.material(k).BinNo;
        double quantity = 0;
        for (std::size_t i = 0; i < std::size(seedBins); ++i) {
            if (seedBins[i] == bin && i < seed.perM3.size()) quantity = seed.perM3[i];
        }
        const int pnt = designBinPnt(plant, bin);
        if (quantity <= 0) {
            type("D");
            continue;
        }
        const std::string text = designQuantityText(quantity, pnt);
        type(text + (static_cast<int>(text.size()) < (pnt == 0 ? 4 : 5) ? "E" : ""));
    }
    ASSERT_EQ(app->designEditor().view().quantityRow, kDesignSaveRow);
    type("E");
    ASSERT_GT(findDesignRow(plant, 31), 0) << "saved and read back into the design table";
    tap(keys::function(8));
    ASSERT_EQ(plant.ScreenNo, 1);

    // Key 5.5: the order strip; 3 m³ of design 0031 on truck 77, then F1.
    tap(keys::kShippingOrder);
    ASSERT_EQ(plant.ScreenNo, kOrderEntryScreenNo);
    type("0031" "300" "77E");
    tap(keys::function(1));
    ASSERT_EQ(plant.orders[1].SN, 31);
    ASSERT_EQ(plant.panel.Lamp[2][1], 1) << "planned and ready to start";

    // The simulated operator presses the start keys as their lamps ask; the plant
    // weighs, discharges, mixes and loads the truck.
    for (int scan = 1; scan < 20 * 60 * 33; ++scan) {
        tick(true);
        if (scan % 300 == 0 && !stored().empty()) break;
    }
    for (int scan = 0; scan < 400; ++scan) tick();
    std::vector<DbRow> rows = stored();
    ASSERT_EQ(rows.size(), 1u) << plant.AlarmQueue;
    EXPECT_EQ(rows[0].real("SN"), 31);
    EXPECT_EQ(rows[0].text("Na"), "25-18.0-120");
    EXPECT_EQ(rows[0].integer("Sp1"), 0);
    EXPECT_DOUBLE_EQ(rows[0].real("CN"), 77);
    std::string printed = printedText();
    // The weighed batch's line: design 31, truck 77, 3.00 m³, no mark.
    std::string weighedLine;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" 31 ") != std::string::npos && line.find(" 77 ") != std::string::npos &&
            line.find(" 3.00 ") != std::string::npos) {
            weighedLine = line;
        }
    }
    ASSERT_FALSE(weighedLine.empty()) << printed;
    EXPECT_EQ(weighedLine.substr(0, 2), "  ") << "a weighed batch carries no mark";
    EXPECT_TRUE(plant.orders[1].empty()) << "the finished order left the queue";

    // A delivery batched by hand: the grid clicked, the values typed, "저장/출력".
    ASSERT_TRUE(app->mainScreenModel().printEntry().clickCell(kPrintCodeCol));
    type("0031" "3.00" "77E" "0915");
    ASSERT_TRUE(app->mainScreenModel().savePrintButton());
    for (int scan = 0; scan < 400; ++scan) tick();
    rows = stored();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].integer("Sp1"), 1);
    EXPECT_EQ(rows[1].real("SN"), 31);
    EXPECT_EQ(rows[1].text("SVal"), rows[1].text("AVal"));
    EXPECT_EQ(rows[1].text("PTm").substr(0, 4), "0915");
    printed = printedText();
    // The hand-entered batch's line carries the mark, in the unit column or after its values.
    const auto timeAt = printed.find(" 9:15");
    ASSERT_NE(timeAt, std::string::npos) << printed;
    const auto lineStart = printed.rfind('\n', timeAt) + 1;
    const std::string line = printed.substr(lineStart, printed.find('\n', timeAt) - lineStart);
    const std::string mark = std::string(" ") + kHandEnteredMark;
    EXPECT_TRUE(line.rfind(mark, 0) == 0 || line.substr(line.size() - mark.size()) == mark) << line;
    EXPECT_NE(app->mainScreenModel().printEntry().view().lastDelivery.find(kHandEnteredCaption), std::string::npos);
}

}  // namespace
}  // namespace kelmar
