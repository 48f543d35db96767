// The kelmar program itself, run as a process: a bad command line, and a headless run on
// the simulated plant in which the test is the shipping office and the printer at the far
// ends of two pseudo-terminals. The program's clock is virtual (--speed), so plant minutes
// pass in seconds; the test only waits for the process and the bytes on its lines.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/composition.h"
#include "core/format.h"
#include "core/plant.h"
#include "platform/cp949.h"
#include "platform/pty_pair.h"
#include "app/seed_plant.h"
#include "records/print_line.h"
#include "records/production_store.h"
#include "sim/sim_config.h"
#include "sim/shipping_office_peer.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

#ifdef KELMAR_PROGRAM

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One run of the program with its own settings and state folders; standard output and
// error go to files beside them.
class ProgramRun {
public:
    ProgramRun(const std::filesystem::path& folder, const std::vector<std::string>& args)
        : out_(folder / "stdout.txt"), err_(folder / "stderr.txt") {
        std::filesystem::create_directories(folder / "config");
        std::filesystem::create_directories(folder / "state");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
            ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
            if (!std::freopen(out_.c_str(), "w", stdout) || !std::freopen(err_.c_str(), "w", stderr)) ::_exit(127);
            std::vector<char*> argv{const_cast<char*>(KELMAR_PROGRAM)};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(KELMAR_PROGRAM, argv.data());
            ::_exit(127);
        }
    }
    ~ProgramRun() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    /// The exit status once the process has ended, checked without waiting.
    std::optional<int> exited() {
        if (!status_ && pid_ > 0) {
            int raw = 0;
            if (::waitpid(pid_, &raw, WNOHANG) == pid_) status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        }
        return status_;
    }
    /// Waits for the end, at most `limitS` real seconds, doing `meanwhile` in between.
    std::optional<int> wait(double limitS, const std::function<void()>& meanwhile = {}) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitS);
        while (!exited() && std::chrono::steady_clock::now() < until) {
            if (meanwhile) meanwhile();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return exited();
    }
    /// Asks the program to stop, as a service manager or Ctrl+C would.
    void terminate() {
        if (pid_ > 0 && !status_) ::kill(pid_, SIGTERM);
    }
    std::string out() const { return readFile(out_); }
    std::string err() const { return readFile(err_); }

private:
    std::filesystem::path out_, err_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

TEST(KelmarProgram, ABadCommandLineShowsTheUsageAndExitsWithStatus2) {
    test::ScratchDataFolder folder;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--speed", "fast"},
                                                 std::vector<std::string>{"--bogus"}}) {
        ProgramRun run(folder.path(), args);
        EXPECT_EQ(run.wait(20), 2) << args[0];
        EXPECT_NE(run.err().find("Usage: kelmar"), std::string::npos) << run.err();
    }
    ProgramRun help(folder.path(), {"--help"});
    EXPECT_EQ(help.wait(20), 0);
    EXPECT_NE(help.out().find("--run-for"), std::string::npos);
}

