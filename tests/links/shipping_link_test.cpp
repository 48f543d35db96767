/*
 * Tests the shipping link's receive path and the queued output it produces, using fake serial
 * ports. The fixture opens the print and shipping roles and builds a ShippingLink whose callback
 * stores a copy of plant.receivedOrders each time the link hands a list on. Each test feeds bytes
 * into the fake shipping port, runs receiveTick, and then checks the stored lists, the status view
 * and plant.OutQueue. The link only queues its answers and office messages. sendQueuedOutput
 * writes them through a PortOutputSink, one queue entry per call.
 */
#include "links/shipping_link.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/frame_buffer.h"
#include "links/port_output_sink.h"
#include "platform/cp949.h"
#include "support/fake_serial_port.h"

namespace kelmar {
namespace {

using testing::FakeSerialPort;

// The link finds a frame by its STX and ETX bytes. Everything outside such a pair is stray input.
std::string frame(std::string_view payload) { return std::string(1, kStx) + std::string(payload) + kEtx; }

// Builds a 44-byte payload: three 11-character order fields with a fixed 11-character block after
// the first. An order left at the all-zero default comes back as an empty row.
std::string list(std::string_view o1, std::string_view o2 = "00000000000", std::string_view o3 = "00000000000") {
    return std::string(o1) + "ABCDEFGHIJK" + std::string(o2) + std::string(o3);
}

class ShippingLinkTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the ports open here after the link already
    // exists. Every test starts with ports 1 and 2 open.
    ShippingLinkTest() {
        plant.ShippingLinkOn = true;
        assignments[kPrintRole] = {1, "9600,n,8,1"};
        assignments[kShippingRole] = {2, "9600,n,8,1"};
        ports.openPorts(assignments);
    }

    // Runs receive ticks until the link has read what is waiting (the sixth tick with bytes).
    void receive(int ticks = 6) {
        for (int i = 0; i < ticks; ++i) link.receiveTick();
    }

    // What the link hands on: ReceivedOrders as it stood at each call.
    void listReceived() { lists.push_back(plant.receivedOrders); }

    Plant plant;
    FakeSerialPort print, shipping, ammeter;
    LinkStatusView status;
    // One snapshot per handoff, in order. Each snapshot is indexed from 1 by order row.
    std::vector<OneBased<OrderEntry, kReceivedRows>> lists;
    PortAssignments assignments;
    // The order of these declarations matters. ports refers to the fake ports and status above it,
    // and link refers to plant, ports and status.
    Ports ports{print, shipping, ammeter, status, [](int n) { return defaultDevicePath(n); }};
    ShippingLink link{plant, ports, status, [this] { listReceived(); }};
};

TEST_F(ShippingLinkTest, ReadsOnTheSixthTickWithBytesWaitingAndHandsTheListOn) {
    // By the expectations below, the head field gives SN 25, 6.0 m³ and car 1234.
    shipping.feed(frame(list("00256001234")));
    // Five ticks with bytes waiting only count up. The sixth reads the line and resets the count
    // to 0.
    receive(5);
    EXPECT_EQ(link.rxTicks(), 5);
    EXPECT_TRUE(lists.empty());
    link.receiveTick();
    EXPECT_EQ(link.rxTicks(), 0);

    ASSERT_EQ(lists.size(), 1u);
    const OrderEntry& first = lists[0][1];
    EXPECT_EQ(first.SN, 25);
    EXPECT_FLOAT_EQ(first.M3, 6.0f);
    EXPECT_EQ(first.CarNo, 1234);
    EXPECT_EQ(first.Site, " ");
    EXPECT_TRUE(lists[0][2].empty());
    EXPECT_TRUE(lists[0][3].empty());
    // The link writes receivedOrders only. Moving rows into plant.orders happens elsewhere.
    EXPECT_TRUE(plant.orders[1].empty()) << "the queue is the merge's";
    // The receive line holds the payload length (44) right-aligned in three characters, the
    // received text, an empty field and the raw payload.
    EXPECT_EQ(status.receiveLine, (std::array<std::string, 4>{" 44", kOrderReceivedText, "", list("00256001234")}));
    ASSERT_EQ(plant.OutQueue.size(), 1u);
    EXPECT_EQ(plant.OutQueue[0].kind, OutKind::ShippingFrame);
    // The acknowledgement is queued as a ShippingFrame and is not written here.
    EXPECT_EQ(plant.OutQueue[0].text, "O");
}

TEST_F(ShippingLinkTest, RxTicksCountOnlyTicksWithBytesAndSurviveAnEmptyLine) {
    link.receiveTick();
    link.receiveTick();
    EXPECT_EQ(link.rxTicks(), 0);
    // An unfinished frame still counts as bytes waiting, so these three ticks count. The two idle
    // ticks before them did not.
    shipping.feed("\x02" "00");
    receive(3);
    EXPECT_EQ(link.rxTicks(), 3);
}

TEST_F(ShippingLinkTest, WithTheLinkOffAListIsAcknowledgedAndIgnored) {
    plant.ShippingLinkOn = false;
    plant.receivedOrders[1] = {31, "", 2.0f, 5, " ", ""};
    shipping.feed(frame(list("00256001234")));
    // Even with the link off the frame is read and acknowledged. receivedOrders keeps its old row
    // and the callback never runs.
    receive();
    EXPECT_TRUE(lists.empty()) << "a list the link does not use never reaches the queue";
    EXPECT_EQ(plant.receivedOrders[1].SN, 31);
    EXPECT_FLOAT_EQ(plant.receivedOrders[1].M3, 2.0f);
    ASSERT_EQ(plant.OutQueue.size(), 1u);
    EXPECT_EQ(plant.OutQueue[0].text, "O");
}

TEST_F(ShippingLinkTest, FramesOfOtherLengthsAreShownButNotAnswered) {
    const std::string payload = list("00256001234") + "0";  // 45 bytes
    shipping.feed(frame(payload));
    receive();
    // A 45-byte frame is shown with its length and the no-protocol text, but it gets no
    // acknowledgement.
    EXPECT_EQ(status.receiveLine[0], " 45");
    EXPECT_EQ(status.receiveLine[1], kNoProtocolText);
    EXPECT_TRUE(plant.OutQueue.empty());
    EXPECT_TRUE(lists.empty());
}

TEST_F(ShippingLinkTest, AFrameSplitOverTwoReadsArrivesWhole) {
    const std::string whole = frame(list("00256001234"));
    // The first 20 bytes are STX plus 19 payload bytes. They wait in rxBuffer until the ETX
    // arrives.
    shipping.feed(whole.substr(0, 20));
    receive();
    EXPECT_TRUE(lists.empty());
    EXPECT_EQ(link.rxBuffer(), whole.substr(0, 20));
    shipping.feed(whole.substr(20));
    receive();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0][1].SN, 25);
    EXPECT_TRUE(link.rxBuffer().empty());
}

