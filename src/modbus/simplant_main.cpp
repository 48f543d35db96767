// kelmar-simplant: the simulated plant served over Modbus TCP.
#include <csignal>
#include <iostream>

#include "core/version.h"
#include "modbus/simplant.h"

namespace {

std::atomic<bool> stopRequested{false};

extern "C" void onStopSignal(int) { stopRequested.store(true); }

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (kelmar::answeredVersion(args, "kelmar-simplant", std::cout)) return 0;
    const kelmar::Result<kelmar::SimplantOptions> options = kelmar::parseSimplantOptions(args);
    if (!options) {
        std::cerr << "kelmar-simplant: " << options.error().message << "\n\n" << kelmar::simplantUsage();
        return 2;
    }
    if (options->help) {
        std::cout << kelmar::simplantUsage();
        return 0;
    }
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGPIPE, SIG_IGN);  // a controller that goes away mid-answer is not the plant's end
    return kelmar::runSimplant(*options, std::cout, std::cerr, stopRequested);
}
