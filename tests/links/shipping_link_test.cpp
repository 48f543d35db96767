#include "links/shipping_link.h"

#include <gtest/gtest.h>

#include "platform/frame_buffer.h"
#include "links/port_output_sink.h"
#include "platform/cp949.h"
#include "support/fake_serial_port.h"

namespace kelmar {
namespace {

using testing::FakeSerialPort;

struct RecordingActions : OrderMergeActions {
    std::vector<std::string> calls;
    bool planned = true;  // what planning answers
    bool planHeadOrder() override {
        calls.push_back("plan");
        return planned;
    }
    void writeLampRow(int row) override { calls.push_back("lamp" + std::to_string(row)); }
    void showOrderRows(int first, int last) override {
        calls.push_back("rows" + std::to_string(first) + std::to_string(last));
    }
    void clearBatchSummary() override { calls.push_back("summary"); }
    void showNoTargets() override { calls.push_back("noTargets"); }
};

std::string frame(std::string_view payload) { return std::string(1, kStx) + std::string(payload) + kEtx; }

std::string list(std::string_view o1, std::string_view o2 = "00000000000", std::string_view o3 = "00000000000") {
    return std::string(o1) + "ABCDEFGHIJK" + std::string(o2) + std::string(o3);
}

class ShippingLinkTest : public ::testing::Test {
protected:
    ShippingLinkTest() {
        plant.designTable.push_back({"25", "1", " 25-21-150 ", "30", "0", "3", ""});
        plant.designTable.push_back({"31", "1", "31-24-120", "30", "0", "3", ""});
        plant.ShippingLinkOn = true;
        assignments[kPrintRole] = {1, "9600,n,8,1"};
        assignments[kShippingRole] = {2, "9600,n,8,1"};
        ports.openPorts(assignments);
    }

    // Runs receive ticks until the link has read what is waiting (the sixth tick with bytes).
    void receive(int ticks = 6) {
        for (int i = 0; i < ticks; ++i) link.receiveTick();
    }

    Plant plant;
    FakeSerialPort print, shipping, ammeter;
    LinkStatusView status;
    MainScreenView main;
    MimicView mimic;
    RecordingActions actions;
    PortAssignments assignments;
    Ports ports{print, shipping, ammeter, status, [](int n) { return defaultDevicePath(n); }};
    ShippingLink link{plant, ports, status, main, mimic, actions};
};

TEST_F(ShippingLinkTest, ReadsOnTheSixthTickWithBytesWaitingAndPlansTheHead) {
    shipping.feed(frame(list("00256001234")));
    receive(5);
    EXPECT_EQ(link.rxTicks(), 5);
    EXPECT_TRUE(plant.orders[1].empty());
    link.receiveTick();
    EXPECT_EQ(link.rxTicks(), 0);

    const OrderEntry& head = plant.orders[1];
    EXPECT_EQ(head.SN, 25);
    EXPECT_FLOAT_EQ(head.M3, 6.0f);
    EXPECT_EQ(head.CarNo, 1234);
    EXPECT_EQ(head.Na, "25-21-150");
    EXPECT_EQ(head.Site, " ");
    EXPECT_TRUE(plant.orders[2].empty());
    EXPECT_EQ(plant.orders[2].Na, std::string(11, ' '));
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"rows13", "lamp1", "summary", "plan", "lamp2"}));
    EXPECT_EQ(plant.panel.Lamp[1][3], 1);
    EXPECT_EQ(plant.panel.Lamp[2][1], 1);
    EXPECT_EQ(main.commands[Command::WeighingStart].foreColour, kRed);
    EXPECT_EQ(mimic.gsLine.text, "G.S 계량가능");
    EXPECT_EQ(mimic.cwaLine.text, "C.W.A 계량가능");
    EXPECT_EQ(status.receiveLine, (std::array<std::string, 4>{" 44", kOrderReceivedText, "", list("00256001234")}));
    ASSERT_EQ(plant.OutQueue.size(), 1u);
    EXPECT_EQ(plant.OutQueue[0].kind, OutKind::ShippingFrame);
    EXPECT_EQ(plant.OutQueue[0].text, "O");
}