TEST_F(ShippingLinkTest, TwoFramesInOneReadAreTakenOnePerTick) {
    // Both frames arrive in one read, but the link handles only one frame per tick.
    shipping.feed(frame(list("00256001234")) + frame(list("00311002222")));
    receive();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0][1].SN, 25);
    link.receiveTick();  // nothing waiting on the line: the second frame comes from the buffer
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[1][1].SN, 31);
    // Each frame gets its own acknowledgement.
    EXPECT_EQ(plant.OutQueue.size(), 2u);
}

TEST_F(ShippingLinkTest, StrayBytesAroundFramesAreDropped) {
    shipping.feed("noise\x03more" + frame(list("00256001234")) + "tail");
    receive();
    // The stray ETX takes this tick's turn; the frame follows on the next one.
    EXPECT_TRUE(lists.empty());
    link.receiveTick();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0][1].SN, 25);
    // Bytes after a frame's ETX stay buffered for a later frame.
    EXPECT_EQ(link.rxBuffer(), "tail");
}

TEST_F(ShippingLinkTest, MoreThan2048CharactersWithoutAFrameEmptyTheBuffer) {
    shipping.feed(std::string(2048, 'x'));
    receive();
    // Exactly 2048 characters are kept. One more empties the buffer.
    EXPECT_EQ(link.rxBuffer().size(), 2048u);
    shipping.feed("x");
    receive();
    EXPECT_TRUE(link.rxBuffer().empty());
    // The limit counts characters: 1100 Hangul characters in 2200 bytes stay.
    std::string hangul;
    for (int i = 0; i < 1100; ++i) hangul += "가";
    shipping.feed(utf8ToCp949(hangul));
    receive();
    // Each syllable takes two bytes in code page 949, so 1100 characters fill 2200 bytes yet stay
    // under the 2048-character limit.
    EXPECT_EQ(link.rxBuffer().size(), 2200u);
}

TEST_F(ShippingLinkTest, GarbageAndInvalidCodePageBytesGiveNoOrder) {
    // Each reaches the merge as a list without a head order, which plans nothing.
    const std::string garbage[] = {
        list("XXXX600ZZZZ"),                                  // design number is not a number
        list("\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7\x81\x82"),  // invalid code page 949 bytes
        list("-025600+234"),
    };
    for (const std::string& payload : garbage) {
        ASSERT_EQ(payload.size(), 44u);
        shipping.feed(frame(payload));
        receive();
        ASSERT_FALSE(lists.empty());
        EXPECT_TRUE(lists.back()[1].empty());
    }
    EXPECT_EQ(plant.OutQueue.size(), 3u);  // each one is still acknowledged
    EXPECT_TRUE(plant.AlarmQueue.empty());
}

