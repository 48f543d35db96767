#pragma once
// The application on a scratch data folder and a settings file of its own, on a
// virtual clock, with its serial ports on pseudo-terminals whose far ends the test
// holds (port numbers as the settings give them: 1 printer, 3 shipping office, 4
// ammeter unit). The card is whatever the test hands in.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/application.h"
#include "platform/clock.h"
#include "platform/pty_pair.h"
#include "support/scratch_data_folder.h"

namespace kelmar::testing {

class AppRig {
public:
    AppRig() { std::filesystem::create_directories(dataDir); }

    /// A new application over the rig's folder, settings and lines; `card` may be null.
    std::unique_ptr<Application> makeApp(IoCard* card) {
        AppEnvironment env;
        env.dataDir = dataDir;
        env.settingsFile = settingsFile;
        env.clock = &clock;
        if (card != nullptr) env.card = [card](const Plant&) { return card; };
        env.devicePath = [this](int n) { return devicePath(n); };
        return std::make_unique<Application>(std::move(env));
    }

    /// The pseudo-terminal of port number n, made on first use.
    std::string devicePath(int n) {
        auto found = lines.find(n);
        if (found == lines.end()) {
            auto pair = PtyPair::create();
            if (!pair) {
                ADD_FAILURE() << pair.error().message;
                return {};
            }
            Line line{std::make_unique<PtyPair>(std::move(*pair)), nullptr};
            line.farEnd = line.pair->takeMaster();
            found = lines.emplace(n, std::move(line)).first;
        }
        return found->second.pair->slavePath();
    }

    /// Everything that has reached the far end of port number n within a short wait for
    /// at least `atLeast` bytes.
    std::string received(int n, int atLeast = 1) {
        auto found = lines.find(n);
        if (found == lines.end()) return {};
        waitForBytes(*found->second.farEnd, atLeast, 500);
        auto bytes = found->second.farEnd->readAll();
        return bytes ? *bytes : std::string();
    }

    struct Line {
        std::unique_ptr<PtyPair> pair;
        std::unique_ptr<PosixSerialPort> farEnd;
    };

    test::ScratchDataFolder root;
    std::filesystem::path dataDir = root / "data";
    std::filesystem::path settingsFile = root / "config/settings.ini";
    VirtualClock clock{DateTime{2026, 12, 12, 8, 0, 0, 0}};
    std::map<int, Line> lines;
};

}  // namespace kelmar::testing
