/*
 * Tests the plant values kept in the user store under kRegistryApp and kRegistrySection.
 * loadRegistryValues unpacks the eight-character IoAutoChebell text into the bell lamp, the
 * automatic lamp and the printer line counter. The save functions write each value back, and
 * loadSetupDate keeps the first installation date it stores.
 */
#include "config/registry.h"

#include <gtest/gtest.h>

#include "config/store_fixture.h"

namespace kelmar {
namespace {

class RegistryTest : public testing::StoreFixture {
protected:
    void put(const char* key, const std::string& value) {
        ASSERT_TRUE(store_.set(kRegistryApp, kRegistrySection, key, value));
    }
    std::string stored(const char* key) const { return store_.get(kRegistryApp, kRegistrySection, key); }
};

TEST_F(RegistryTest, ModesAndLineCounterComeFromIoAutoChebell) {
    // "11070000" reads as bell 1, automatic 1 and counter 07; a text that is not exactly eight
    // characters counts as all zeros.
    const struct {
        const char* stored;  // nullptr: missing
        int bell, automatic, lines;
    } cases[] = {
        {"11070000", 1, 1, 7},
        {"01120000", 0, 1, 12},
        {"10990000", 1, 0, 99},
        {"1107", 0, 0, 0},       // wrong length: "00000000"
        {"110700000", 0, 0, 0},  // wrong length
        {"", 0, 0, 0},
        {nullptr, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Plant p;
        // Removing the key first keeps an earlier case's value out of the missing-value case.
        ASSERT_TRUE(store_.remove(kRegistryApp, kRegistrySection, "IoAutoChebell"));
        if (c.stored) put("IoAutoChebell", c.stored);
        put("PrLine", "42");  // the counter in IoAutoChebell always replaces it
        ASSERT_TRUE(loadRegistryValues(p, store_));
        const std::string name = c.stored ? c.stored : "(missing)";
        EXPECT_EQ(p.panel.Lamp[1][1], c.bell) << name;
        EXPECT_EQ(p.panel.Lamp[2][5], c.automatic) << name;
        EXPECT_EQ(p.PrintLineCount, c.lines) << name;
    }
}

TEST_F(RegistryTest, ProgramEndValuesReadBackAtTheNextStart) {
    plant_.panel.Lamp[1][1] = 1;
    plant_.panel.Lamp[2][5] = 0;
    plant_.PrintLineCount = 5;
    plant_.ShippingLinkOn = true;
    ASSERT_TRUE(saveIoAutoChebell(plant_, store_));
    ASSERT_TRUE(savePrintLine(plant_, store_));
    ASSERT_TRUE(saveShippingLinkSwitch(plant_, store_));
    ASSERT_TRUE(saveMessage(plant_, store_, 3, "점심 시간 = 12:00"));
    // Only existing message slots can be saved; slot 9 is refused.
    EXPECT_FALSE(saveMessage(plant_, store_, 9, "no such message"));
    // Bell 1, automatic 0 and the counter 5 as two digits, followed by four zeros.
    EXPECT_EQ(stored("IoAutoChebell"), "10050000");
    EXPECT_EQ(stored("PrLine"), "5");
    EXPECT_EQ(stored("ChehaOnOff"), "1");

    Plant back;
    ASSERT_TRUE(loadRegistryValues(back, store_));
    loadShippingLinkSwitch(back, store_);
    EXPECT_EQ(back.panel.Lamp[1][1], 1);
    EXPECT_EQ(back.panel.Lamp[2][5], 0);
    EXPECT_EQ(back.PrintLineCount, 5);
    EXPECT_TRUE(back.ShippingLinkOn);
    EXPECT_EQ(back.settings.Messages[3], "점심 시간 = 12:00");
    EXPECT_EQ(back.settings.Messages[1], "");

    // A counter beyond two digits keeps its size in the packed text and is logged.
    plant_.PrintLineCount = 123;
    ASSERT_TRUE(saveIoAutoChebell(plant_, store_));
    // 123 does not fit the two counter digits, so 99 is stored.
    EXPECT_EQ(stored("IoAutoChebell"), "10990000");
    EXPECT_TRUE(logged("IoAutoChebell printer line counter"));

    // None of these texts turns the shipping link on.
    for (const char* off : {"0", "", "abc", "Off"}) {
        put("ChehaOnOff", off);
        loadShippingLinkSwitch(back, store_);
        EXPECT_FALSE(back.ShippingLinkOn) << off;
    }
}

TEST_F(RegistryTest, InstallationDateIsStoredOnceAndKept) {
    EXPECT_EQ(loadSetupDate(store_, clock_), "2026-03-05");
    // The date is written at the first call, and moving the clock three days later leaves it
    // unchanged.
    clock_.advance(86400 * 3);
    EXPECT_EQ(loadSetupDate(store_, clock_), "2026-03-05");
    put("SetupDate", "2026");  // shorter than 5 characters: replaced by today
    // The replacement is both returned and written back to the store.
    EXPECT_EQ(loadSetupDate(store_, clock_), "2026-03-08");
    EXPECT_EQ(stored("SetupDate"), "2026-03-08");
}

}  // namespace
}  // namespace kelmar