TEST_F(ShippingLinkTest, RxTicksCountOnlyTicksWithBytesAndSurviveAnEmptyLine) {
    link.receiveTick();
    link.receiveTick();
    EXPECT_EQ(link.rxTicks(), 0);
    shipping.feed("\x02" "00");
    receive(3);
    EXPECT_EQ(link.rxTicks(), 3);
}

TEST_F(ShippingLinkTest, WithAStartedHeadOnlyRowsTwoAndThreeChange) {
    plant.orders[1] = {25, "25-21-150", 6.0f, 1234, " ", "1"};
    const OrderEntry before = plant.orders[1];
    shipping.feed(frame(list("00312501111", "00253002222", "00991003333")));
    receive();
    EXPECT_EQ(plant.orders[1].SN, before.SN);
    EXPECT_EQ(plant.orders[1].CarNo, before.CarNo);
    EXPECT_EQ(plant.orders[1].Started, "1");
    EXPECT_EQ(plant.orders[2].SN, 25);
    EXPECT_EQ(plant.orders[2].CarNo, 2222);
    EXPECT_EQ(plant.orders[3].SN, 99);
    EXPECT_EQ(plant.orders[3].Na, std::string(11, ' '));
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"rows23"}));
    EXPECT_TRUE(plant.AlarmQueue.empty());
    EXPECT_EQ(plant.OutQueue.back().text, "O");
}

TEST_F(ShippingLinkTest, AnUnknownDesignRaisesAlarm21OnceAndInFront) {
    plant.AlarmQueue = "0100010";
    plant.panel.Lamp[2][1] = 1;  // an earlier head order was ready
    for (int i = 0; i < 2; ++i) {
        shipping.feed(frame(list("00776001234")));
        receive();
    }
    EXPECT_EQ(plant.AlarmQueue, "2100001" "0100010");
    EXPECT_EQ(plant.orders[1].SN, 77);
    EXPECT_EQ(plant.panel.Lamp[2][1], 0);
    EXPECT_EQ(main.commands[Command::WeighingStart].foreColour, kGrey);
    EXPECT_EQ(std::count(actions.calls.begin(), actions.calls.end(), "plan"), 0);
    EXPECT_EQ(plant.OutQueue.size(), 2u);
}

TEST_F(ShippingLinkTest, AHeadThatCannotBePlannedIsNeverMarkedReady) {
    // A volume of 0 and an order planning refuses both leave the start command blocked.
    plant.panel.Lamp[2][1] = 1;
    shipping.feed(frame(list("00250001234")));
    receive();
    EXPECT_EQ(plant.orders[1].SN, 25);
    EXPECT_EQ(std::count(actions.calls.begin(), actions.calls.end(), "plan"), 0);
    EXPECT_EQ(plant.panel.Lamp[2][1], 0);

    actions.planned = false;
    plant.panel.Lamp[2][1] = 1;
    shipping.feed(frame(list("00259991234")));
    receive();
    EXPECT_EQ(std::count(actions.calls.begin(), actions.calls.end(), "plan"), 1);
    EXPECT_EQ(plant.panel.Lamp[2][1], 0);
    EXPECT_EQ(main.commands[Command::WeighingStart].foreColour, kGrey);
    EXPECT_NE(mimic.gsLine.text, "G.S 계량가능");
}

TEST_F(ShippingLinkTest, AnEmptyListLeavesThePlantWaiting) {
    plant.panel.Lamp[2][1] = 1;
    shipping.feed(frame(list("00000000000")));
    receive();
    EXPECT_EQ(plant.panel.Lamp[2][1], 0);
    EXPECT_EQ(main.commands[Command::WeighingStart].foreColour, kGrey);
    EXPECT_EQ(mimic.gsLine.text, "G.S 계량대기");
    EXPECT_EQ(mimic.cwaLine.text, "C.W.A 계량대기");
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"rows13", "summary", "noTargets", "lamp2"}));
}

