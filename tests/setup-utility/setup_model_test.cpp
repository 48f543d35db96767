// The set-up utility's model on a scratch "MzFull.Mdb": the grids' entry rules as
// the plant builder types them, what storing writes, and what the controller makes of
// it at its next start.
#include "setup-utility/setup_model.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "app/app_rig.h"
#include "calibration/calibration_store.h"
#include "platform/settings_store.h"
#include "setup-utility/setup_codes.h"
#include "setup-utility/varnok_command_line.h"
#include "sim/simulated_card.h"
#include "sim/sim_config.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

// Each test gets a SetupModel over the calibration database in a scratch folder. Its VirtualClock
// fixes the Tm1 stamps, and setupWriterName(2) gives the "varnok-2" writer name that appears in
// Dam1.
class SetupUtility : public ::testing::Test {
protected:
    std::filesystem::path file() const { return root / kCalibrationDatabase; }
    // Keys typed on a cell, then (for a box) into it and Enter.
    void type(SetupGrid grid, int row, int col, const std::string& keys) {
        // The first key goes to the cell, and an empty string sends '\r'. Some keys take effect on
        // the cell at once without opening a box, so the remaining keys and Enter are sent only
        // when a box opened.
        model.keyOnCell(grid, row, col, keys.empty() ? '\r' : keys[0]);
        if (!model.box().open) return;
        for (std::size_t i = 1; i < keys.size(); ++i) model.boxKey(keys[i]);
        model.boxEnter();
    }
    std::vector<DbRow> rows(const char* table) { return test::tableRows(file(), calibrationSchema(), table); }

    test::ScratchDataFolder root;
    VirtualClock clock{DateTime{2026, 12, 12, 9, 30, 0, 0}};
    SetupModel model{root / kCalibrationDatabase, clock, setupWriterName(2)};
};

TEST_F(SetupUtility, OpeningShowsTheDefaultsAndCreatesOnlyTheBinRows) {
    ASSERT_TRUE(model.open());
    EXPECT_EQ(model.scaleGrid().at(1, 7), "800");
    EXPECT_EQ(model.scaleGrid().at(3, 9), "2");
    EXPECT_EQ(model.scaleGrid().at(4, 5), "2");
    EXPECT_EQ(model.binGrid().at(2, 13), "7");
    EXPECT_EQ(model.binGrid().at(2, 23), "10");
    EXPECT_EQ(model.binGrid().at(1, 24), "0");
    const auto bins = rows("Bn");
    // Opening creates the bin table's 35 rows and leaves the scale table empty.
    ASSERT_EQ(bins.size(), 35u);
    EXPECT_EQ(bins[12].integer("BnSc"), 7);
    EXPECT_EQ(bins[0].text("Dam1"), "varnok-2") << "the code slot, never the code";
    // Tm1 is the clock's time written as fourteen digits, year first.
    EXPECT_EQ(bins[0].text("Tm1"), "20261212093000");
    EXPECT_TRUE(rows("Sc").empty()) << "scale rows are created by storing only";
}

