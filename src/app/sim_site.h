#pragma once
// The simulated site around the program: the simulated plant behind the I/O card,
// and for every serial role whose port is not mapped to a real device a
// pseudo-terminal with the simulated peer on its far end (the shipping office, the
// ammeter unit, the line printer). The program opens the pseudo-terminals like any
// serial device, so its ports and links are the real ones.
#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/one_based.h"
#include "links/ports.h"
#include "platform/shipping_frame.h"
#include "platform/clock.h"
#include "platform/pty_pair.h"
#include "platform/serial_port.h"
#include "sim/ammeter_peer.h"
#include "sim/printer_peer.h"
#include "sim/shipping_office_peer.h"
#include "sim/simulated_card.h"

namespace kelmar {

class Ports;

/// The device of a port number as a site maps it: the command line's --port first, then
/// the per-user setting "QuPanel"/"Ports"/"Com<n>"; empty when neither names one.
using PortMapping = std::function<std::string(int portNumber)>;

class SimulatedSite {
public:
    /// `mapped` tells which port numbers a site has put on a real device; `captureDir`
    /// receives the printer's text ("printer.txt"). The clock outlives the site.
    SimulatedSite(const Clock& clock, PortMapping mapped, std::filesystem::path captureDir);
    ~SimulatedSite();
    SimulatedSite(const SimulatedSite&) = delete;
    SimulatedSite& operator=(const SimulatedSite&) = delete;

    /// The card factory of the application: the simulated plant built to match the
    /// loaded, composed plant. Called once by the start-up.
    IoCard* makeCard(const Plant& plant);

    /// Makes the load cell of `scale` disagree with the calibration the plant loads: it
    /// gives `countsFactor` times the counts per kg and rests at `zeroCount` when empty.
    /// Called before the card is made (or on the card at once), by --miscalibrate and tests.
    void miscalibrate(int scale, double countsFactor, double zeroCount);

    /// The device path of the application's ports: a mapped device as it stands; for any
    /// other number a pseudo-terminal whose far end speaks as the peer of the role that
    /// uses the number (looked up in `ports`, set by watchPorts). Called whenever a port opens.
    std::string devicePath(int portNumber);
    /// Tells the site which role uses which number; called once the application exists.
    void watchPorts(const Ports& ports) { ports_ = &ports; }
    /// Grows with every byte a peer handed to its line and every line that came or went;
    /// given to the program's ports as their far end (`Ports::setFarEnd`).
    std::uint64_t peerActivity() const;

    /// The peers take what the program sent and answer: after every link tick.
    void pump();

    /// The scripted demonstration: the office holds these orders, sends the first three
    /// at once and, after each "N", the list without the finished order; when the last is
    /// done the script starts again with the next trucks (truck numbers 10 higher).
    void startDemo(std::deque<OrderToSend> orders);
    /// The orders of the demonstration.
    static std::deque<OrderToSend> demoOrders();
    /// The office sends no order it has not sent yet and starts no new round: the orders
    /// of its last list are delivered and then the plant runs out of work (the end of a
    /// long run, so that every planned batch is stored before it stops).
    void finishDemo();

    /// Faults of the line and the peers, for the soak: the far end of the line of `role`
    /// goes away (its pseudo-terminal closes; the program sees the line hang up and cannot
    /// open it again) until restoreLine, after which the next opening finds a new line
    /// with a fresh peer. The shipping office then sends the list it holds once more.
    void cutLine(int role);
    void restoreLine(int role);
    /// The printer stops taking bytes (off line, out of paper); they wait in the line.
    void setPrinterOffline(bool offline) { printerOffline_ = offline; }

    SimulatedCard* card() { return card_.get(); }
    ShippingOfficePeer* office() { return office_.get(); }
    PrinterPeer* printer() { return printer_.get(); }
    std::filesystem::path printerCapture() const { return captureDir_ / "printer.txt"; }

private:
    struct Line {
        std::unique_ptr<PtyPair> pair;
        std::unique_ptr<PosixSerialPort> peerEnd;
    };

    int roleOf(int portNumber) const;
    /// The roles whose peer has bytes to read or to send (one poll over every line).
    OneBased<bool, kRoleCount> linesToServe();
    void attachPeer(int role, PosixSerialPort& peerEnd);
    void sendDemoList();

    // The last look at the peers' ends found every one without input, and the program's
    // ports had counted this many line events then: until either changes there is nothing
    // for a peer to read.
    bool linesQuiet_ = false;
    std::uint64_t lineChanges_ = 0;  // lines made or cut, for peerActivity
    std::uint64_t retiredBytes_ = 0;  // written by the peers of lines since cut
    std::uint64_t lineEventsSeen_ = 0;

    const Clock& clock_;
    PortMapping mapped_;
    std::filesystem::path captureDir_;
    const Ports* ports_ = nullptr;
    std::unique_ptr<SimulatedCard> card_;
    struct Mismatch {
        int scale;
        double countsFactor;
        double zeroCount;
    };
    std::vector<Mismatch> mismatches_;
    std::map<int, Line> lines_;  // by port number
    std::unique_ptr<ShippingOfficePeer> office_;
    std::unique_ptr<AmmeterPeer> ammeter_;
    std::unique_ptr<PrinterPeer> printer_;
    bool printerFailing_ = false;  // its capture file refused the last text
    bool printerOffline_ = false;
    std::map<int, bool> cut_;  // port numbers whose line is cut

    bool demo_ = false;
    bool demoSent_ = false;
    std::deque<OrderToSend> demoScript_;
    std::deque<OrderToSend> demoOrders_;
    int demoRound_ = 0;
    bool demoFinishing_ = false;
    std::size_t answersSeen_ = 0;
};

}  // namespace kelmar
