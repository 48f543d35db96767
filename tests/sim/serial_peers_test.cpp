// The three serial links end to end over pseudo-terminals: the program's real
// ports and links on one side, the simulated shipping office, ammeter unit and
// printer on the other. Time is the virtual clock's; the only real waiting is
// for the kernel to move bytes across a pseudo-terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/test_clock.h"
#include "core/format.h"
#include "links/ammeter_link.h"
#include "links/port_output_sink.h"
#include "links/shipping_link.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/pty_pair.h"
#include "sim/ammeter_peer.h"
#include "sim/printer_peer.h"
#include "sim/shipping_office_peer.h"
#include "support/fake_serial_port.h"
#include "support/scratch_data_folder.h"
#include "sim/simulated_card.h"
#include "orders/order_merge.h"
#include "orders/order_merge_actions.h"
#include "orders/planning_fixture.h"
#include "records/print_line.h"
#include "records/print_plant.h"

namespace kelmar {
namespace {

class SerialLinksOverPtys : public ::testing::Test {
protected:
    void SetUp() override {
        for (int role = 1; role <= kRoleCount; ++role) {
            auto pair = PtyPair::create();
            ASSERT_TRUE(pair) << pair.error().message;
            pairs.push_back(std::make_unique<PtyPair>(std::move(*pair)));
            peerEnds.push_back(pairs.back()->takeMaster());
        }
        captureFile = std::filesystem::temp_directory_path() /
                      ("kelmar-printer-" + std::to_string(::getpid()) + ".txt");
        std::filesystem::remove(captureFile);
        office = std::make_unique<ShippingOfficePeer>(*peerEnds[1]);
        ammeterUnit = std::make_unique<AmmeterPeer>(*peerEnds[2], [this](int ch) { return card.ammeterRaw(ch); });
        printer = std::make_unique<PrinterPeer>(*peerEnds[0], captureFile);

        // Design 25: 1000 kg gravel, 800 kg sand, 300 kg cement, 160 kg water per m³, mixer of 3 m³.
        planning.addDesign(25, "3", {{1, 1000}, {6, 800}, {11, 300}, {16, 160}}, "0", "25-21-150");
        plant.ShippingLinkOn = true;
        // Port numbers 1..3 map to the three pseudo-terminals, as a site maps them to its devices.
        plant.settings.Texts[13] = "019600,n,8,1        029600,n,8,1        039600,n,8,1        ";
        ports.openPorts(parsePortAssignments(plant.settings.Texts[13]));
        for (int role = 1; role <= kRoleCount; ++role) ASSERT_FALSE(ports.lampLit(role)) << role;
    }
    void TearDown() override { std::filesystem::remove(captureFile); }

    std::string devicePath(int number) {
        return number >= 1 && number <= static_cast<int>(pairs.size()) ? pairs[number - 1]->slavePath() : "";
    }
    SerialPort& programPort(int role) { return ports.port(role); }
    PosixSerialPort& programPosix(int role) { return *programPorts[role - 1]; }

    // One scan's output dispatch, then the bytes are allowed to cross to the peer.
    void scanAndDeliver(PosixSerialPort& peerEnd, int bytes) {
        sendQueuedOutput(plant, output);
        ASSERT_GE(waitForBytes(peerEnd, bytes), bytes);
    }