TEST(KelmarProgram, AHeadlessRunWeighsStoresLogsAndPrintsAnOrderFromTheOffice) {
    test::ScratchDataFolder folder;
    auto shippingLine = PtyPair::create();
    auto printerLine = PtyPair::create();
    ASSERT_TRUE(shippingLine && printerLine);
    auto officeEnd = shippingLine->takeMaster();
    auto printerEnd = printerLine->takeMaster();
    ShippingOfficePeer office(*officeEnd);

    // The settings put the printer on port 1 and the shipping office on port 3.
    const std::filesystem::path data = folder / "data";
    ProgramRun run(folder.path(), {"--data-dir", data.string(), "--io", "sim", "--operator", "auto", "--link", "on",
                                   "--speed", "60", "--headless", "--run-for", "300", "--stats", "--port",
                                   "1=" + printerLine->slavePath(), "--port", "3=" + shippingLine->slavePath()});
    std::string printed;
    bool listSent = false;
    const std::optional<int> status = run.wait(60, [&] {
        office.pump();
        // The office answers the program's first request with its list: one truck of 3 m³.
        if (!listSent && office.answers().find('R') != std::string::npos) {
            ASSERT_TRUE(office.sendOrderList({{{2524, 300, 4321, "서울 현장"}, {}, {}}}, true));
            listSent = true;
        }
        printed += printerEnd->readAll().valueOr("");
    });
    office.pump();
    printed += printerEnd->readAll().valueOr("");
    ASSERT_EQ(status, 0) << run.out() << run.err();

    // Asked for the list, acknowledged it, and reported the order finished.
    EXPECT_NE(office.answers().find("RO"), std::string::npos) << office.answers();
    EXPECT_NE(office.answers().find('N'), std::string::npos) << office.answers();

    // Stored once in the month database of the run's working date, and logged.
    std::vector<std::filesystem::path> months;
    for (const auto& year : std::filesystem::directory_iterator(data)) {
        if (year.path().filename().string().rfind("Year", 0) != 0) continue;
        for (const auto& file : std::filesystem::directory_iterator(year.path())) months.push_back(file.path());
    }
    ASSERT_EQ(months.size(), 1u);
    const std::vector<DbRow> rows = test::tableRows(months[0], productionSchema(), "S");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].integer("SN"), 2524);
    EXPECT_EQ(rows[0].text("CCt"), "11");
    EXPECT_DOUBLE_EQ(rows[0].real("M3"), 3);

    std::size_t logLines = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data / "Data")) {
        if (!entry.is_regular_file()) continue;
        const std::string text = readFile(entry.path());
        logLines += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }
    EXPECT_EQ(logLines, 1u);

    // The printer was reset at start and printed the heading and the batch.
    ASSERT_GE(printed.size(), 2u);
    EXPECT_EQ(printed.substr(0, 2), "\x18\x18");
    EXPECT_NE(cp949ToUtf8(printed).find("4321"), std::string::npos) << cp949ToUtf8(printed);

    // Ended as the end of work ends it: the link switch stored for the next start.
    EXPECT_NE(readFile(folder / "config/kelmar/settings.ini").find("ChehaOnOff=1"), std::string::npos);
    EXPECT_NE(run.out().find("launch to first scan"), std::string::npos) << run.out();
}