TEST_F(SetupUtility, EntryRulesOfTheTwoGrids) {
    ASSERT_TRUE(model.open());
    struct Case {
        const char* what;
        SetupGrid grid;
        int row, col;
        std::string keys;
        int checkRow, checkCol;
        const char* expected;
    } cases[] = {
        {"capacity typed into its box", SetupGrid::Scales, 1, 11, "2500", 1, 11, "2500"},
        {"division 5 taken directly", SetupGrid::Scales, 2, 11, "5", 2, 11, "5"},
        {"division 3 is no division", SetupGrid::Scales, 2, 11, "3", 2, 11, "5"},
        {"decimals through the box", SetupGrid::Scales, 3, 11, "\r1", 3, 11, "1"},
        {"kind 6 is not typed", SetupGrid::Scales, 4, 11, "6", 4, 11, "0"},
        {"kind 4", SetupGrid::Scales, 4, 11, "4", 4, 11, "4"},
        {"an empty capacity box changes nothing", SetupGrid::Scales, 1, 11, "\r", 1, 11, "2500"},
        {"no division on a scale without capacity", SetupGrid::Scales, 2, 12, "2", 2, 12, "0"},
        {"capacity 0 clears the column", SetupGrid::Scales, 1, 11, "\r0", 4, 11, "0"},
        {"kind locked again after clearing", SetupGrid::Scales, 4, 11, "3", 4, 11, "0"},
        {"a bin made unused loses its scale", SetupGrid::Bins, 1, 2, "0", 2, 2, "0"},
        {"no scale for an unused bin", SetupGrid::Bins, 2, 2, "1", 2, 2, "0"},
        {"bin back in use", SetupGrid::Bins, 1, 2, "\r1", 1, 2, "1"},
        {"scale 17 refused", SetupGrid::Bins, 2, 2, "17", 2, 2, "0"},
        {"scale 0 refused", SetupGrid::Bins, 2, 2, "\r0", 2, 2, "0"},
        {"scale 3", SetupGrid::Bins, 2, 2, "3", 2, 2, "3"},
        {"a scale of capacity 0 takes no bin", SetupGrid::Bins, 2, 2, "12", 2, 2, "3"},
        {"removing a scale a bin feeds is refused", SetupGrid::Scales, 1, 3, "\r0", 1, 3, "5000"},
    };
    // The cases run in order on one model, each on the state the earlier ones left. For example,
    // the empty box keeps the 2500 typed earlier, and capacity 0 then locks the kind in row 4.
    for (const Case& c : cases) {
        type(c.grid, c.row, c.col, c.keys);
        // checkRow is never 0 in the table, so bin cases read the bin grid and scale cases the
        // scale grid.
        const GridView& grid = c.checkRow && c.grid == SetupGrid::Bins ? model.binGrid() : model.scaleGrid();
        EXPECT_EQ(grid.at(c.checkRow, c.checkCol), c.expected) << c.what;
    }
    // The last case's refusal leaves its message on the model.
    EXPECT_NE(model.message().find("삭제할 수 없습니다"), std::string::npos);
}

TEST_F(SetupUtility, StoringKeepsTheCalibrationAndCreatesMissingScaleRows) {
    // Scale 1 was calibrated by the controller: its span and zero count must survive.
    {
        // The controller's store saves scale 1 with a span of 1.25 and a zero count of 412 before
        // the set-up model opens the file.
        Plant plant;
        plant.DataPath = root.path().string();
        plant.scales[1].FuSc = 5000;
        plant.scales[1].Span = 1.25;
        plant.scales[1].ZeroG = 412;
        ASSERT_TRUE(saveScaleCalibration(plant, clock.now(), 1));
    }
    ASSERT_TRUE(model.open());
    // Scale 1's capacity changes to 6000, and storing must keep the span and zero count alongside
    // it.
    type(SetupGrid::Scales, 1, 1, "6000");
    type(SetupGrid::Scales, 1, 2, "\r0");  // bin 2 feeds scale 2: refused, stays
    ASSERT_TRUE(model.storeScales());
    const auto scales = rows("Sc");
    // Storing creates all 16 scale rows, including rows for scales that were never calibrated.
    ASSERT_EQ(scales.size(), 16u);
    EXPECT_EQ(scales[0].real("FuSc"), 6000);
    EXPECT_DOUBLE_EQ(scales[0].real("Span"), 1.25);
    EXPECT_EQ(scales[0].real("ZeroG"), 412);
    EXPECT_EQ(scales[0].text("Dam1"), "varnok-2");
    // Scale 7, whose default capacity is 800, gets defaultSpan(800) and a zero count of 360. Scale
    // 13 has no capacity, so its span is 1.
    EXPECT_DOUBLE_EQ(scales[6].real("Span"), defaultSpan(800));
    EXPECT_EQ(scales[6].real("ZeroG"), 360);
    EXPECT_DOUBLE_EQ(scales[12].real("Span"), 1.0) << "no capacity: span 1";

    // A bin marked in use without a scale is not stored.
    type(SetupGrid::Bins, 1, 30, "1");
    EXPECT_FALSE(model.storeBins());
    type(SetupGrid::Bins, 1, 30, "0");
    EXPECT_TRUE(model.storeBins());
}

