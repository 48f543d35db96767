// kelmar against kelmar-simplant, two processes on the loopback: the plant process
// refuses what it must, and the controller, headless, weighs an order sent over a
// pseudo-terminal by the test as the shipping office, stores the batch within its
// tolerances, and lives through the plant process being killed and started again.
#include <gtest/gtest.h>

#include <regex>

#include "core/format.h"
#include "platform/pty_pair.h"
#include "records/production_store.h"
#include "sim/shipping_office_peer.h"
#include "support/program_run.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

const std::string kMap = std::string(KELMAR_DOCS_DIR) + "/io-map-simulated.ini";

// The port a plant process reports once it listens; 0 while it has not.
int listeningPort(test::ProcessRun& plant, double limitS) {
    int port = 0;
    plant.wait(limitS, [&] {
        std::smatch m;
        const std::string out = plant.out();
        if (std::regex_search(out, m, std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"))) port = std::stoi(m[1]);
        return port == 0;
    });
    return port;
}

// True once the day's batch log holds a line: the batch has been stored.
bool batchLogged(const std::filesystem::path& data) {
    std::error_code ec;
    if (!std::filesystem::exists(data / "Data", ec)) return false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data / "Data", ec)) {
        if (entry.is_regular_file() && test::fileText(entry.path()).find('\n') != std::string::npos) return true;
    }
    return false;
}

TEST(SimplantProgram, RefusesAnOpenAddressABadMapAndAnUnknownFault) {
    test::ScratchDataFolder folder;
    const std::filesystem::path badMap = folder / "bad.ini";
    std::ofstream(badMap) << "output 1 = coils 0\noutput 2 = coils 7\n";
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--io-map", kMap, "--listen", "0.0.0.0:1502"}, "--listen-any"},
        {{"--io-map", badMap.string()}, "line 2: output 2 shares an address with output 1"},
        {{"--io-map", kMap, "--fault", "gremlins"}, "unknown fault"},
        {{"--listen", "127.0.0.1:0"}, "--io-map"},
    };
    for (const Case& c : cases) {
        test::ProcessRun run(KELMAR_SIMPLANT_PROGRAM, folder.path(), "simplant", c.args);
        EXPECT_EQ(run.wait(20), 2) << c.message;
        EXPECT_NE(run.err().find(c.message), std::string::npos) << run.err();
    }
}

#ifdef KELMAR_PROGRAM

TEST(SimplantProgram, KelmarRefusesAMapThatLeavesOutARowItsPlantUses) {
    test::ScratchDataFolder folder;
    std::string map = test::fileText(kMap);
    map.replace(map.find("output 8 = coils 56"), 19, "# row 8 left out");
    const std::filesystem::path partial = folder / "partial.ini";
    std::ofstream(partial) << map;
    test::ProcessRun run(KELMAR_PROGRAM, folder.path(), "kelmar",
                         {"--data-dir", (folder / "data").string(), "--io", "modbus://127.0.0.1:1", "--io-map",
                          partial.string(), "--headless"});
    EXPECT_EQ(run.wait(30), 2);
    EXPECT_NE(run.err().find("output 8 unmapped"), std::string::npos) << run.err();
}

TEST(SimplantProgram, KelmarWeighsAnOrderOnThePlantProcessAndLivesThroughItsRestart) {
    test::ScratchDataFolder folder;
    const std::string speed = "5";
    auto plant = std::make_unique<test::ProcessRun>(
        KELMAR_SIMPLANT_PROGRAM, folder.path(), "simplant",
        std::vector<std::string>{"--io-map", kMap, "--listen", "127.0.0.1:0", "--speed", speed, "--operator", "auto"});
    const int port = listeningPort(*plant, 20);
    ASSERT_GT(port, 0) << plant->err();

    auto shippingLine = PtyPair::create();
    auto printerLine = PtyPair::create();
    ASSERT_TRUE(shippingLine && printerLine);
    auto officeEnd = shippingLine->takeMaster();
    auto printerEnd = printerLine->takeMaster();
    ShippingOfficePeer office(*officeEnd);
    const std::filesystem::path data = folder / "data";
    // A loaded machine may answer late now and then; the test allows 50 ms per request.
    test::ProcessRun kelmar(KELMAR_PROGRAM, folder.path(), "kelmar",
                            {"--data-dir", data.string(), "--io",
                             "modbus://127.0.0.1:" + std::to_string(port) + "?timeout_ms=50", "--io-map", kMap,
                             "--link", "on", "--speed", speed, "--headless", "--run-for", "600", "--port",
                             "1=" + printerLine->slavePath(), "--port", "3=" + shippingLine->slavePath()});
    bool listSent = false;
    bool restarted = false;
    const auto began = std::chrono::steady_clock::now();
    kelmar.wait(180, [&] {
        office.pump();
        (void)printerEnd->readAll();
        if (!listSent && office.answers().find('R') != std::string::npos) {
            EXPECT_TRUE(office.sendOrderList({{{2524, 300, 4321, "서울 현장"}, {}, {}}}, true));
            listSent = true;
        }
        // A few plant seconds in, before the first batch is weighed, the plant process
        // dies; a new one takes its port.
        if (listSent && !restarted && std::chrono::steady_clock::now() - began > std::chrono::seconds(2)) {
            plant->kill(SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            plant = std::make_unique<test::ProcessRun>(
                KELMAR_SIMPLANT_PROGRAM, folder.path(), "simplant2",
                std::vector<std::string>{"--io-map", kMap, "--listen", "127.0.0.1:" + std::to_string(port), "--speed",
                                         speed, "--operator", "auto"});
            restarted = true;
        }
        // The office hears the order is done once its last batch is in the mixer; the
        // batch is stored and logged when the truck has it. Then the work may end.
        if (office.answers().find('N') != std::string::npos && batchLogged(data)) {
            kelmar.kill(SIGTERM);
            return false;
        }
        return true;
    });
    ASSERT_EQ(kelmar.wait(30), 0) << kelmar.out() << kelmar.err();
    EXPECT_NE(office.answers().find('N'), std::string::npos) << office.answers();
    ASSERT_TRUE(restarted);

    // The loss and the recovery are each in the maintainer's log once.
    std::string log;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / "state")) {
        if (entry.is_regular_file()) log += test::fileText(entry.path());
    }
    EXPECT_NE(log.find("lost"), std::string::npos) << log;
    EXPECT_NE(log.find("back after"), std::string::npos) << log;

    // The batch is stored with every material within a few per cent of its set point.
    std::vector<std::filesystem::path> months;
    for (const auto& year : std::filesystem::directory_iterator(data)) {
        if (year.path().filename().string().rfind("Year", 0) != 0) continue;
        for (const auto& file : std::filesystem::directory_iterator(year.path())) months.push_back(file.path());
    }
    ASSERT_EQ(months.size(), 1u);
    const std::vector<DbRow> rows = test::tableRows(months[0], productionSchema(), "S");
    ASSERT_EQ(rows.size(), 1u) << office.answers() << "\n" << log << kelmar.out();
    EXPECT_EQ(rows[0].integer("SN"), 2524);
    const std::string set = rows[0].text("SVal");
    const std::string actual = rows[0].text("AVal");
    int weighed = 0;
    for (int b = 1; b <= 35; ++b) {
        const double s = val(packedField(set, b, 5));
        const double a = val(packedField(actual, b, 5));
        if (s <= 0) continue;
        ++weighed;
        EXPECT_NEAR(a, s, std::max(0.05 * s, 1.0)) << "bin " << b;
    }
    EXPECT_GT(weighed, 0);
}

#endif

}  // namespace
}  // namespace kelmar