TEST(KelmarProgram, ADesignAnOrderAndAHandDeliveryTypedOnThePanelOfAHeadlessRun) {
    test::ScratchDataFolder folder;
    auto printerLine = PtyPair::create();
    ASSERT_TRUE(printerLine);
    auto printerEnd = printerLine->takeMaster();

    // The first seeded design's quantities typed for design 0031, slot by slot in the
    // order of the plant the simulator seeds.
    Plant layout;
    configureTypicalPlant(layout);
    composePlant(layout);
    const SeedDesign& seed = seedDesigns().front();
    const int seedBins[] = {1, 2, 6, 7, 11, 12, 16, 21, 22, 23};
    std::string script = "F3 0031 25 18.0 120 " + formatNumber(seed.mixSeconds, "0") + " Enter 0";
    for (int k = 1; k <= layout.MaterialCount; ++k) {
        const int bin = layout.material(k).BinNo;
        double quantity = 0;
        for (std::size_t i = 0; i < std::size(seedBins) && i < seed.perM3.size(); ++i) {
            if (seedBins[i] == bin) quantity = seed.perM3[i];
        }
        const int pnt = layout.scales[layout.bins[bin].BnSc].Pnt;
        const std::string typed = formatNumber(quantity, weightPattern(pnt));
        if (quantity <= 0) script += " Down";
        else script += " " + typed + (static_cast<int>(typed.size()) < (pnt == 0 ? 4 : 5) ? " Enter" : "");
    }
    script += " Enter F8";  // save, close
    script += " Order 0031 300 77 Enter F1 wait=480";                 // 3 m³ on truck 77, weighed
    script += " click=printCell0 0031 3.00 77 Enter 0915 click=cmdSavePrint";  // a hand-entered delivery

    const std::filesystem::path data = folder / "data";
    ProgramRun run(folder.path(), {"--data-dir", data.string(), "--io", "sim", "--operator", "auto", "--keys", script,
                                   "--link", "off", "--speed", "120", "--headless", "--run-for", "600", "--stats", "--port",
                                   "1=" + printerLine->slavePath()});
    std::string printed;
    const std::optional<int> status = run.wait(90, [&] { printed += printerEnd->readAll().valueOr(""); });
    printed += printerEnd->readAll().valueOr("");
    ASSERT_EQ(status, 0) << run.out() << run.err();

    std::vector<std::filesystem::path> months;
    for (const auto& year : std::filesystem::directory_iterator(data)) {
        if (year.path().filename().string().rfind("Year", 0) != 0) continue;
        for (const auto& file : std::filesystem::directory_iterator(year.path())) months.push_back(file.path());
    }
    ASSERT_EQ(months.size(), 1u);
    const std::vector<DbRow> rows = test::tableRows(months[0], productionSchema(), "S");
    ASSERT_EQ(rows.size(), 2u) << cp949ToUtf8(printed) << run.out();
    EXPECT_EQ(rows[0].integer("SN"), 31);
    EXPECT_EQ(rows[0].text("Na"), "25-18.0-120");
    EXPECT_EQ(rows[0].integer("Sp1"), 0);
    EXPECT_EQ(packedValue(rows[0].text("SVal"), 11, 5), std::round(seed.perM3[4] * 3));  // C1 for 3 m³
    EXPECT_EQ(rows[1].integer("SN"), 31);
    EXPECT_EQ(rows[1].integer("Sp1"), 1);
    EXPECT_EQ(rows[1].text("SVal"), rows[1].text("AVal"));
    EXPECT_EQ(rows[1].text("PTm").substr(0, 4), "0915");

    // The printer: the weighed batch's line without the mark, the hand-entered one with it.
    const std::string text = cp949ToUtf8(printed);
    std::string weighedLine, handLine;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" 9:15") != std::string::npos) handLine = line;
        else if (line.find(" 31 ") != std::string::npos && line.find(" 77 ") != std::string::npos) weighedLine = line;
    }
    ASSERT_FALSE(weighedLine.empty()) << text;
    ASSERT_FALSE(handLine.empty()) << text;
    const std::string mark = std::string(" ") + kHandEnteredMark;
    EXPECT_EQ(weighedLine.find(mark), std::string::npos) << weighedLine;
    EXPECT_TRUE(handLine.rfind(mark, 0) == 0 || handLine.substr(handLine.size() - mark.size()) == mark) << handLine;
}

TEST(KelmarProgram, AStopSignalEndsTheWorkAsIfItHadBeenConfirmed) {
    test::ScratchDataFolder folder;
    const std::filesystem::path settings = folder / "config/kelmar/settings.ini";
    ProgramRun run(folder.path(), {"--data-dir", (folder / "data").string(), "--headless", "--speed", "20"});
    // The installation date is stored at start-up; the shipping link switch only at the end.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (readFile(settings).find("SetupDate") == std::string::npos && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(readFile(settings).find("SetupDate"), std::string::npos) << run.err();
    EXPECT_EQ(readFile(settings).find("ChehaOnOff"), std::string::npos);
    run.terminate();
    EXPECT_EQ(run.wait(20), 0) << run.err();
    EXPECT_NE(readFile(settings).find("ChehaOnOff=0"), std::string::npos) << readFile(settings);
    EXPECT_NE(run.out().find("work ended"), std::string::npos) << run.out();
}

#else

TEST(KelmarProgram, NotBuilt) { GTEST_SKIP() << "the kelmar program is not built (KELMAR_BUILD_UI off)"; }

#endif

}  // namespace
}  // namespace kelmar