// The set-up utility moves bin S2 (bin 7) from scale 4 to scale 3; the controller,
// started afterwards on the same folder, weighs S2 on scale 3.
TEST_F(SetupUtility, TheNextStartOfTheControllerWeighsTheBinOnItsNewScale) {
    testing::AppRig rig;
    const std::filesystem::path mzFull = rig.dataDir / kCalibrationDatabase;
    {
        // The first SetupModel stores the default scales in the rig's folder before the controller
        // starts on it.
        SetupModel first{mzFull, rig.clock, setupWriterName(1)};
        ASSERT_TRUE(first.open());
        ASSERT_TRUE(first.storeScales());
    }
    {
        auto before = rig.makeApp(nullptr);
        before->start();
        // Before the move, bin 7 feeds scale 4, and scale 4 weighs that one bin.
        EXPECT_EQ(before->plant().bins[7].BnSc, 4);
        EXPECT_EQ(before->plant().scales[4].BinCount, 1);
    }
    SetupModel setup{mzFull, rig.clock, setupWriterName(1)};
    ASSERT_TRUE(setup.open());
    // Typing '3' on row 2, column 7 opens a box holding it, and boxEnter confirms it.
    setup.keyOnCell(SetupGrid::Bins, 2, 7, '3');
    setup.boxEnter();
    ASSERT_EQ(setup.binGrid().at(2, 7), "3");
    ASSERT_TRUE(setup.storeBins());

    // The controller's next start: scale 3 weighs S1 and S2, scale 4 nothing, and the
    // simulated plant built to match gives scale 3 a second gate.
    std::unique_ptr<SimulatedCard> card;
    AppEnvironment env;
    env.dataDir = rig.dataDir;
    env.settingsFile = rig.settingsFile;
    env.clock = &rig.clock;
    // The card factory builds the SimulatedCard from the plant as the controller loaded it.
    // Keeping it in card lets the test read the gate count afterwards.
    env.card = [&](const Plant& plant) {
        card = std::make_unique<SimulatedCard>(rig.clock, SimPlantConfig::fromPlant(plant));
        return card.get();
    };
    env.devicePath = [&rig](int n) { return rig.devicePath(n); };
    Application app(std::move(env));
    app.start();
    const ScaleRecord& sand = app.plant().scales[3];
    ASSERT_EQ(sand.BinCount, 2);
    // BinList starts at index 1, so scale 3 now lists bins 1 and 2 in that order.
    EXPECT_EQ(sand.BinList[1], 1);
    EXPECT_EQ(sand.BinList[2], 2);
    EXPECT_EQ(app.plant().scales[4].BinCount, 0);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->plant().config().scales[3].gateCount, 2);
}

TEST_F(SetupUtility, ADamagedDatabaseIsCopiedAsideAndRepaired) {
    std::ofstream(file(), std::ios::binary) << std::string(4096, '\x5a');
    EXPECT_FALSE(model.open()) << "the opening that met the damage is not retried";
    EXPECT_EQ(model.scaleGrid().at(1, 1), "5000") << "the defaults stay";
    bool copied = false;
    for (const auto& entry : std::filesystem::directory_iterator(root.path())) {
        // rfind(..., 0) == 0 tests that the file name starts with the database name followed by
        // ".damaged-".
        if (entry.path().filename().string().rfind("MzFull.Mdb.damaged-", 0) == 0) copied = true;
    }
    EXPECT_TRUE(copied);
    // After the failed open, storing still works and writes all 16 scale rows into the repaired
    // file.
    ASSERT_TRUE(model.storeScales());
    EXPECT_EQ(rows("Sc").size(), 16u);
}

