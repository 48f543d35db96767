// Start-up of the application against a recording card: what is loaded before the card
// comes up (seen as the database files opened, through inotify), every call the card
// gets, the ports opened only afterwards, the order list asked for and the printer reset.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "app/app_rig.h"
#include "control/plant_commands.h"
#include "io/io_image.h"
#include "screens/mimic_model.h"
#include "platform/settings_store.h"
#include "support/recording_card.h"

namespace kelmar {
namespace {

using testing::AppRig;
using testing::CardCall;

// Records, at the moment the card is brought up, which database files of the data folder
// had been opened until then, and whether the ports were still closed.
class StartupCard final : public testing::RecordingCard {
public:
    explicit StartupCard(const std::filesystem::path& folder) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
    }
    ~StartupCard() override {
        if (fd_ >= 0) ::close(fd_);
    }

    Status initialize() override {
        drain();
        portsClosedAtInit = links != nullptr && links->portLamps[1] && links->portLamps[2] && links->portLamps[3];
        return RecordingCard::initialize();
    }

    // The application's port lamps, lit while a port is not open.
    const LinkStatusView* links = nullptr;
    // Database files opened before the card came up, repeated opens of one file counted once.
    std::vector<std::string> opened;
    bool portsClosedAtInit = false;

private:
    void drain() {
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) return;
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                const std::string name = event->len > 0 ? event->name : "";
                const bool database = name.size() > 4 && name.compare(name.size() - 4, 4, ".Mdb") == 0;
                if (database && (opened.empty() || opened.back() != name)) opened.push_back(name);
                p += sizeof(inotify_event) + event->len;
            }
        }
    }

    int fd_ = -1;
};

std::vector<CardCall> expectedCardCalls(int row15, int lampRow1, int lampRow2) {
    std::vector<CardCall> calls{{"init", 0, 0, 0}};
    for (int offset = 32; offset <= 139; ++offset) calls.push_back({"write", offset, 0, kModeClear});
    calls.push_back({"write", outputRowOffset(16), 128, kModeNormal});  // door close, on its own first
    calls.push_back({"write", 96, lampRow1, kModeNormal});
    calls.push_back({"write", 97, lampRow2, kModeNormal});
    for (int row = 1; row <= kOutputRows; ++row) {
        const int value = row == 16 ? 128 : row == 15 ? row15 : 0;
        calls.push_back({"write", outputRowOffset(row), value, kModeNormal});
    }
    return calls;
}

TEST(StartUp, LoadsThenBringsTheCardUpThenOpensThePortsAndAsksForOrders) {
    AppRig rig;
    SettingsStore store(rig.settingsFile);
    ASSERT_TRUE(store.set("QuPanel", "SetG", "IoAutoChebell", "11000000"));  // bell and automatic modes on
    StartupCard watched(rig.dataDir);
    auto app = rig.makeApp(&watched);
    watched.links = &app->linkStatus();
    app->start();

    // Settings, calibration, ammeter channels; then the production store of the day, the
    // designs, the dosing parameters and the slump table: all before the card.
    EXPECT_EQ(watched.opened, (std::vector<std::string>{"MzSLpM.Mdb", "MzFull.Mdb", "MzSLpM.Mdb", "MzSvD.Mdb",
                                                        "MzBhp.Mdb", "MzScBn.Mdb", "MzSLpM.Mdb"}));
    EXPECT_TRUE(watched.portsClosedAtInit);
    // The shipping bell mode drives row 15 bit 2; lamp 1.1 and lamp 2.5 show the modes.
    EXPECT_EQ(watched.calls, expectedCardCalls(2, 1, 16));

    for (int role = 1; role <= kRoleCount; ++role) EXPECT_FALSE(app->linkStatus().portLamps[role]) << role;
    EXPECT_EQ(rig.received(1, 2), "\x18\x18");
    EXPECT_EQ(rig.received(3, 0), "") << "the request waits for the first scan";
    app->scanTick();
    EXPECT_EQ(rig.received(3), "R");

    const Plant& plant = app->plant();
    EXPECT_EQ(plant.IoEnabled, 1);
    EXPECT_EQ(plant.ScreenNo, 1);
    EXPECT_EQ(plant.WorkDate, "20261212");
    EXPECT_EQ(plant.settings.Options[89] + plant.settings.Options[93] + plant.settings.Options[95], 0);
    EXPECT_EQ(app->mainScreen().commands[Command::Automatic].foreColour, kRed);
    EXPECT_EQ(app->mainScreen().commands[Command::ShippingBell].foreColour, kRed);
    EXPECT_TRUE(app->mimicModel().layout().shippingBellOn);
}

TEST(StartUp, ModesOffLeaveTheBellOutputOffAndTheLampsDark) {
    AppRig rig;
    testing::RecordingCard card;
    auto app = rig.makeApp(&card);
    app->start();
    EXPECT_EQ(card.calls, expectedCardCalls(0, 0, 0));
    EXPECT_EQ(app->mainScreen().commands[Command::Automatic].foreColour, kGrey);
}

TEST(StartUp, TheFirstStartStoresTheInstallationDateAndLaterStartsKeepIt) {
    AppRig rig;
    {
        auto app = rig.makeApp(nullptr);
        app->start();
        EXPECT_EQ(app->setupDateCaption(), "설치일:2026-12-12");
    }
    EXPECT_EQ(SettingsStore(rig.settingsFile).get("QuPanel", "SetG", "SetupDate"), "2026-12-12");
    rig.clock.set(DateTime{2027, 3, 5, 7, 30, 0, 0});
    auto later = rig.makeApp(nullptr);
    later->start();
    EXPECT_EQ(later->setupDateCaption(), "설치일:2026-12-12");
    EXPECT_EQ(later->plant().WorkDate, "20270305");
}

TEST(StartUp, WithoutACardNothingReachesOneAndThePlantStillRuns) {
    AppRig rig;
    auto app = rig.makeApp(nullptr);
    app->start();
    EXPECT_EQ(app->plant().IoEnabled, 0);
    for (int i = 0; i < 10; ++i) {
        rig.clock.advanceMs(30);
        app->scanTick();
        app->linkTick();
    }
    EXPECT_EQ(rig.received(3), "R") << "queued output still leaves without the card";
    EXPECT_EQ(rig.received(1, 2), "\x18\x18");
}

}  // namespace
}  // namespace kelmar
