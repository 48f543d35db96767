/*
 * Tests the ammeter link against a fake serial port. pollTick writes the query "Q", and
 * receiveTick gathers an STX..ETX frame whose 64-character payload holds sixteen four-digit
 * fields, which are stored in plant.AmmeterRaw. Short payloads are padded with spaces and long
 * ones are cut. Fields that are not numbers read 0. A frame with no ETX waits in the buffer until
 * it grows too long, and a port whose lamp is lit is neither written nor read.
 */
#include "links/ammeter_link.h"

#include <gtest/gtest.h>

#include "platform/frame_buffer.h"
#include "support/fake_serial_port.h"

namespace kelmar {
namespace {

using testing::FakeSerialPort;

class AmmeterLinkTest : public ::testing::Test {
protected:
    // Assigns the ammeter role to port 3 at 9600,n,8,1 and opens the ports, so each test starts
    // with the link on an open line.
    AmmeterLinkTest() {
        roles[kAmmeterRole] = {3, "9600,n,8,1"};
        ports.openPorts(roles);
    }
    std::vector<int> raw() const {
        std::vector<int> values;
        // AmmeterRaw is indexed from 1 to kAmmeterCount, so element 0 of the returned vector is
        // ammeter 1.
        for (int i = 1; i <= kAmmeterCount; ++i) values.push_back(static_cast<int>(plant.AmmeterRaw[i]));
        return values;
    }

    Plant plant;
    FakeSerialPort print, shipping, ammeter;
    LinkStatusView status;
    PortAssignments roles;
    // Members are built in declaration order, so the fake ports and status exist before ports
    // takes them, and ports exists before link.
    Ports ports{print, shipping, ammeter, status, [](int n) { return defaultDevicePath(n); }};
    AmmeterLink link{plant, ports, status};
};

// Builds count zero-padded four-digit fields counting up from first; for example, fields(2, 101)
// is "01010102".
std::string fields(int count, int first = 1) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(first + i);
        text += std::string(4 - n.size(), '0') + n;
    }
    return text;
}

TEST_F(AmmeterLinkTest, PollsWithQAndStoresTheSixteenValues) {
    link.pollTick();
    EXPECT_EQ(ammeter.takeWritten(), "Q");
    ammeter.feed("\x02" + fields(16, 101) + "\x03");
    link.receiveTick();
    EXPECT_EQ(raw(), (std::vector<int>{101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116}));
    EXPECT_EQ(status.ammeterFrame, fields(16, 101));
}

TEST_F(AmmeterLinkTest, PayloadsArePaddedOrCutToSixtyFourCharacters) {
    ammeter.feed("\x02" + fields(10, 1) + "\x03");  // 40 characters
    link.receiveTick();
    EXPECT_EQ(raw(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(status.ammeterFrame, fields(10, 1) + std::string(24, ' '));
    ammeter.feed("\x02" + fields(20, 21) + "\x03");  // 80 characters
    link.receiveTick();
    EXPECT_EQ(raw(), (std::vector<int>{21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36}));
}

TEST_F(AmmeterLinkTest, FieldsThatAreNotNumbersReadZero) {
    std::string payload = fields(16, 500);
    payload.replace(0, 4, "12ab");
    payload.replace(8, 4, "----");
    // Field 16 holds " 42 ", which still reads 42, while "12ab" and "----" read 0.
    payload.replace(60, 4, " 42 ");
    ammeter.feed("\x02" + payload + "\x03");
    link.receiveTick();
    const auto values = raw();
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 501);
    EXPECT_EQ(values[2], 0);
    EXPECT_EQ(values[15], 42);
}

TEST_F(AmmeterLinkTest, AFrameWithoutEtxWaitsUntilTheBufferOverflows) {
    ammeter.feed("\x02" + fields(16, 7));
    link.receiveTick();
    EXPECT_EQ(raw()[0], 0);
    // STX plus 64 payload characters stay buffered, 65 in all, until ETX arrives.
    EXPECT_EQ(link.buffer().size(), 65u);
    ammeter.feed("\x03");
    link.receiveTick();
    EXPECT_EQ(raw()[0], 7);

    ammeter.feed("\x02" + std::string(500, '1'));
    link.receiveTick();
    EXPECT_TRUE(link.buffer().empty()) << "501 characters without a frame are thrown away";
}

TEST_F(AmmeterLinkTest, WithItsLampLitThePortIsNeitherPolledNorRead) {
    FakeSerialPort missing;
    missing.existingDevices.clear();
    LinkStatusView otherStatus;
    Ports closed{print, shipping, missing, otherStatus, [](int n) { return defaultDevicePath(n); }};
    closed.openPorts(roles);
    ASSERT_TRUE(otherStatus.portLamps[kAmmeterRole]);
    AmmeterLink closedLink{plant, closed, otherStatus};
    missing.feed("\x02" + fields(16, 1) + "\x03");
    closedLink.pollTick();
    closedLink.receiveTick();
    EXPECT_TRUE(missing.written().empty());
    EXPECT_EQ(missing.readCount, 0);
    EXPECT_EQ(raw()[0], 0);
}

}  // namespace
}  // namespace kelmar