TEST(VarnokCommandLine, DataFolderHelpAndBadArguments) {
    auto given = parseVarnokCommandLine({"--data-dir", "/tmp/plant"});
    ASSERT_TRUE(given);
    EXPECT_EQ(given->dataDir, "/tmp/plant");
    auto equals = parseVarnokCommandLine({"--data-dir=/srv/z"});
    ASSERT_TRUE(equals);
    EXPECT_EQ(equals->dataDir, "/srv/z");
    auto none = parseVarnokCommandLine({});
    ASSERT_TRUE(none);
    // With no arguments, the data folder's last component is "ZiRever".
    EXPECT_EQ(none->dataDir.filename(), "ZiRever");
    EXPECT_TRUE(parseVarnokCommandLine({"--help"})->help);
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"--data-dir"}, {"--data-dir="}, {"--speed", "3"}, {"x"}, {"--data-dir", "a", "--data-dir", "b"}}) {
        EXPECT_FALSE(parseVarnokCommandLine(bad)) << bad[0];
    }
}

TEST(VarnokCodes, BuiltInCodesWorkHashedAndEachCanBeChanged) {
    test::ScratchDataFolder root;
    SettingsStore store{root / "settings.ini"};
    ASSERT_TRUE(prepareSetupCodes(store));
    const char* codes[] = {"4620491536", "96341270452", "19971124", "5830216637"};
    for (int slot = 1; slot <= kSetupCodeCount; ++slot) {
        const std::string stored = store.get(kSetupCodeApp, kSetupCodeSection, setupCodeKey(slot));
        // The stored value must not contain the code text itself, and checkSetupCode ignores
        // surrounding blanks and returns the matching slot number.
        EXPECT_EQ(stored.find(codes[slot - 1]), std::string::npos);
        EXPECT_EQ(checkSetupCode(store, std::string("  ") + codes[slot - 1] + " "), slot);
    }
    EXPECT_FALSE(checkSetupCode(store, "6392"));
    EXPECT_FALSE(checkSetupCode(store, ""));
    // The 12-digit code is refused and slot 3 keeps its old code; then "777" replaces it, the old
    // code stops matching, and slot 1 still works.
    EXPECT_FALSE(changeSetupCode(store, 3, "123456789012"));
    ASSERT_TRUE(changeSetupCode(store, 3, "777"));
    EXPECT_EQ(checkSetupCode(store, "777"), 3);
    EXPECT_FALSE(checkSetupCode(store, codes[2]));
    EXPECT_EQ(checkSetupCode(store, codes[0]), 1);
}

#ifdef VARNOK_PROGRAM
TEST(VarnokProgram, HelpAndABadCommandLine) {
    test::ScratchDataFolder root;
    auto run = [&](const std::string& args) {
        // The built program runs through the shell with stdout and stderr sent to files in the
        // scratch folder, so the test can read them afterwards.
        const std::string command = std::string(VARNOK_PROGRAM) + " " + args + " >" + (root / "out").string() +
                                    " 2>" + (root / "err").string();
        const int status = std::system(command.c_str());
        // The lambda returns the program's exit status, or -1 if it did not exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    auto read = [&](const char* name) {
        std::ifstream in(root / name);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(read("out").find("usage: varnok"), std::string::npos);
    // An unknown argument exits with kVarnokUsageStatus and prints both the complaint and the
    // usage text on stderr.
    EXPECT_EQ(run("--speed 3"), kVarnokUsageStatus);
    EXPECT_NE(read("err").find("unknown argument: --speed"), std::string::npos);
    EXPECT_NE(read("err").find("usage: varnok"), std::string::npos);
}
#endif

}  // namespace
}  // namespace kelmar
