#include "links/ports.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/cp949.h"
#include "platform/settings_store.h"
#include "support/fake_serial_port.h"

namespace kelmar {
namespace {

using testing::FakeSerialPort;

const std::string kDefaultText13 =
    "019600,n,8,1        039600,n,8,1        049600,n,8,1        059600,n,8,1        069600,n,8,1        ";

TEST(PortAssignments, ReadAndWriteSettingText13) {
    const PortAssignments roles = parsePortAssignments(kDefaultText13);
    EXPECT_EQ(roles[1], (PortAssignment{1, "9600,n,8,1"}));
    EXPECT_EQ(roles[2], (PortAssignment{3, "9600,n,8,1"}));
    EXPECT_EQ(roles[3], (PortAssignment{4, "9600,n,8,1"}));
    EXPECT_EQ(formatPortAssignments(kDefaultText13, roles), kDefaultText13);

    PortAssignments changed = roles;
    changed[2] = {7, "19200,e,7,1.5"};
    const std::string text = formatPortAssignments(kDefaultText13, changed);
    EXPECT_EQ(text.substr(20, 20), "0719200,e,7,1.5     ");
    EXPECT_EQ(text.substr(60), kDefaultText13.substr(60)) << "entries 4 and 5 are kept";
    EXPECT_EQ(parsePortAssignments(text)[2], changed[2]);

    // A short or empty text reads as port 0 without settings, and is padded when written.
    EXPECT_EQ(parsePortAssignments("")[3], (PortAssignment{0, ""}));
    EXPECT_EQ(formatPortAssignments("", changed).size(), 60u);
}

TEST(PortDevices, MapNumbersThroughTheSettingsStore) {
    const auto dir = std::filesystem::temp_directory_path() / ("kelmar-ports-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    SettingsStore store(dir / "settings.ini");
    const auto devicePath = devicePathsFrom(store);
    EXPECT_EQ(devicePath(1), "/dev/ttyS0");
    EXPECT_EQ(devicePath(8), "/dev/ttyS7");
    EXPECT_EQ(devicePath(0), "");
    ASSERT_TRUE(store.set("QuPanel", "Ports", "Com3", "/dev/ttyUSB0"));
    EXPECT_EQ(devicePath(3), "/dev/ttyUSB0");
    std::filesystem::remove_all(dir);
}

class PortsTest : public ::testing::Test {
protected:
    PortsTest() {
        shipping.existingDevices = {"/dev/ttyUSB0"};
        roles = parsePortAssignments(kDefaultText13);
    }
    FakeSerialPort print, shipping, ammeter;
    LinkStatusView view;
    PortAssignments roles;
    Ports ports{print, shipping, ammeter, view, [](int n) {
                    return n == 3 ? std::string("/dev/ttyUSB0") : defaultDevicePath(n);
                }};
};

TEST_F(PortsTest, OpenPortsLightsTheLampOfAPortThatDoesNotOpen) {
    roles[3].settings = "2400,e,7,2";
    ports.openPorts(roles);
    EXPECT_FALSE(view.portLamps[kPrintRole]);
    EXPECT_FALSE(view.portLamps[kShippingRole]);  // port 3 mapped to /dev/ttyUSB0
    EXPECT_TRUE(view.portLamps[kAmmeterRole]);    // /dev/ttyS3 is missing
    EXPECT_EQ(shipping.device, "/dev/ttyUSB0");
    EXPECT_EQ(view.portLabels[kShippingRole], "Com3");
    EXPECT_EQ(ports.portSettings(kAmmeterRole), "2400,e,7,2") << "settings are kept for a later open";
    EXPECT_TRUE(print.discardNull);
    EXPECT_FALSE(shipping.discardNull);
    EXPECT_TRUE(ammeter.discardNull);
}

TEST_F(PortsTest, SettingsThatDoNotParseLeaveThePortAsItWas) {
    roles[1].settings = "9600,x,8,1";
    ports.openPorts(roles);
    EXPECT_EQ(ports.portSettings(kPrintRole), "9600,n,8,1");
    EXPECT_FALSE(view.portLamps[kPrintRole]);
}

TEST_F(PortsTest, NothingReachesAPortWhoseLampIsLit) {
    ports.openPorts(roles);
    ASSERT_TRUE(ports.lampLit(kAmmeterRole));
    ports.writeText(kAmmeterRole, "Q");
    ports.flushAll();
    EXPECT_TRUE(ammeter.written().empty());
    ports.prBpOut("생산 일보\r\n");
    EXPECT_EQ(print.written(), utf8ToCp949("생산 일보\r\n"));
}

TEST_F(PortsTest, AStalledLineKeepsBytesInOrderAndAFailingOneIsSkipped) {
    ports.openPorts(roles);
    print.acceptLimit = 3;
    ports.prBpOut("ABCDE");
    ports.prBpOut("FG");
    EXPECT_EQ(print.written(), "ABC");
    print.acceptLimit = -1;
    ports.flushAll();
    EXPECT_EQ(print.written(), "ABCDEFG");

    print.failWrites = true;
    ports.prBpOut("lost");
    print.failWrites = false;
    ports.prBpOut("H");
    EXPECT_EQ(print.written(), "ABCDEFGH");
}

TEST_F(PortsTest, ReassignReopensWithTheNewNumberAndKeepsWhatThePortReports) {
    print.existingDevices.push_back("/dev/ttyUSB0");
    ports.openPorts(roles);
    const PortAssignment kept = ports.reassign(kPrintRole, 3, "19200,E,7,1.5");
    EXPECT_EQ(kept, (PortAssignment{3, "19200,e,7,1.5"}));
    EXPECT_EQ(print.device, "/dev/ttyUSB0");
    EXPECT_EQ(print.openCount, 2);
    EXPECT_FALSE(view.portLamps[kPrintRole]);
    EXPECT_EQ(view.portLabels[kPrintRole], "Com3");

    // A port that does not exist: the lamp lights, the new number and settings stay.
    const PortAssignment missing = ports.reassign(kPrintRole, 5, "4800,o,8,2");
    EXPECT_EQ(missing, (PortAssignment{5, "4800,o,8,2"}));
    EXPECT_TRUE(view.portLamps[kPrintRole]);
    EXPECT_FALSE(print.isOpen());
}

}  // namespace
}  // namespace kelmar
