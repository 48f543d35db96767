// The controller on remote I/O whose link goes bad while a batch is feeding: from the
// first scan without an answer every feed is closed in the image and the sequences
// hold; one late answer costs only that scan (the feed opens again on the next one,
// no alarm), while a plant that stays silent for link_lost_ms makes the operator see
// "I/O 통신 이상" within that time and one scan, no scan ever waiting past a few
// timeouts; when
// the plant answers again (or a new plant process has taken the port) the image goes
// out with the feeds closed before anything is read, the alarm goes, and the batch
// weighs to its tolerances or stops with its own weighing alarm.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/app_rig.h"
#include "app/plant_make_up.h"
#include "app/seed_plant.h"
#include "core/alarm_queue.h"
#include "control/plant_commands.h"
#include "control/weighing_sequencer.h"
#include "core/composition.h"
#include "io/io_image.h"
#include "modbus/modbus_card.h"
#include "orders/order_set.h"
#include "support/plant_server_thread.h"

namespace kelmar {
namespace {

using testing::LockedClock;
using testing::PlantServerThread;

constexpr int kTimeoutMs = 25;

bool feedOpen(const BitRow& row) { return row[kFineBit] == 1 || row[kCoarseBit] == 1 || row[kFeedGateBit] == 1; }

// Coil i of a write-multiple request's packed values.
bool coil(const PlantServer::Request& r, int address) {
    const int i = address - r.address;
    return i >= 0 && i < r.count && ((r.data[static_cast<std::size_t>(i / 8)] >> (i % 8)) & 1) != 0;
}

enum class Outage { Exceptions, Drop, Silent, Slow, NewPlantProcess, OneLateAnswer };

void runOutage(Outage outage) {
    testing::AppRig rig;
    ASSERT_TRUE(seedDataFolder(rig.dataDir, rig.clock));
    LockedClock clock;
    Result<IoMap> map = loadIoMap(std::filesystem::path(KELMAR_DOCS_DIR) / "io-map-simulated.ini");
    ASSERT_TRUE(map);
    Plant makeUp;
    ASSERT_TRUE(loadPlantMakeUp(makeUp, rig.dataDir, rig.clock));
    auto server = std::make_unique<PlantServerThread>(clock, makeUp, *map);
    ASSERT_TRUE(server->listening());
    const int port = server->port();
    ModbusEndpoint endpoint;
    endpoint.host = "127.0.0.1";
    endpoint.port = port;
    endpoint.timeoutMs = kTimeoutMs;
    ModbusCard card(endpoint, *map, clock);

    AppEnvironment env;
    env.dataDir = rig.dataDir;
    env.settingsFile = rig.settingsFile;
    env.clock = &clock;
    env.card = [&card](const Plant&) { return &card; };
    env.devicePath = [&rig](int n) { return rig.devicePath(n); };
    Application app(std::move(env));
    app.start();
    Plant& plant = app.plant();
    const SeedDesign& design = seedDesigns().front();
    plant.orders[1] = OrderEntry{static_cast<double>(design.code), design.name, 3.0F, 77, " ", ""};
    PlanningContext planning{plant, app.mimicView(), app.time(), [&](int row) { app.io().TenKeyLedOutPut(row); }};
    ASSERT_EQ(OrderSet(planning).outcome, PlanOutcome::Planned);
    plant.panel.Lamp[2][1] = 1;
    ASSERT_TRUE(app.commands().weighingStart());

    auto scan = [&] {
        clock.advanceMs(30);
        const auto start = std::chrono::steady_clock::now();
        app.scanTick();
        return std::chrono::steady_clock::now() - start;
    };
    // Scale 1 (gravel) feeding in coarse.
    for (int n = 0; n < 2000 && plant.scales[1].step != Step::Coarse; ++n) scan();
    ASSERT_EQ(plant.scales[1].step, Step::Coarse);
    scan();
    const int row1 = plant.scales[1].OutRow;
    ASSERT_EQ(plant.outputImage[row1][kCoarseBit], 1);

    switch (outage) {
        case Outage::Exceptions: server->setLinkFault(LinkFault::Exceptions); break;
        case Outage::Drop: server->setLinkFault(LinkFault::Drop); break;
        case Outage::Silent: server->setLinkFault(LinkFault::Silent); break;
        case Outage::Slow: server->setLinkFault(LinkFault::Slow); break;
        case Outage::NewPlantProcess: server.reset(); break;
        case Outage::OneLateAnswer: server->answerLate(1); break;
    }
    auto runHeldAndBack = [&](Outage outage) {
        // Held: no sequence moves, and no scan waits longer than a few timeouts.
        const Step held = plant.scales[1].step;
        std::chrono::steady_clock::duration longest{};
        for (int n = 0; n < 100; ++n) longest = std::max(longest, scan());
        EXPECT_EQ(plant.scales[1].step, held);
        EXPECT_LT(longest, std::chrono::milliseconds(8 * kTimeoutMs));
        EXPECT_TRUE(alarmPending(plant.AlarmQueue, kAlarmIoLink, kAlarmNoBin, 0));

        if (outage == Outage::NewPlantProcess) {
            server = std::make_unique<PlantServerThread>(clock, makeUp, *map, port);
            ASSERT_TRUE(server->listening());
        } else {
            server->setLinkFault(LinkFault::None);
        }
        server->inspect([](SimulatedCard&, PlantServer& s) { s.recordRequests(true); });
        for (int n = 0; n < 400 && alarmPending(plant.AlarmQueue, kAlarmIoLink, kAlarmNoBin, 0); ++n) scan();
        EXPECT_FALSE(alarmPending(plant.AlarmQueue, kAlarmIoLink, kAlarmNoBin, 0));
        server->inspect([&](SimulatedCard&, PlantServer& s) {
            ASSERT_FALSE(s.requests().empty());
            // Every row went out, with the feeds closed, before the first read.
            const PlantServer::Request& first = s.requests().front();
            EXPECT_EQ(first.function, 0x0F);
            EXPECT_EQ(first.count, 296);
            for (int s2 = 1; s2 <= plant.ScaleCount; ++s2) {
                const int base = 8 * (plant.scales[s2].OutRow - 1);
                for (int bit : {kFineBit, kCoarseBit, kFeedGateBit}) EXPECT_FALSE(coil(first, base + bit - 1)) << s2;
            }
        });
    };
    // The scan without an answer closes every feed and holds the sequences; no alarm yet.
    const Step feeding = plant.scales[1].step;
    scan();
    EXPECT_FALSE(alarmPending(plant.AlarmQueue, kAlarmIoLink, kAlarmNoBin, 0)) << plant.AlarmQueue;
    for (int s = 1; s <= plant.ScaleCount; ++s) EXPECT_FALSE(feedOpen(plant.outputImage[plant.scales[s].OutRow])) << s;
    EXPECT_EQ(plant.scales[1].step, feeding);

    if (outage == Outage::OneLateAnswer) {
        server->inspect([](SimulatedCard&, PlantServer&) {});  // the late answer is out
        // The next scan reads a fresh weight and the feed opens again.
        scan();
        EXPECT_EQ(plant.outputImage[row1][kCoarseBit], 1);
        EXPECT_FALSE(alarmPending(plant.AlarmQueue, kAlarmIoLink, kAlarmNoBin, 0)) << plant.AlarmQueue;
        EXPECT_GE(card.missedExchanges(), 1);  // the answer was late indeed
    } else {
        // Lost once no exchange has gone through for link_lost_ms since the last good
        // one: the alarm within that time and one scan, the feeds closed all along.
        int sinceGoodMs = 30;
        while (!alarmPending(plant.AlarmQueue, kAlarmIoLink, kAlarmNoBin, 0) && sinceGoodMs < 1000) {
            scan();
            sinceGoodMs += 30;
            for (int s = 1; s <= plant.ScaleCount; ++s) EXPECT_FALSE(feedOpen(plant.outputImage[plant.scales[s].OutRow])) << s;
        }
        EXPECT_GE(sinceGoodMs, kDefaultLinkLostMs);
        EXPECT_LE(sinceGoodMs, kDefaultLinkLostMs + 30);
        EXPECT_EQ(app.mimicView().alarmMessage.text, "I/O 통신 이상");
        runHeldAndBack(outage);
    }
    // Production goes on: every scale weighs its batch, or waits on its own weighing alarm.
    std::vector<bool> weighAlarm(static_cast<std::size_t>(plant.ScaleCount) + 1, false);
    auto settled = [&] {
        for (int s = 1; s <= plant.ScaleCount; ++s) {
            const Step st = plant.scales[s].step;
            if (st == Step::OverWeighed || st == Step::UnderWeighed) continue;
            if (stepTenths(st) < stepTenths(Step::Weighed)) return false;
        }
        return true;
    };
    for (int n = 0; n < 180 * 33 && !settled(); ++n) {
        scan();
        for (int s = 1; s <= plant.ScaleCount; ++s) {
            if (findAlarm(plant.AlarmQueue, s, std::nullopt, kAlarmOverWeigh) != 0 ||
                findAlarm(plant.AlarmQueue, s, std::nullopt, kAlarmUnderWeigh) != 0) {
                weighAlarm[static_cast<std::size_t>(s)] = true;
            }
        }
    }
    ASSERT_TRUE(settled());
    for (int s = 1; s <= plant.ScaleCount; ++s) {
        if (weighAlarm[static_cast<std::size_t>(s)]) continue;
        const BatchRecord& record = plant.isGsScale(s) ? plant.planned[1] : plant.discharged[1];
        double setSum = 0, actualSum = 0;
        for (int j = 1; j <= plant.scales[s].BinCount; ++j) {
            const int b = binAtPosition(plant, s, j);
            if (plant.planned[1].SetKg[b] <= 0) continue;
            setSum += plant.planned[1].SetKg[b];
            actualSum += record.ActKg[b];
            EXPECT_GE(actualSum, setSum * (1 - plant.bins[b].UnderRange / 100.0) - 1e-6) << binName(b);
            EXPECT_LE(actualSum, setSum * (1 + plant.bins[b].OverRange / 100.0) + 1e-6) << binName(b);
        }
    }
    app.endOfWork();
}

TEST(LinkLoss, ExceptionsFromThePlantHoldTheBatchUntilItAnswersAgain) { runOutage(Outage::Exceptions); }
TEST(LinkLoss, AConnectionClosedMidScanHoldsTheBatchUntilItAnswersAgain) { runOutage(Outage::Drop); }
TEST(LinkLoss, APlantThatNeverAnswersCostsEachScanNoMoreThanTheTimeout) { runOutage(Outage::Silent); }
TEST(LinkLoss, APlantThatAnswersLaterThanAScanIsALostLink) { runOutage(Outage::Slow); }
TEST(LinkLoss, ANewPlantProcessGetsTheImageBeforeAnythingIsRead) { runOutage(Outage::NewPlantProcess); }
TEST(LinkLoss, OneLateAnswerPausesTheFeedForItsScanWithoutAnAlarm) { runOutage(Outage::OneLateAnswer); }

}  // namespace
}  // namespace kelmar
