#pragma once
// A plant behind Modbus TCP: serves a card (the simulated plant) with the same I/O
// map the controller uses, so the controller can be run against a separate plant
// process exactly as against remote I/O. Inputs, keys and analogue channels are
// read from the card whenever a request asks for them; coils and holding registers
// that carry an output or lamp row are written to the card when a request changes
// them.
//
// Like a remote I/O module, the server switches every output it carries off and
// closes its connections when no request has come for a while (the module's
// communication watchdog), so a controller that dies mid-feeding does not leave a
// gate open, and one that comes back writes its whole image again.
//
// Link faults make the server misbehave on purpose, to show the controller's
// handling of a bad link: answer every request with an exception, close each
// connection on its next request, never answer, or answer late.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "io/io_card.h"
#include "io/io_map.h"
#include "platform/clock.h"

typedef struct _modbus modbus_t;
typedef struct _modbus_mapping_t modbus_mapping_t;

namespace kelmar {

enum class LinkFault { None, Exceptions, Drop, Silent, Slow };

/// How late a server with the Slow fault answers: longer than a scan.
inline constexpr int kSlowAnswerMs = 45;
/// Plant seconds without a request after which the server's outputs fail safe.
inline constexpr double kDefaultWatchdogS = 1.0;

class PlantServer {
public:
    /// The card and the clock outlive the server; the clock times the watchdog.
    PlantServer(IoCard& card, IoMap map, const Clock& clock);
    ~PlantServer();
    PlantServer(const PlantServer&) = delete;
    PlantServer& operator=(const PlantServer&) = delete;

    /// Listens on `address` (an IPv4 address) and `port`; port 0 takes a free one.
    Status listen(const std::string& address, int port);
    /// The port listened on.
    int port() const { return port_; }

    /// Accepts and answers what has arrived, waiting at most `waitMs` for something to
    /// arrive. Called by the plant process's loop and by the tests' server threads.
    void serve(int waitMs);
    /// Closes every connection and the listening socket.
    void close();

    /// May be called from another thread than the one serving.
    void setLinkFault(LinkFault fault) { fault_.store(fault); }
    /// The next `requests` requests are answered as late as with the Slow fault, then
    /// the server answers on time again: a busy machine's odd late answer.
    void answerLate(int requests) { lateAnswers_.store(requests); }
    /// Seconds without a request before the watchdog drops the feed outputs; 0 never.
    void setWatchdogS(double seconds) { watchdogS_ = seconds; }

    /// Requests answered, connections accepted; for the process's summary and tests.
    long long answered() const { return answered_; }
    int accepted() const { return accepted_; }
    /// A request as it came: function code, first address and count.
    struct Request {
        int function;
        int address;
        int count;
        std::vector<std::uint8_t> data;  // the values of a write-multiple, as sent
    };
    /// Keeps the requests answered from now on (clearing those kept before); for the
    /// tests of what a reconnecting controller does first. Not for another thread.
    void recordRequests(bool on) { recording_ = on; requests_.clear(); }
    const std::vector<Request>& requests() const { return requests_; }

private:
    void handle(int socket);
    void refreshInputs();
    void applyOutputs();
    void watchdog();
    void dropClient(std::size_t index);

    IoCard& card_;
    IoMap map_;
    const Clock& clock_;
    modbus_t* ctx_ = nullptr;
    modbus_mapping_t* mapping_ = nullptr;
    int listenSocket_ = -1;
    int port_ = 0;
    std::vector<int> clients_;
    std::vector<int> applied_;  // bytes last handed to the card, by offset
    std::atomic<LinkFault> fault_{LinkFault::None};
    std::atomic<int> lateAnswers_{0};
    double watchdogS_ = kDefaultWatchdogS;
    double lastRequestAt_ = 0;
    bool outputsLive_ = false;
    std::atomic<long long> answered_{0};
    std::atomic<int> accepted_{0};
    bool recording_ = false;
    std::vector<Request> requests_;
};

/// A fault of the plant server by name ("link-exceptions", "link-drop", "link-silent",
/// "link-slow"); empty for any other name.
std::optional<LinkFault> linkFaultNamed(const std::string& name);

}  // namespace kelmar
