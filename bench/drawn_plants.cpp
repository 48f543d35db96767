// Drawn plants at length: runs N drawn cases (the same draws and the same invariant
// checks as the test suite's shards) and prints how many ran, how many broke an
// invariant and the wall time. Each failing seed is printed with its case, ready to be
// kept as a fixture test.
//
//   drawn_plants [cases=10000] [first-seed=1] [trace [every-s=5]]
//
// One case at a time: the cases share the process's diagnostic log. To use more cores,
// run several with different first seeds. The cases' scratch folders go to /dev/shm
// unless TMPDIR says where.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>

#include <unistd.h>

#include "plants/plant_case.h"

int main(int argc, char** argv) {
    const long cases = argc > 1 ? std::atol(argv[1]) : 10000;
    const long first = argc > 2 ? std::atol(argv[2]) : 1;
    // "trace" prints the plant's state every 5 plant seconds of every case (or every
    // so many seconds as the next argument says).
    const bool trace = argc > 3 && std::string(argv[3]) == "trace";
    const double traceEveryS = argc > 4 ? std::atof(argv[4]) : 5;
    // Each case writes real SQLite files (the month database, the design store) with
    // synchronous=FULL: on a disk the fsyncs, not the plant, take most of a case's time.
    // Unless told otherwise the cases' folders go to memory.
    if (std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm")) ::setenv("TMPDIR", "/dev/shm", 1);
    // The scratch data folders are made under GoogleTest's temporary folder.
    if (std::getenv("TEST_TMPDIR") == nullptr) ::setenv("TEST_TMPDIR", std::filesystem::temp_directory_path().c_str(), 1);
    // The per-user settings and the diagnostic log of the runs stay in a folder of their own.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("kelmar-drawn-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "state");
    std::filesystem::create_directories(root / "config");
    ::setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);

    long failed = 0, batches = 0;
    double plantHours = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long k = 0; k < cases; ++k) {
        const auto seed = static_cast<std::uint32_t>(first + k);
        const kelmar::cases::DrawnCase drawn = kelmar::cases::drawCase(seed);
        const kelmar::cases::CaseResult result = kelmar::cases::runCase(drawn, trace ? &std::cerr : nullptr, traceEveryS);
        batches += result.batches;
        plantHours += result.plantSeconds / 3600;
        if (!result.clean()) {
            ++failed;
            std::cout << result.text(drawn) << std::endl;
        }
        if ((k + 1) % 250 == 0) {
            // A long run can be stopped at any time and still tells how far it came.
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("... %ld cases (seeds %ld..%ld), %ld with violations, %.1f s\n", k + 1, first, first + k, failed, s);
            std::fflush(stdout);
        }
    }
    const double wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpuS = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    std::printf("cases run: %ld (seeds %ld..%ld), with violations: %ld, batches stored: %ld, plant hours: %.1f, "
                "wall time: %.1f s (%.3f s a case), CPU time: %.1f s (%.3f s a case)\n",
                cases, first, first + cases - 1, failed, batches, plantHours, wallS, wallS / std::max(1L, cases), cpuS,
                cpuS / std::max(1L, cases));
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return failed == 0 ? 0 : 1;
}
