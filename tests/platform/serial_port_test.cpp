#include "platform/serial_port.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <cerrno>

#include <filesystem>
#include <fstream>

#include "platform/pty_pair.h"

namespace kelmar {
namespace {

TEST(LineSettings, ParseAndFormat) {
    struct Case {
        const char* text;
        LineSettings expected;
        const char* canonical;
    };
    const Case good[] = {
        {"9600,n,8,1", {9600, Parity::None, 8, StopBits::One}, "9600,n,8,1"},
        {"19200,E,7,2", {19200, Parity::Even, 7, StopBits::Two}, "19200,e,7,2"},
        {" 1200 , o , 8 , 1.5 ", {1200, Parity::Odd, 8, StopBits::OneAndHalf}, "1200,o,8,1.5"},
        {"4800,m,8,1", {4800, Parity::Mark, 8, StopBits::One}, "4800,m,8,1"},
        {"2400,s,7,1", {2400, Parity::Space, 7, StopBits::One}, "2400,s,7,1"},
    };
    for (const Case& c : good) {
        const auto parsed = parseLineSettings(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
        EXPECT_EQ(formatLineSettings(*parsed), c.canonical);
    }
    for (const char* bad : {"", "9600,n,8", "9601,n,8,1", "9600,x,8,1", "9600,n,9,1", "9600,n,8,3", "9600,n,8,1,0",
                            "abc,n,8,1", "9600,nn,8,1"}) {
        EXPECT_FALSE(parseLineSettings(bad)) << bad;
    }
}

class PtyPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto created = PtyPair::create();
        ASSERT_TRUE(created) << created.error().message;
        pair = std::make_unique<PtyPair>(std::move(*created));
        peer = pair->takeMaster();
        ASSERT_TRUE(peer);
    }
    std::unique_ptr<PtyPair> pair;
    std::unique_ptr<PosixSerialPort> peer;
    PosixSerialPort port;
};

TEST_F(PtyPortTest, CarriesBytesBothWaysWithoutTranslation) {
    ASSERT_TRUE(port.setSettings("9600,e,7,1"));
    ASSERT_TRUE(port.open(pair->slavePath()));
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.settings(), "9600,e,7,1");
    EXPECT_EQ(port.bytesWaiting().valueOr(-1), 0);
    EXPECT_EQ(port.readAll().valueOr("x"), "");

    // Control bytes, CR/LF and code page 949 bytes pass as they are.
    const std::string bytes = std::string("\x02" "12\r\n\x03\x00\x7f\xc7\xd8", 10);
    ASSERT_TRUE(peer->write(bytes));
    EXPECT_EQ(waitForBytes(port, static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
    EXPECT_EQ(port.readAll().valueOr(""), bytes);

    ASSERT_TRUE(port.write("O"));
    EXPECT_EQ(waitForBytes(*peer, 1), 1);
    EXPECT_EQ(peer->readAll().valueOr(""), "O");
}

TEST(LineSettings, BuildTheTermiosFlags) {
    struct Case {
        const char* text;
        tcflag_t set;
        tcflag_t clear;
        speed_t speed;
    };
    const Case cases[] = {
        {"9600,n,8,1", CS8, PARENB | CSTOPB | CMSPAR, B9600},
        {"19200,e,7,2", CS7 | PARENB | CSTOPB, PARODD | CMSPAR, B19200},
        {"1200,o,8,1", CS8 | PARENB | PARODD, CMSPAR | CSTOPB, B1200},
        {"9600,m,8,1", CS8 | PARENB | CMSPAR | PARODD, CSTOPB, B9600},
        {"2400,s,7,1.5", CS7 | PARENB | CMSPAR | CSTOPB, PARODD, B2400},
    };
    for (const Case& c : cases) {
        termios tio{};
        tio.c_lflag = ICANON | ECHO;
        tio.c_iflag = IXON | ICRNL;
        tio.c_cflag = CRTSCTS | CS5;
        applyLineSettings(tio, *parseLineSettings(c.text));
        EXPECT_EQ(tio.c_cflag & (c.set | CSIZE), c.set) << c.text;
        EXPECT_EQ(tio.c_cflag & c.clear, 0u) << c.text;
        EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), CLOCAL | CREAD);
        EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u) << "no handshaking";
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u) << "raw";
        EXPECT_EQ(tio.c_iflag & (IXON | ICRNL), 0u) << "binary";
        EXPECT_EQ(::cfgetospeed(&tio), c.speed);
        EXPECT_EQ(tio.c_cc[VMIN], 0);
    }
}