TEST_F(ShippingLinkTest, NothingIsReadWhileTheLampIsLit) {
    // With no existing devices, opening this port fails and the shipping lamp lights.
    FakeSerialPort otherShipping;
    otherShipping.existingDevices.clear();
    Ports closed{print, otherShipping, ammeter, status, [](int n) { return defaultDevicePath(n); }};
    closed.openPorts(assignments);
    ASSERT_TRUE(closed.lampLit(kShippingRole));
    ShippingLink closedLink{plant, closed, status, [this] { listReceived(); }};
    otherShipping.feed(frame(list("00256001234")));
    for (int i = 0; i < 10; ++i) closedLink.receiveTick();
    // While the lamp is lit the link never reads the port, so the fed frame stays unread.
    EXPECT_EQ(otherShipping.readCount, 0);
    EXPECT_TRUE(lists.empty());
    // Answers queued for it are taken off the queue and lost.
    closedLink.switchLink();
    closedLink.switchLink();
    ASSERT_EQ(plant.OutQueue.size(), 2u);
    PortOutputSink closedOutput{closed};
    // Each call takes one entry off the queue. Both calls together remove both answers without
    // writing anything.
    sendQueuedOutput(plant, closedOutput);
    sendQueuedOutput(plant, closedOutput);
    EXPECT_TRUE(plant.OutQueue.empty());
    EXPECT_TRUE(otherShipping.written().empty());
}

TEST_F(ShippingLinkTest, LinkSwitchTellsTheOffice) {
    // Ending continuous work when the link comes on is the plant commands' part.
    plant.ShippingLinkOn = false;
    // Switching off to on queues "R", and on to off queues "F". The status view follows each
    // switch.
    link.switchLink();
    EXPECT_TRUE(plant.ShippingLinkOn);
    EXPECT_EQ(status.onOff, "On");
    link.switchLink();
    EXPECT_FALSE(plant.ShippingLinkOn);
    EXPECT_EQ(status.onOff, "Off");
    ASSERT_EQ(plant.OutQueue.size(), 2u);
    EXPECT_EQ(plant.OutQueue[0].text, "R");
    EXPECT_EQ(plant.OutQueue[1].text, "F");
}

TEST_F(ShippingLinkTest, OrderFinishedTellsNOnlyWithTheLinkOn) {
    plant.orders[1] = {25, "25-21-150", 6.0f, 1234, " ", "1"};
    plant.ShippingLinkOn = false;
    // With the link off nothing is queued and false comes back. With it on, "N" is queued and the
    // head row is left untouched.
    EXPECT_FALSE(link.orderFinished());
    EXPECT_TRUE(plant.OutQueue.empty());
    plant.ShippingLinkOn = true;
    EXPECT_TRUE(link.orderFinished());
    ASSERT_EQ(plant.OutQueue.size(), 1u);
    EXPECT_EQ(plant.OutQueue[0].text, "N");
    EXPECT_EQ(plant.orders[1].SN, 25) << "the caller clears the head row";
}

TEST_F(ShippingLinkTest, OneQueuedOutputLeavesPerScan) {
    // The entry of kind 7 has no known kind. Its scan removes it without writing to either port.
    plant.OutQueue = {{OutKind::ShippingFrame, "O"},
                      {OutKind::PrintPiece, "프린트 1\r\n"},
                      {static_cast<OutKind>(7), "lost"},
                      {OutKind::ShippingFrame, "N"}};
    std::vector<std::string> afterEachScan;
    PortOutputSink output{ports};
    for (int scan = 0; scan < 5; ++scan) {
        sendQueuedOutput(plant, output);
        // Each snapshot joins what the shipping port has received with the print port's bytes
        // converted back to UTF-8. The fifth scan finds the queue empty and adds nothing.
        afterEachScan.push_back(shipping.written() + "|" + cp949ToUtf8(print.written()));
    }
    EXPECT_EQ(afterEachScan, (std::vector<std::string>{"O|", "O|프린트 1\r\n", "O|프린트 1\r\n", "ON|프린트 1\r\n",
                                                       "ON|프린트 1\r\n"}));
    // The print port receives the text as code page 949 bytes.
    EXPECT_EQ(print.written(), utf8ToCp949("프린트 1\r\n"));
    EXPECT_TRUE(plant.OutQueue.empty());
}

}  // namespace
}  // namespace kelmar