TEST_F(ShippingLinkTest, WithTheLinkOffAListIsAcknowledgedAndIgnored) {
    plant.ShippingLinkOn = false;
    plant.orders[1] = {31, "31-24-120", 2.0f, 5, " ", ""};
    shipping.feed(frame(list("00256001234")));
    receive();
    EXPECT_EQ(plant.orders[1].SN, 31);
    EXPECT_FLOAT_EQ(plant.orders[1].M3, 2.0f);
    EXPECT_TRUE(plant.orders[2].empty());
    EXPECT_TRUE(actions.calls.empty());
    ASSERT_EQ(plant.OutQueue.size(), 1u);
    EXPECT_EQ(plant.OutQueue[0].text, "O");
}

TEST_F(ShippingLinkTest, FramesOfOtherLengthsAreShownButNotAnswered) {
    const std::string payload = list("00256001234") + "0";  // 45 bytes
    shipping.feed(frame(payload));
    receive();
    EXPECT_EQ(status.receiveLine[0], " 45");
    EXPECT_EQ(status.receiveLine[1], kNoProtocolText);
    EXPECT_TRUE(plant.OutQueue.empty());
    EXPECT_TRUE(plant.orders[1].empty());
}

TEST_F(ShippingLinkTest, AFrameSplitOverTwoReadsArrivesWhole) {
    const std::string whole = frame(list("00256001234"));
    shipping.feed(whole.substr(0, 20));
    receive();
    EXPECT_TRUE(plant.orders[1].empty());
    EXPECT_EQ(link.rxBuffer(), whole.substr(0, 20));
    shipping.feed(whole.substr(20));
    receive();
    EXPECT_EQ(plant.orders[1].SN, 25);
    EXPECT_TRUE(link.rxBuffer().empty());
}

TEST_F(ShippingLinkTest, TwoFramesInOneReadAreTakenOnePerTick) {
    shipping.feed(frame(list("00256001234")) + frame(list("00311002222")));
    receive();
    EXPECT_EQ(plant.orders[1].SN, 25);
    link.receiveTick();  // nothing waiting on the line: the second frame comes from the buffer
    EXPECT_EQ(plant.orders[1].SN, 31);
    EXPECT_EQ(plant.OutQueue.size(), 2u);
}

TEST_F(ShippingLinkTest, StrayBytesAroundFramesAreDropped) {
    shipping.feed("noise\x03more" + frame(list("00256001234")) + "tail");
    receive();
    // The stray ETX takes this tick's turn; the frame follows on the next one.
    EXPECT_TRUE(plant.orders[1].empty());
    link.receiveTick();
    EXPECT_EQ(plant.orders[1].SN, 25);
    EXPECT_EQ(link.rxBuffer(), "tail");
}

TEST_F(ShippingLinkTest, MoreThan2048CharactersWithoutAFrameEmptyTheBuffer) {
    shipping.feed(std::string(2048, 'x'));
    receive();
    EXPECT_EQ(link.rxBuffer().size(), 2048u);
    shipping.feed("x");
    receive();
    EXPECT_TRUE(link.rxBuffer().empty());
    // The limit counts characters: 1100 Hangul characters in 2200 bytes stay.
    std::string hangul;
    for (int i = 0; i < 1100; ++i) hangul += "가";
    shipping.feed(utf8ToCp949(hangul));
    receive();
    EXPECT_EQ(link.rxBuffer().size(), 2200u);
}

TEST_F(ShippingLinkTest, GarbageAndInvalidCodePageBytesPlanNothing) {
    const std::string garbage[] = {
        list("XXXX600ZZZZ"),                                  // design number is not a number
        list("\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7\x81\x82"),  // invalid code page 949 bytes
        list("-025600+234"),
    };
    for (const std::string& payload : garbage) {
        ASSERT_EQ(payload.size(), 44u);
        shipping.feed(frame(payload));
        receive();
        EXPECT_TRUE(plant.orders[1].empty());
        EXPECT_EQ(std::count(actions.calls.begin(), actions.calls.end(), "plan"), 0);
    }
    EXPECT_EQ(plant.OutQueue.size(), 3u);  // each one is still acknowledged
    EXPECT_TRUE(plant.AlarmQueue.empty());
}

