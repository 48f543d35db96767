// The end of work on real files: what reaches the settings table, the dosing
// database and the per-user store, and that every output and lamp is off
// before the settings are written.
#include "control/program_end.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/dosing_store.h"
#include "platform/mzslpm_schema.h"
#include "config/registry.h"
#include "config/settings_block.h"
#include "config/store_fixture.h"
#include "core/format.h"
#include "io/io_image.h"
#include "support/recording_card.h"

namespace kelmar {
namespace {

// A card that notes, with every byte written, what table S held for setting
// text 24 at that moment: the end blanks it in memory first and stores it with
// the settings, so the note tells whether a write came before the settings save.
class WatchingCard final : public testing::RecordingCard {
public:
    explicit WatchingCard(std::filesystem::path settingsDb) : settingsDb_(std::move(settingsDb)) {}
    Status writeByte(int offset, int value, int mode) override {
        text24AtWrite.push_back(storedText24());
        return RecordingCard::writeByte(offset, value, mode);
    }
    std::string storedText24() const {
        auto db = Database::open(settingsDb_, settingsDbSchema());
        if (!db) return "(unreadable)";
        auto row = db->seek(kSettingsTable, {DbValue{24LL}});
        return row && row->has_value() ? (*row)->text("Na") : "(none)";
    }
    std::vector<std::string> text24AtWrite;

private:
    std::filesystem::path settingsDb_;
};

class ProgramEndTest : public testing::StoreFixture {
protected:
    ProgramEndTest() {
        for (int n = 1; n <= kSettingTexts; ++n) plant_.settings.Texts[n] = defaultSettingText(n);
        unpackSettings(plant_);
        plant_.ScaleCount = 8;
        plant_.scales[1].SoJa = 1;
        plant_.scales[1].Pnt = 1;
        plant_.bins[1].BnSe = 1;
        plant_.bins[1].BnSc = 1;
        setDosingStepDefaults(plant_);
        for (int s = 1; s <= kScaleRows; ++s) setScaleDosingDefaults(plant_.scales[s]);
        plant_.IoEnabled = 1;
        plant_.settings.Texts[24] = "before";
        EXPECT_TRUE(saveSettings(plant_));

        // The state of a working day.
        plant_.panel.Lamp[1][1] = 1;  // automatic shipping bell
        plant_.panel.Lamp[2][5] = 1;  // automatic mode
        plant_.panel.Lamp[2][4] = 1;
        plant_.panel.Lamp[3][2] = 1;
        plant_.PrintLineCount = 12;
        plant_.ShippingLinkOn = true;
        plant_.MixerRunSeconds = 1000;
        plant_.mixer.MixStart = clock_.secondsSinceMidnight() - 100;  // running for 100 s
        plant_.dosingSteps[1].Nak[1] = 1.7f;                           // learned today
        plant_.scales[1].DTm = 3.5f;
        for (int row : {1, 8, 16, 20}) plant_.outputImage[row].fill(1);
        card_.text24AtWrite.clear();
    }

    std::string user(const char* key) const { return store_.get(kRegistryApp, kRegistrySection, key); }

    WatchingCard card_{dataFile(kSettingsDbName)};
    CardAccess access_{&card_, plant_.IoEnabled};
    MimicView mimic_;
    MainScreenView main_;
    IoImage io_{plant_, access_, clock_, mimic_, main_};
};

TEST_F(ProgramEndTest, SavesEverythingWithOutputsAndLampsOffFirst) {
    const ProgramEndReport report = programEnd(plant_, io_, store_, clock_);
    ASSERT_TRUE(report.ok()) << report.skipped.front().message;

    for (int row = 1; row <= kOutputRows; ++row) EXPECT_EQ(card_.written.at(outputRowOffset(row)), 0) << row;
    for (int row = 1; row <= 4; ++row) EXPECT_EQ(card_.written.at(95 + row), 0) << "lamp row " << row;
    ASSERT_FALSE(card_.text24AtWrite.empty());
    for (const std::string& text : card_.text24AtWrite) {
        EXPECT_EQ(text, "before") << "every output and lamp went off before the settings were saved";
    }
    EXPECT_EQ(card_.storedText24(), std::string(32, ' '));

    // The modes were stored from the lamps before they went out.
    EXPECT_EQ(user("IoAutoChebell"), "11120000");
    EXPECT_EQ(user("PrLine"), "12");
    EXPECT_EQ(user("ChehaOnOff"), "1");

    const auto texts = rows(kSettingsDbName, settingsDbSchema(), "S");
    ASSERT_EQ(texts.size(), 57u);
    EXPECT_EQ(texts[13].text("Na"), "1100") << "the running mixer's 100 s were added";
    EXPECT_EQ(texts[14].text("Na").substr(0, 3), plant_.settings.Texts[15].substr(0, 3)) << "bin ranges packed";

    const auto steps = rows(kDosingDbName, dosingDbSchema(), "Bn");
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(packedValue(steps[0].text("Nak"), 1, 5), 1.7) << "the learned free fall is kept";
    const auto scales = rows(kDosingDbName, dosingDbSchema(), "Sc");
    ASSERT_FALSE(scales.empty());
    EXPECT_DOUBLE_EQ(scales[0].real("DTm"), 3.5);
}

TEST_F(ProgramEndTest, AFailingSettingsTableSkipsOnlyItsOwnStep) {
    // The settings database cannot be opened: a folder stands where the file was.
    std::filesystem::remove(dataFile(kSettingsDbName));
    std::filesystem::create_directories(dataFile(kSettingsDbName));

    const ProgramEndReport report = programEnd(plant_, io_, store_, clock_);
    ASSERT_EQ(report.skipped.size(), 1u);
    EXPECT_EQ(report.skipped[0].message.rfind("settings: ", 0), 0u) << report.skipped[0].message;
    EXPECT_TRUE(logged("settings: "));
    for (int row = 1; row <= kOutputRows; ++row) EXPECT_EQ(card_.written.at(outputRowOffset(row)), 0) << row;
    EXPECT_EQ(user("ChehaOnOff"), "1") << "the steps after it still ran";
}

}  // namespace
}  // namespace kelmar
