// `--help` of every program of the project: the usage on standard output, whole lines,
// nothing on standard error, exit status 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/version.h"
#include "support/program_run.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

// One built program under test: the name it is reported and launched under, the executable's path,
// and the text its usage output must start with.
struct Program {
    const char* name;
    std::string path;
    const char* usage;  // what the usage begins with
};

// Holds only the programs whose path macro the build defines, so a build that defines none of them
// yields an empty list.
std::vector<Program> programs() {
    std::vector<Program> all;
#ifdef KELMAR_PROGRAM
    all.push_back({"kelmar", KELMAR_PROGRAM, "Usage: kelmar"});
#endif
#ifdef VARNOK_PROGRAM
    all.push_back({"varnok", VARNOK_PROGRAM, "usage: varnok"});
#endif
#ifdef KELMAR_REPORT_PROGRAM
    all.push_back({"kelmar-report", KELMAR_REPORT_PROGRAM, "usage: kelmar-report"});
#endif
#ifdef KELMAR_FLEET_PROGRAM
    all.push_back({"kelmar-fleet", KELMAR_FLEET_PROGRAM, "kelmar-fleet: "});
#endif
#ifdef KELMAR_SIMPLANT_PROGRAM
    all.push_back({"kelmar-simplant", KELMAR_SIMPLANT_PROGRAM, "Usage: kelmar-simplant"});
#endif
    return all;
}

TEST(HelpText, EveryProgramPrintsItsUsageAndExitsZero) {
    const std::vector<Program> all = programs();
    // With no program built there is nothing to run, so the test is skipped.
    if (all.empty()) GTEST_SKIP() << "no program is built";
    test::ScratchDataFolder folder;
    for (const Program& p : all) {
        // The long and short help flags must both give the same usage and exit status.
        for (const char* flag : {"--help", "-h"}) {
            SCOPED_TRACE(std::string(p.name) + " " + flag);
            test::ProcessRun run(p.path, folder.path(), std::string(p.name) + flag, {flag});
            EXPECT_EQ(run.wait(30, [] { return true; }), 0);
            const std::string out = run.out();
            // rfind from position 0 returns 0 only when the output starts with the usage prefix.
            EXPECT_EQ(out.rfind(p.usage, 0), 0u) << out;
            // Stops here on empty output, because out.back() on an empty string is undefined.
            ASSERT_FALSE(out.empty());
            EXPECT_EQ(out.back(), '\n') << "the last line ends with a newline";
            EXPECT_EQ(run.err(), "");
        }
    }
}

// The version the packages carry is the one each program prints: one line, "NAME VERSION".
TEST(HelpText, EveryProgramPrintsTheBuildsVersion) {
    const std::vector<Program> all = programs();
    if (all.empty()) GTEST_SKIP() << "no program is built";
    test::ScratchDataFolder folder;
    for (const Program& p : all) {
        SCOPED_TRACE(p.name);
        test::ProcessRun run(p.path, folder.path(), std::string(p.name) + "--version", {"--version"});
        EXPECT_EQ(run.wait(30, [] { return true; }), 0);
        // The whole standard output must be exactly one line, for example "kelmar " followed by
        // the version and a newline.
        EXPECT_EQ(run.out(), std::string(p.name) + " " + std::string(programVersion()) + "\n");
        EXPECT_EQ(run.err(), "");
    }
}

}  // namespace
}  // namespace kelmar