TEST_F(ShippingLinkTest, NothingIsReadWhileTheLampIsLit) {
    FakeSerialPort otherShipping;
    otherShipping.existingDevices.clear();
    Ports closed{print, otherShipping, ammeter, status, [](int n) { return defaultDevicePath(n); }};
    closed.openPorts(assignments);
    ASSERT_TRUE(closed.lampLit(kShippingRole));
    ShippingLink closedLink{plant, closed, status, main, mimic, actions};
    otherShipping.feed(frame(list("00256001234")));
    for (int i = 0; i < 10; ++i) closedLink.receiveTick();
    EXPECT_EQ(otherShipping.readCount, 0);
    EXPECT_TRUE(plant.orders[1].empty());
    // Answers queued for it are taken off the queue and lost.
    closedLink.switchLink();
    closedLink.switchLink();
    ASSERT_EQ(plant.OutQueue.size(), 2u);
    PortOutputSink closedOutput{closed};
    sendQueuedOutput(plant, closedOutput);
    sendQueuedOutput(plant, closedOutput);
    EXPECT_TRUE(plant.OutQueue.empty());
    EXPECT_TRUE(otherShipping.written().empty());
}

TEST_F(ShippingLinkTest, LinkSwitchTellsTheOfficeAndEndsContinuousWork) {
    plant.ShippingLinkOn = false;
    plant.panel.Lamp[2][4] = 1;
    link.switchLink();
    EXPECT_TRUE(plant.ShippingLinkOn);
    EXPECT_EQ(status.onOff, "On");
    EXPECT_EQ(plant.panel.Lamp[2][4], 0);
    EXPECT_EQ(main.commands[Command::ContinuousWork].foreColour, kGrey);
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"lamp2"}));
    link.switchLink();
    EXPECT_FALSE(plant.ShippingLinkOn);
    EXPECT_EQ(status.onOff, "Off");
    ASSERT_EQ(plant.OutQueue.size(), 2u);
    EXPECT_EQ(plant.OutQueue[0].text, "R");
    EXPECT_EQ(plant.OutQueue[1].text, "F");
}

TEST_F(ShippingLinkTest, OrderFinishedTellsNAndClearsTheHeadOnlyWithTheLinkOn) {
    plant.orders[1] = {25, "25-21-150", 6.0f, 1234, " ", "1"};
    plant.ShippingLinkOn = false;
    link.orderFinished();
    EXPECT_TRUE(plant.OutQueue.empty());
    EXPECT_EQ(plant.orders[1].SN, 25);
    plant.ShippingLinkOn = true;
    link.orderFinished();
    ASSERT_EQ(plant.OutQueue.size(), 1u);
    EXPECT_EQ(plant.OutQueue[0].text, "N");
    EXPECT_TRUE(plant.orders[1].empty());
    EXPECT_TRUE(plant.orders[1].Started.empty());
}

TEST_F(ShippingLinkTest, OneQueuedOutputLeavesPerScan) {
    plant.OutQueue = {{OutKind::ShippingFrame, "O"},
                      {OutKind::PrintPiece, "프린트 1\r\n"},
                      {static_cast<OutKind>(7), "lost"},
                      {OutKind::ShippingFrame, "N"}};
    std::vector<std::string> afterEachScan;
    PortOutputSink output{ports};
    for (int scan = 0; scan < 5; ++scan) {
        sendQueuedOutput(plant, output);
        afterEachScan.push_back(shipping.written() + "|" + cp949ToUtf8(print.written()));
    }
    EXPECT_EQ(afterEachScan, (std::vector<std::string>{"O|", "O|프린트 1\r\n", "O|프린트 1\r\n", "ON|프린트 1\r\n",
                                                       "ON|프린트 1\r\n"}));
    EXPECT_EQ(print.written(), utf8ToCp949("프린트 1\r\n"));
    EXPECT_TRUE(plant.OutQueue.empty());
}

}  // namespace
}  // namespace kelmar