    TestClock clock;
    SimulatedCard card{clock, SimPlantConfig::typical()};
    std::vector<std::unique_ptr<PtyPair>> pairs;
    std::vector<std::unique_ptr<PosixSerialPort>> peerEnds;
    std::vector<std::unique_ptr<PosixSerialPort>> programPorts = [] {
        std::vector<std::unique_ptr<PosixSerialPort>> v;
        for (int i = 0; i < kRoleCount; ++i) v.push_back(std::make_unique<PosixSerialPort>());
        return v;
    }();
    testing::PlanningFixture planning;
    Plant& plant = planning.plant;
    MimicView& mimic = planning.mimic;
    LinkStatusView status;
    MainScreenView mainScreen;
    std::vector<int> lampRowsWritten;
    PlanningMergeActions actions{plant, mimic, planning.clock, [this](int row) { lampRowsWritten.push_back(row); }};
    OrderMerge merge{plant, mainScreen, mimic, actions};
    Ports ports{*programPorts[0], *programPorts[1], *programPorts[2], status,
                [this](int n) { return devicePath(n); }};
    ShippingLink shipping{plant, ports, status, [this] { merge.mergeReceivedOrders(); }};
    AmmeterLink ammeter{plant, ports, status};
    PortOutputSink output{ports};
    std::filesystem::path captureFile;
    std::unique_ptr<ShippingOfficePeer> office;
    std::unique_ptr<AmmeterPeer> ammeterUnit;
    std::unique_ptr<PrinterPeer> printer;
};

TEST_F(SerialLinksOverPtys, OfficeListIsAnsweredPlannedAndTheEndOfOrderReported) {
    const std::array<OrderToSend, 3> list{{{25, 600, 1234, "서울 제2공장"}, {25, 300, 77, "부산 현장"}, {}}};

    // Start-up asks for the list; the office answers "R" with its list.
    ASSERT_TRUE(office->sendOrderList(list, true));
    ASSERT_GE(waitForBytes(programPosix(kShippingRole), 109), 109);
    programPosix(kShippingRole).readAll();  // the list sent before the plant was listening is stale
    shipping.requestOrderList();
    scanAndDeliver(*peerEnds[1], 1);
    office->pump();
    EXPECT_EQ(office->answers(), "R");
    ASSERT_GE(waitForBytes(programPosix(kShippingRole), 109), 109);

    for (int tick = 0; tick < 6; ++tick) shipping.receiveTick();
    EXPECT_EQ(plant.orders[1].SN, 25);
    EXPECT_FLOAT_EQ(plant.orders[1].M3, 6.0f);
    EXPECT_EQ(plant.orders[1].CarNo, 1234);
    EXPECT_EQ(plant.orders[1].Site, cp949Fit("서울 제2공장", 21));
    EXPECT_EQ(plant.orders[2].Site, cp949Fit("부산 현장", 21));
    // Planned for real: 6.00 m³ in two batches of 3.00, the set points on the planned records.
    EXPECT_EQ(plant.scales[1].BatchTotal, 2);
    EXPECT_FLOAT_EQ(plant.planned[1].M3, 3.0f);
    EXPECT_FLOAT_EQ(plant.planned[2].SetKg[11], 900.0f);
    EXPECT_EQ(plant.panel.Lamp[2][1], 1);
    EXPECT_EQ(plant.panel.Lamp[1][3], 0);
    EXPECT_EQ(mimic.orderGrid.at(1, 0), "0025");
    EXPECT_EQ(mainScreen.commands[Command::WeighingStart].foreColour, kRed);
    EXPECT_EQ(status.receiveLine[0], "107");

    scanAndDeliver(*peerEnds[1], 1);
    office->pump();
    EXPECT_EQ(office->answers(), "RO");

    plant.orders[1].Started = "1";
    if (shipping.orderFinished()) clearHeadOrder(plant, mimic);  // as the end of batch does
    scanAndDeliver(*peerEnds[1], 1);
    office->pump();
    EXPECT_EQ(office->answers(), "RON");
    EXPECT_TRUE(plant.orders[1].empty());
}

TEST_F(SerialLinksOverPtys, PrintLinesArriveByteExactInCodePage949) {
    const std::string lines[] = {
        "   1 12-12 08:00:00  1  25 25-21-150  1234 3.00\r\n",
        "생산일보  현장: 서울 제2공장  배합: 25-21-150\r\n",
        "합계      6.00 m³ (계량 완료)\r\n",
    };
    std::string expected;
    ports.prBpOut(lines[0]);  // written straight away
    expected += utf8ToCp949(lines[0]);
    for (int i = 1; i < 3; ++i) {
        plant.OutQueue.push_back({OutKind::PrintPiece, lines[i]});  // queued: one piece per scan
        expected += utf8ToCp949(lines[i]);
    }
    for (int scan = 0; scan < 2; ++scan) sendQueuedOutput(plant, output);
    ASSERT_GE(waitForBytes(*peerEnds[0], static_cast<int>(expected.size())), static_cast<int>(expected.size()));
    ASSERT_TRUE(printer->pump());
    EXPECT_EQ(printer->bytes(), expected);
    EXPECT_EQ(printer->text(), cp949ToUtf8(expected));

    std::ifstream in(captureFile, std::ios::binary);
    std::stringstream captured;
    captured << in.rdbuf();
    EXPECT_EQ(captured.str(), lines[0] + lines[1] + lines[2]);
}

// Weeks of printing: the printer keeps the last of the raw bytes from a line start, every
// Hangul line it keeps still decodes, and the capture file has every line.
TEST(PrinterPeerMemory, APrinterRunningForWeeksKeepsOnlyTheLastBytesAndTheCaptureFileHasAll) {
    test::ScratchDataFolder folder;
    testing::FakeSerialPort line;
    ASSERT_TRUE(line.open("/dev/ttyS0"));
    PrinterPeer printer(line, folder / "printer.txt");
    const std::string text = utf8ToCp949("   7 12-14 08:00:00  생산일보 서울 제2공장 3.00 m³\r\n");
    std::size_t sent = 0;
    int lines = 0;
    while (sent < 3 * PrinterPeer::kKeptBytes) {
        line.feed(text.substr(0, 17));  // pieces that end inside a line
        line.feed(text.substr(17));
        ASSERT_TRUE(printer.pump());
        sent += text.size();
        ++lines;
    }
    EXPECT_LE(printer.bytes().size(), 2 * PrinterPeer::kKeptBytes);
    EXPECT_GE(printer.bytes().size(), PrinterPeer::kKeptBytes - text.size());
    EXPECT_EQ(printer.bytes().size() % text.size(), 0U) << "kept from a line start";
    EXPECT_EQ(printer.text().substr(0, 3), "   ");
    std::ifstream in(folder / "printer.txt", std::ios::binary);
    std::stringstream captured;
    captured << in.rdbuf();
    EXPECT_EQ(captured.str().size(), static_cast<std::size_t>(lines) * cp949ToUtf8(text).size());
}

TEST_F(SerialLinksOverPtys, TheBatchPrintoutLeavesOnePiecePerScanAndArrivesByteExact) {
    Plant sheet = test::shippedPlant();
    sheet.settings.Options[11] = 1;  // the design name column, so the sheet carries Hangul
    titleSet(sheet);
    BatchRecord& batch = sheet.finished[1];
    batch.Na = "고강도25-24-150";
    batch.Tp = batch.Na;
    batch.M3 = 3.0f;
    batch.CN = 1234;
    batch.CCt = "12";
    for (const auto& [bin, kg] : {std::pair{1, 1500.0f}, {6, 1200.0f}, {11, 900.0f}, {16, 480.0f}, {21, 4.5f}}) {
        batch.SetKg[bin] = kg;
        batch.ActKg[bin] = kg + 2;
    }
    printBatch(sheet, PrintSelector::FinishedBatch, false);
    std::string expected;
    for (const OutItem& item : sheet.OutQueue) expected += utf8ToCp949(item.text);
    ASSERT_FALSE(sheet.OutQueue.empty());
    ASSERT_NE(expected.find(utf8ToCp949("고강도")), std::string::npos);

    const std::size_t pieces = sheet.OutQueue.size();
    for (std::size_t scan = 0; scan < pieces; ++scan) {
        sendQueuedOutput(sheet, output);
        EXPECT_EQ(sheet.OutQueue.size(), pieces - scan - 1) << "one piece per scan";
    }
    ASSERT_GE(waitForBytes(*peerEnds[0], static_cast<int>(expected.size())), static_cast<int>(expected.size()));
    ASSERT_TRUE(printer->pump());
    EXPECT_EQ(printer->bytes(), expected);
}

TEST_F(SerialLinksOverPtys, AmmeterIsPolledEvery200MsAndItsValuesReachAmmeterRaw) {
    // One second of the link timers on the virtual clock: receive every 50 ms, poll every 200 ms.
    for (int ms = 50; ms <= 1000; ms += 50) {
        clock.advanceMs(50);
        if (ms % 200 == 0) {
            ammeter.pollTick();
            ASSERT_GE(waitForBytes(*peerEnds[2], 1), 1);
            ammeterUnit->pump();
            ASSERT_GE(waitForBytes(programPosix(kAmmeterRole), 66), 66);
        }
        ammeter.receiveTick();
    }
    EXPECT_EQ(ammeterUnit->polls(), 5);
    for (int channel = 1; channel <= kAmmeterCount; ++channel) {
        EXPECT_EQ(plant.AmmeterRaw[channel], card.ammeterRaw(channel)) << channel;
    }
    EXPECT_GT(plant.AmmeterRaw[1], 0);
}

}  // namespace
}  // namespace kelmar
