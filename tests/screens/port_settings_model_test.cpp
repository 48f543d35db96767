/*
 * Tests the port settings dialog model: splitSettingsText reads a "baud,parity,data,stop" text
 * into PortSettingsFields, and PortSettingsModel opens for one port role, edits those fields, and
 * on confirm reopens that role's port and rewrites settings text 13. The fixture fills text 13
 * with five 20-character records, each a two-digit port number followed by the setting padded with
 * blanks, and opens the ports from it. The tests check four things: confirm rewrites only the
 * edited role's record, a missing device keeps its new number, the written text unpacks to the
 * same assignments, and cancel leaves everything untouched.
 */
#include "screens/port_settings_model.h"

#include <gtest/gtest.h>

#include "config/settings_block.h"

#include "support/fake_serial_port.h"

namespace kelmar {
namespace {

using testing::FakeSerialPort;

// Every case starts from the same "old" fields, so the expected values show which positions the
// text overwrote. The parity letters map to e=0, n=2, m=3 and s=4, and the first field stays at -1
// in every case.
TEST(SplitSettingsText, ReadsTheFieldsByPosition) {
    struct Case {
        const char* text;
        PortSettingsFields expected;
    };
    const Case cases[] = {
        {"9600,n,8,1", {-1, "9600", 2, "8", "1"}},
        {"9600,n,8,1.5", {-1, "9600", 2, "8", "1.5"}},
        {"19200,e,7,2", {-1, "19200", 0, "7", "2"}},
        {"1200,s,8,1", {-1, "1200", 4, "8", "1"}},
        {"2400,m,7,1.5", {-1, "2400", 3, "7", "1.5"}},
        {"9600,x,8,1", {-1, "9600", 1, "8", "1"}},  // unknown letter: parity stays as it was
        {"8,1", {-1, "old", 1, "old", "old"}},      // too short for the layout: nothing changes
        {"", {-1, "old", 1, "old", "old"}},
    };
    for (const Case& c : cases) {
        PortSettingsFields fields{-1, "old", 1, "old", "old"};
        splitSettingsText(c.text, fields);
        EXPECT_EQ(fields, c.expected) << c.text;
    }
}

class PortSettingsModelTest : public ::testing::Test {
protected:
    PortSettingsModelTest() {
        plant.ScreenNo = 1;
        // The tests read the print role's record at offset 0, the shipping role's at 20 and the
        // ammeter role's at 40. For example, "029600,n,8,1.5" plus six blanks is the shipping
        // record for port 2.
        plant.settings.Texts[13] =
            "019600,n,8,1        029600,n,8,1.5      039600,n,8,1        059600,n,8,1        069600,n,8,1        ";
        ports.openPorts(parsePortAssignments(plant.settings.Texts[13]));
        // Slot 2 of PortNo and PortSetting mirrors the second record; the confirm test checks that
        // an edit of slot 1 leaves it alone.
        plant.settings.PortNo[2] = 2;
        plant.settings.PortSetting[2] = "9600,n,8,1.5";
    }
    Plant plant;
    FakeSerialPort print, shipping, ammeter;
    LinkStatusView view;
    // Ports gets the three fake serial ports, the lamp view and a device path function; port 3,
    // for example, becomes "/dev/ttyS2".
    Ports ports{print, shipping, ammeter, view, [](int n) { return defaultDevicePath(n); }};
    PortSettingsModel model{plant, ports};
};

// openFromLabel refuses on any screen but 1, and the model stays closed after the refusal.
TEST_F(PortSettingsModelTest, OpensOnlyFromTheMainScreenWithThePortsValues) {
    plant.ScreenNo = 4;
    EXPECT_FALSE(model.openFromLabel(kShippingRole));
    EXPECT_FALSE(model.isOpen());
    plant.ScreenNo = 1;
    ASSERT_TRUE(model.openFromLabel(kShippingRole));
    EXPECT_EQ(model.caption(), "출하관리 통신Port 설정");
    // Port 2 shows as index 1, because portIndex is the port number minus one, and parity n shows
    // as 2.
    EXPECT_EQ(model.fields(), (PortSettingsFields{1, "9600", 2, "8", "1.5"}));
    EXPECT_EQ(portChoice(model.fields().portIndex), " 2[Comm2]");
}

TEST_F(PortSettingsModelTest, ConfirmReopensThePortAndRewritesSettingText13) {
    model.open(kPrintRole);
    // The baud text ends with a blank that is absent from the stored setting, so confirm trims it.
    model.fields() = {2, "19200 ", 0, "7", "2"};
    model.confirm();
    EXPECT_FALSE(model.isOpen());
    // Index 2 is port 3: the device path, the label "Com3" and the record prefix "03" all follow
    // from it.
    EXPECT_EQ(print.device, "/dev/ttyS2");
    EXPECT_FALSE(view.portLamps[kPrintRole]);
    EXPECT_EQ(view.portLabels[kPrintRole], "Com3");
    EXPECT_EQ(plant.settings.Texts[13].substr(0, 20), "0319200,e,7,2       ");
    EXPECT_EQ(plant.settings.PortNo[1], 3);
    EXPECT_EQ(plant.settings.PortSetting[1], "19200,e,7,2");
    EXPECT_EQ(plant.settings.PortNo[2], 2) << "the other roles stay";
    EXPECT_EQ(plant.settings.Texts[13].substr(20), "029600,n,8,1.5      039600,n,8,1        "
                                                   "059600,n,8,1        069600,n,8,1        ");
}

TEST_F(PortSettingsModelTest, APortThatIsMissingKeepsTheNewNumberWithItsLampLit) {
    model.open(kAmmeterRole);
    // Index 7 names port 8, which the fake ports cannot open, so the lamp stays lit but the number
    // is still kept and written.
    model.fields().portIndex = 7;  // " 8[Comm8]" on a machine with three ports
    model.confirm();
    EXPECT_TRUE(view.portLamps[kAmmeterRole]);
    EXPECT_EQ(ports.portNumber(kAmmeterRole), 8);
    EXPECT_EQ(plant.settings.Texts[13].substr(40, 20), "089600,n,8,1        ");
}

TEST_F(PortSettingsModelTest, TheSettingsBlockReadsBackWhatTheDialogWrote) {
    model.open(kShippingRole);
    model.fields() = {6, "4800", 3, "7", "1.5"};
    model.confirm();
    Plant reloaded;
    // A fresh Plant takes the default texts and only text 13 from the edited plant, so
    // unpackSettings has nothing else to read the port roles from.
    for (int n = 1; n <= kSettingTexts; ++n) reloaded.settings.Texts[n] = defaultSettingText(n);
    reloaded.settings.Texts[13] = plant.settings.Texts[13];
    unpackSettings(reloaded);
    EXPECT_EQ(portAssignmentsFrom(reloaded.settings), ports.assignments());
    // Index 6 becomes port 7, and parity index 3 becomes the letter m.
    EXPECT_EQ(portAssignmentsFrom(reloaded.settings)[kShippingRole], (PortAssignment{7, "4800,m,7,1.5"}));
}

TEST_F(PortSettingsModelTest, CancelChangesNothing) {
    const std::string before = plant.settings.Texts[13];
    model.open(kPrintRole);
    model.fields() = {5, "1200", 1, "7", "2"};
    model.cancel();
    EXPECT_FALSE(model.isOpen());
    EXPECT_EQ(plant.settings.Texts[13], before);
    // The count of 1 is the fixture's own opening, so cancel did not reopen the print port.
    EXPECT_EQ(print.openCount, 1);
}

}  // namespace
}  // namespace kelmar
