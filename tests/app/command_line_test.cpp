/*
 * Checks parseCommandLine, parseKeyScript and usageText by feeding them argument vectors and
 * inspecting the result. It covers the defaults with no arguments, each option written both as a
 * separate value and with "=", a key script split into its steps, and refusals whose error message
 * must contain a stated reason. Each test stands alone and needs no setup.
 */
#include "app/command_line.h"
#include "app/sim_operator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelmar {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, NoOptionsBehaveAsThePlantAlwaysHas) {
    const Result<CommandLine> cl = parseCommandLine({});
    ASSERT_TRUE(cl);
    EXPECT_TRUE(cl->dataDir.empty()) << "the default data folder";
    EXPECT_EQ(cl->io, IoChoice::Simulated);
    EXPECT_TRUE(cl->portDevices.empty()) << "ports as the settings name them";
    // speed, runForS and link are optionals, so this passes only when none of them holds a value.
    EXPECT_FALSE(cl->speed || cl->runForS || cl->link);
    EXPECT_FALSE(cl->headless || cl->autoOperator || cl->demo || cl->stats || cl->help);
}

TEST(CommandLine, EveryOptionInBothSpellings) {
    const Result<CommandLine> cl =
        parseCommandLine({"--data-dir", "/srv/plant", "--io=none", "--port", "2=/dev/ttyUSB0", "--port=1=/dev/pts/7",
                          "--speed", "60", "--headless", "--run-for=90.5", "--link", "on", "--stats"});
    ASSERT_TRUE(cl) << cl.error().message;
    EXPECT_EQ(cl->dataDir, "/srv/plant");
    EXPECT_EQ(cl->io, IoChoice::None);
    // Both --port spellings fill one map keyed by port number, so the comparison is in key order,
    // not the order given.
    EXPECT_EQ(cl->portDevices, (std::map<int, std::string>{{1, "/dev/pts/7"}, {2, "/dev/ttyUSB0"}}));
    EXPECT_DOUBLE_EQ(*cl->speed, 60);
    EXPECT_TRUE(cl->headless);
    EXPECT_DOUBLE_EQ(*cl->runForS, 90.5);
    // Comparing with true checks both that link holds a value and that "on" made it true.
    EXPECT_EQ(cl->link, true);
    EXPECT_TRUE(cl->stats);

    // A run time of 0 is accepted here, while "-1" is refused below with "0 or more".
    const Result<CommandLine> sim = parseCommandLine({"--operator", "auto", "--demo", "--link=off", "--run-for", "0"});
    ASSERT_TRUE(sim) << sim.error().message;
    EXPECT_TRUE(sim->autoOperator && sim->demo);
    EXPECT_EQ(sim->link, false);
    EXPECT_DOUBLE_EQ(*sim->runForS, 0);

    // A key script: named keys, digits and points one key each, pauses and clicks.
    const auto script = parseKeyScript("F3 18.0 Enter K5.5 wait=2.5 click=cmdSavePrint");
    ASSERT_TRUE(script) << script.error().message;
    // "18.0" becomes four steps (1, 8, point, 0), so the script gives F3, four digits and points,
    // Enter, K5.5, wait and click: 9 steps.
    ASSERT_EQ(script->size(), 9u);
    // row*10+bit folds a key into one number: F3 is row 4 bit 3, giving 43; K5.5 gives 55.
    EXPECT_EQ((*script)[0].row * 10 + (*script)[0].bit, 43);
    EXPECT_EQ((*script)[3].row * 10 + (*script)[3].bit, 26);  // the point
    EXPECT_EQ((*script)[6].row * 10 + (*script)[6].bit, 55);
    EXPECT_EQ((*script)[7].kind, ScriptStep::Kind::Wait);
    EXPECT_DOUBLE_EQ((*script)[7].seconds, 2.5);
    EXPECT_EQ((*script)[8].name, "cmdSavePrint");
}

TEST(CommandLine, UnusableArgumentsAreRefusedWithTheirReason) {
    struct Case {
        Args args;
        std::string reason;
    };
    const std::vector<Case> cases{
        {{"--frobnicate"}, "unknown argument"},
        {{"plant"}, "unknown argument"},
        {{"--io", "card"}, "--io takes sim or none"},
        {{"--io"}, "--io needs a value"},
        {{"--port", "2"}, "N=DEVICE"},
        {{"--port", "0=/dev/ttyS0"}, "N=DEVICE"},
        {{"--port", "x=/dev/ttyS0"}, "N=DEVICE"},
        {{"--port", "2="}, "names no device"},
        {{"--port", "2=/dev/a", "--port", "2=/dev/b"}, "given twice"},
        {{"--speed", "0"}, "above 0"},
        {{"--speed", "fast"}, "above 0"},
        {{"--speed", "60x"}, "above 0"},
        {{"--speed", "inf"}, "above 0"},
        {{"--run-for", "-1"}, "0 or more"},
        {{"--link", "maybe"}, "on or off"},
        {{"--operator", "manual"}, "auto"},
        {{"--headless=yes"}, "takes no value"},
        {{"--data-dir="}, "needs a folder"},
        {{"--io", "none", "--operator", "auto"}, "needs the simulated plant"},
        {{"--io", "none", "--demo"}, "needs the simulated plant"},
        {{"--keys", "F3 0031"}, "needs the simulated operator"},
        {{"--operator", "auto", "--keys", "F3 00x1"}, "unknown key \"00x1\""},
        {{"--operator", "auto", "--keys", "K6.1"}, "unknown key"},
        {{"--operator", "auto", "--keys", "wait=0"}, "unknown key"},
    };
    // Every case must fail, and its message must contain the reason as a substring; args.front()
    // names the failing case in the output.
    for (const Case& c : cases) {
        const Result<CommandLine> cl = parseCommandLine(c.args);
        ASSERT_FALSE(cl) << c.args.front();
        EXPECT_NE(cl.error().message.find(c.reason), std::string::npos)
            << c.args.front() << ": " << cl.error().message;
    }
}

TEST(CommandLine, UsageNamesEveryOption) {
    // The usage text must mention each of the twelve options listed.
    const std::string usage = usageText();
    for (const char* option : {"--data-dir", "--io", "--port", "--speed", "--headless", "--run-for", "--link",
                               "--operator", "--keys", "--demo", "--stats", "--help"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace kelmar