// A pseudo-terminal hands written bytes to the reader's side on a kernel worker, a moment
// after the write returns. A byte the far end has written must count as waiting at once,
// or a run on the virtual clock would see it one link tick later on some runs and not on
// others.
TEST_F(PtyPortTest, BytesTheFarEndWroteAreWaitingAtOnce) {
    ASSERT_TRUE(port.open(pair->slavePath()));
    for (int i = 1; i <= 300; ++i) {
        ASSERT_TRUE(peer->write("Q"));
        ASSERT_EQ(port.bytesWaiting().valueOr(-1), 1) << "write " << i;
        ASSERT_EQ(port.readAll().valueOr(""), "Q");
        ASSERT_TRUE(port.write(std::string(66, 'A')));
        ASSERT_EQ(peer->bytesWaiting().valueOr(-1), 66) << "answer " << i;
        ASSERT_EQ(peer->readAll().valueOr("").size(), 66u);
    }
}

TEST_F(PtyPortTest, AppliesSettingsToAnOpenLine) {
    ASSERT_TRUE(port.open(pair->slavePath()));
    // A pseudo-terminal always carries 8 bits without parity; speed and stop bits stay as set.
    ASSERT_TRUE(port.setSettings("19200,n,8,2"));
    termios tio{};
    ASSERT_EQ(::tcgetattr(port.fd(), &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B19200));
    EXPECT_EQ(tio.c_cflag & CSTOPB, static_cast<tcflag_t>(CSTOPB));
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
    // Settings that do not parse leave the line as it was.
    EXPECT_FALSE(port.setSettings("9600,q,8,1"));
    EXPECT_EQ(port.settings(), "19200,n,8,2");
}

TEST_F(PtyPortTest, DiscardsNullBytesOnlyWhenAsked) {
    ASSERT_TRUE(port.open(pair->slavePath()));
    port.setDiscardNull(true);
    ASSERT_TRUE(peer->write(std::string("A\0B\0", 4)));
    waitForBytes(port, 4);
    EXPECT_EQ(port.readAll().valueOr(""), "AB");
    port.setDiscardNull(false);
    ASSERT_TRUE(peer->write(std::string("C\0", 2)));
    waitForBytes(port, 2);
    EXPECT_EQ(port.readAll().valueOr(""), std::string("C\0", 2));
}

TEST_F(PtyPortTest, KeepsWhatTheLineCannotTakeAndSendsItInOrderLater) {
    ASSERT_TRUE(port.open(pair->slavePath()));
    // Nobody reads the other end: the kernel's buffer fills and the rest waits in the port.
    std::string sent;
    for (int i = 0; port.pendingOutput() == 0 && i < 20000; ++i) {
        const std::string line = "line " + std::to_string(i) + std::string(90, '.') + "\r\n";
        ASSERT_TRUE(port.write(line));
        sent += line;
    }
    ASSERT_GT(port.pendingOutput(), 0u) << "the pseudo-terminal never filled up";
    std::string received;
    while (received.size() < sent.size()) {
        const int before = static_cast<int>(received.size());
        waitForBytes(*peer, 1, 500);
        received += peer->readAll().valueOr("");
        (void)port.flush();
        if (static_cast<int>(received.size()) == before && port.pendingOutput() == 0 &&
            waitForBytes(*peer, 1, 500) == 0) {
            break;
        }
    }
    EXPECT_EQ(received, sent);
    EXPECT_EQ(port.pendingOutput(), 0u);
}

TEST(PosixSerialPort, RefusesWhatIsNotASerialDevice) {
    PosixSerialPort port;
    EXPECT_FALSE(port.open("/dev/ttyS-kelmar-missing"));
    EXPECT_FALSE(port.isOpen());
    const auto file = std::filesystem::temp_directory_path() / "kelmar-not-a-tty";
    std::ofstream(file) << "x";
    EXPECT_FALSE(port.open(file.string()));
    EXPECT_FALSE(port.isOpen());
    std::filesystem::remove(file);
    // A closed port reads nothing and refuses writes.
    EXPECT_EQ(port.bytesWaiting().valueOr(-1), 0);
    EXPECT_FALSE(port.write("Q"));
}

// A panel PC whose operator is not in the serial ports' group gets "Permission denied"; the
// message must say which group to join. (Tests run as root, where the kernel never refuses,
// so the text is checked for the errors a real open returns.)
TEST(PosixSerialPort, APermissionRefusedNamesTheGroupToJoin) {
    const std::string refused = portOpenFailure("/dev/ttyUSB0", EACCES, "dialout");
    EXPECT_NE(refused.find("Permission denied"), std::string::npos) << refused;
    EXPECT_NE(refused.find("group \"dialout\""), std::string::npos) << refused;
    EXPECT_NE(portOpenFailure("/dev/ttyS0", EACCES, "uucp").find("group \"uucp\""), std::string::npos);
    EXPECT_NE(portOpenFailure("/dev/ttyS0", EPERM, "").find("group \"dialout\""), std::string::npos);
    const std::string missing = portOpenFailure("/dev/ttyUSB9", ENOENT, "dialout");
    EXPECT_EQ(missing.find("group"), std::string::npos) << missing;
    PosixSerialPort port;
    const Status status = port.open("/dev/ttyS-kelmar-missing");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().message, portOpenFailure("/dev/ttyS-kelmar-missing", ENOENT, ""));
}

}  // namespace
}  // namespace kelmar
