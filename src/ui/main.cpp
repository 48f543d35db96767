// The kelmar program. Until the windows exist it runs headless: the screen models
// are kept up to date as the windows will draw them, and the plant runs from the
// headless loop on the program's clock.
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"

int main(int argc, char** argv) {
    const auto launchedAt = std::chrono::steady_clock::now();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const kelmar::Result<kelmar::CommandLine> cl = kelmar::parseCommandLine(args);
    if (!cl) {
        std::cerr << "kelmar: " << cl.error().message << "\n\n" << kelmar::usageText();
        return kelmar::kUsageExitStatus;
    }
    if (cl->help) {
        std::cout << kelmar::usageText();
        return 0;
    }
    return kelmar::runProgram(*cl, std::cout, std::cerr, launchedAt);
}
