// The end of work: every output and lamp goes off before the settings reach their files,
// and the next start comes back with the modes, counters and settings of the last one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app_rig.h"
#include "app/seed_plant.h"
#include "platform/mzslpm_schema.h"
#include "config/settings_block.h"
#include "io/io_image.h"
#include "platform/settings_store.h"
#include "support/recording_card.h"

namespace kelmar {
namespace {

using testing::AppRig;
using testing::CardCall;

// A card that lets the test look at the files at the moment of each write.
class WatchedCard final : public testing::RecordingCard {
public:
    Status writeByte(int offset, int value, int mode) override {
        if (onWrite) onWrite();
        return RecordingCard::writeByte(offset, value, mode);
    }
    std::function<void()> onWrite;
};

std::string storedSettingText(const Plant& plant, int n) {
    for (const DbRow& row : test::tableRows(settingsDbPath(plant), settingsDbSchema(), kSettingsTable)) {
        if (row.integer("Co") == n) return row.text("Na");
    }
    return "(none)";
}

TEST(EndOfWork, SwitchesEverythingOffBeforeSavingAndTheNextStartRestoresIt) {
    AppRig rig;
    ASSERT_TRUE(seedDataFolder(rig.dataDir, rig.clock));
    SettingsStore store(rig.settingsFile);
    {
        WatchedCard card;
        auto app = rig.makeApp(&card);
        app->start();
        Plant& plant = app->plant();

        // A working day: modes switched on, the link on, counters run up, a free fall
        // learned, a mixing time changed, the mixer running for two minutes, outputs on.
        plant.panel.Lamp[1][1] = 1;
        plant.panel.Lamp[2][5] = 1;
        plant.panel.Lamp[2][6] = 1;
        plant.ShippingLinkOn = true;
        plant.PrintLineCount = 23;
        plant.MixerRunSeconds = 3600;
        plant.mixer.MixStart = rig.clock.secondsSinceMidnight();
        rig.clock.advance(120);
        plant.dosingSteps[1].Nak[1] = 7;  // whole kilograms on the gravel scale
        plant.settings.Limits[3] = 45;
        packLimits(plant);
        plant.outputImage[8][6] = 1;
        plant.outputImage[16][1] = 1;
        app->io().Io192OutPut(8);
        app->io().TenKeyLedOutPut(2);
        const std::string mixerTimeBefore = storedSettingText(plant, 14);

        card.calls.clear();
        std::vector<std::string> mixerTimeAtWrite, modesAtWrite;
        card.onWrite = [&] {
            mixerTimeAtWrite.push_back(storedSettingText(plant, 14));
            modesAtWrite.push_back(store.get("QuPanel", "SetG", "IoAutoChebell"));
        };
        app->endOfWork();
        EXPECT_TRUE(app->ended());

        std::vector<CardCall> expected;
        for (int row = 1; row <= kOutputRows; ++row) expected.push_back({"write", outputRowOffset(row), 0, kModeNormal});
        for (int row = 1; row <= 4; ++row) expected.push_back({"write", 95 + row, 0, kModeNormal});
        EXPECT_EQ(card.calls, expected);
        ASSERT_EQ(mixerTimeAtWrite.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(mixerTimeAtWrite[i], mixerTimeBefore) << "settings saved before write " << i;
            // The modes are stored from the lamps after the outputs and before the lamps go off.
            EXPECT_EQ(modesAtWrite[i], i < kOutputRows ? "" : "11230000") << "write " << i;
        }
        EXPECT_EQ(storedSettingText(plant, 14), "3720");

        // After the end nothing runs any more.
        card.calls.clear();
        app->scanTick();
        EXPECT_TRUE(card.calls.empty());
    }
    EXPECT_EQ(store.get("QuPanel", "SetG", "ChehaOnOff"), "1");
    EXPECT_EQ(store.get("QuPanel", "SetG", "PrLine"), "23");

    testing::RecordingCard card;
    auto next = rig.makeApp(&card);
    next->start();
    const Plant& plant = next->plant();
    EXPECT_EQ(plant.panel.Lamp[1][1], 1);
    EXPECT_EQ(plant.panel.Lamp[2][5], 1);
    EXPECT_TRUE(plant.ShippingLinkOn);
    EXPECT_EQ(next->linkStatus().onOff, "On");
    // The printer's line counter came back too, but a day without production starts a
    // fresh page, so it is 0 here; the stored value is checked above.
    EXPECT_EQ(plant.PrintLineCount, 0);
    EXPECT_DOUBLE_EQ(plant.MixerRunSeconds, 3720);
    EXPECT_FLOAT_EQ(plant.dosingSteps[1].Nak[1], 7);
    EXPECT_FLOAT_EQ(plant.settings.Limits[3], 45);
    EXPECT_EQ(card.written[outputRowOffset(15)], 2) << "the bell mode drives its output again";
}

}  // namespace
}  // namespace kelmar
