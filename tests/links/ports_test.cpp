#include "links/ports.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "platform/cp949.h"
#include "platform/pty_pair.h"
#include "platform/settings_store.h"
#include "support/fake_serial_port.h"
#include "support/scratch_data_folder.h"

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

    // A line that reports an error is closed, its lamp lit, and opened again a second later.
    print.failWrites = true;
    ports.prBpOut("lost");
    EXPECT_TRUE(ports.lampLit(kPrintRole));
    print.failWrites = false;
    ports.prBpOut("not while the lamp is lit");
    EXPECT_EQ(ports.watchLines(1.0), std::vector<int>{kPrintRole});
    ports.prBpOut("H");
    EXPECT_EQ(print.written(), "ABCDEFGH");
}

// A port that stays away is tried after 1 s, then after pauses doubling up to 30 s.
TEST_F(PortsTest, AFailedPortIsReopenedWithPausesDoublingUpToThirtySeconds) {
    ports.openPorts(roles);
    ports.portFailed(kShippingRole, "line hung up", 100);
    EXPECT_TRUE(ports.lampLit(kShippingRole));
    shipping.existingDevices.clear();
    std::vector<double> attempts;
    for (double t = 100; t <= 200; t += 0.5) {
        shipping.device.clear();
        EXPECT_TRUE(ports.watchLines(t).empty());
        if (!shipping.device.empty()) attempts.push_back(t - 100);  // an open was tried
    }
    EXPECT_EQ(attempts, (std::vector<double>{1, 3, 7, 15, 31, 61, 91}));
    shipping.existingDevices = {"/dev/ttyUSB0"};
    EXPECT_TRUE(ports.watchLines(220.5).empty());
    EXPECT_EQ(ports.watchLines(221), std::vector<int>{kShippingRole});
    EXPECT_FALSE(ports.lampLit(kShippingRole));
    EXPECT_FALSE(shipping.discardNull);
}

// The far end of a real line goes away (the pseudo-terminal closed) and comes back under
// the same device name, as a USB adapter pulled out and put back does.
TEST(PortRecovery, AVanishingPeerIsSeenAndTheLineReopenedWhenItComesBack) {
    test::ScratchDataFolder folder;
    const std::filesystem::path device = folder / "ttyOffice";
    auto created = PtyPair::create();
    ASSERT_TRUE(created);
    std::optional<PtyPair> first(std::move(*created));
    std::filesystem::create_symlink(first->slavePath(), device);
    PosixSerialPort print, shipping, ammeter;
    LinkStatusView view;
    Ports ports{print, shipping, ammeter, view,
                [&](int n) { return n == 3 ? device.string() : std::string(); }};
    ports.openPorts(parsePortAssignments(kDefaultText13));
    ASSERT_FALSE(ports.lampLit(kShippingRole));
    EXPECT_TRUE(ports.watchLines(10).empty());

    first.reset();  // the peer vanishes
    EXPECT_TRUE(ports.watchLines(11).empty());
    EXPECT_TRUE(ports.lampLit(kShippingRole));
    EXPECT_TRUE(folder.logged("role 2 failed (line hung up)"));

    auto second = PtyPair::create();
    ASSERT_TRUE(second);
    std::filesystem::remove(device);
    std::filesystem::create_symlink(second->slavePath(), device);
    EXPECT_EQ(ports.watchLines(12), std::vector<int>{kShippingRole});
    EXPECT_FALSE(ports.lampLit(kShippingRole));
    EXPECT_TRUE(folder.logged("role 2 open again"));
    auto officeEnd = second->takeMaster();
    ports.writeText(kShippingRole, "R");
    ports.flushAll();
    std::string heard;
    for (int i = 0; i < 100 && heard.empty(); ++i) heard = officeEnd->readAll().valueOr("");
    EXPECT_EQ(heard, "R");
}

// With a far end in the process that counts what it wrote, a look that found every line
// quiet is not repeated until the count moves; whatever it wrote is then seen at once.
TEST(PortInputLook, AFarEndThatWroteIsAlwaysLookedAtAndAQuietOneIsNotAskedAgain) {
    test::ScratchDataFolder folder;
    const std::filesystem::path device = folder / "ttyUnit";
    auto pair = PtyPair::create();
    ASSERT_TRUE(pair);
    std::filesystem::create_symlink(pair->slavePath(), device);
    PosixSerialPort print, shipping, ammeter;
    LinkStatusView view;
    Ports ports{print, shipping, ammeter, view, [&](int n) { return n == 4 ? device.string() : std::string(); }};
    ports.openPorts(parsePortAssignments(kDefaultText13));
    ASSERT_FALSE(ports.lampLit(kAmmeterRole));
    auto unit = pair->takeMaster();
    ports.setFarEnd([&unit] { return unit->bytesWritten(); });

    ports.lookForInput({kAmmeterRole});
    EXPECT_TRUE(ports.quiet(kAmmeterRole));

    // What the far end writes through its port is seen by the very next look.
    ASSERT_TRUE(unit->write("\x02" "0123\x03"));
    ports.lookForInput({kAmmeterRole});
    EXPECT_FALSE(ports.quiet(kAmmeterRole));
    ports.lookForInput({kAmmeterRole});  // not read yet: still there
    EXPECT_FALSE(ports.quiet(kAmmeterRole));
    EXPECT_EQ(ports.port(kAmmeterRole).readAll().valueOr(""), "\x02" "0123\x03");
    ports.lookForInput({kAmmeterRole});  // the look after a read finds the line quiet again
    EXPECT_TRUE(ports.quiet(kAmmeterRole));

    // Bytes put on the line behind the far end's back are not looked for: the count stood.
    ASSERT_EQ(::write(unit->fd(), "X", 1), 1);
    ports.lookForInput({kAmmeterRole});
    EXPECT_TRUE(ports.quiet(kAmmeterRole));

    // A link that read everything the look found says so, and that look counts as quiet.
    ASSERT_TRUE(unit->write("\x02" "0456\x03"));
    ports.lookForInput({kAmmeterRole});
    EXPECT_FALSE(ports.quiet(kAmmeterRole));
    EXPECT_EQ(ports.port(kAmmeterRole).readAll().valueOr(""), "X\x02" "0456\x03");
    ports.noteDrained(kAmmeterRole);
    ASSERT_EQ(::write(unit->fd(), "Z", 1), 1);
    ports.lookForInput({kAmmeterRole});
    EXPECT_TRUE(ports.quiet(kAmmeterRole));
    // A port of the program that opened or closed meanwhile (its opening drops what
    // waited) makes the look ask again.
    ports.reassign(kAmmeterRole, 4, ports.portSettings(kAmmeterRole));
    ASSERT_EQ(::write(unit->fd(), "Y", 1), 1);
    ports.lookForInput({kAmmeterRole});
    EXPECT_FALSE(ports.quiet(kAmmeterRole));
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
