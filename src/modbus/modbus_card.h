#pragma once
// The I/O card as remote I/O on the plant network: digital and analogue modules
// that speak Modbus TCP, placed by an I/O map. The plant code writes and reads the
// card's offsets as ever; the card keeps the image and exchanges it once per scan:
// the rows written since the last exchange go out first (one write request per
// run of adjacent addresses), then every input is read (one read request per run).
//
// A failed request (no connection, an answer later than the timeout, a Modbus
// exception) loses that scan's exchange: the connection is closed (a late answer must
// never be taken for the next one) and the next exchange connects again at once,
// writing the whole image before anything is read. Only when no exchange has gone
// through for the map's link_lost_ms, over as many scans as fit in that time, is the
// link lost: linkUp() goes false and new
// connections are tried after a growing pause. A scan whose exchange was lost but
// whose link is not writes the rows it changed (the feeds it closed) on a new
// connection at its end, so the plant stops feeding on a weight nobody has read.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/result.h"
#include "io/io_card.h"
#include "io/io_map.h"
#include "io/modbus_endpoint.h"
#include "platform/clock.h"

typedef struct _modbus modbus_t;

namespace kelmar {

/// Runs of adjacent addresses of one table: sorted (table, address, width) spans merged
/// where each begins where the one before ends, and cut at the protocol's limit per request. Shared by the
/// card's read and write plans; exposed for tests.
struct AddressSpan {
    ModbusTable table;
    int address;
    int count;
};
std::vector<AddressSpan> mergeSpans(std::vector<AddressSpan> spans, int maxBits, int maxRegisters);

/// Pauses between connection attempts while the link is down: from the first to the
/// last, doubling.
inline constexpr double kReconnectFirstS = 0.25;
inline constexpr double kReconnectLastS = 4.0;

class ModbusCard final : public IoCard {
public:
    /// The clock paces the reconnection attempts; it outlives the card.
    ModbusCard(ModbusEndpoint endpoint, IoMap map, const Clock& clock);
    ~ModbusCard() override;
    ModbusCard(const ModbusCard&) = delete;
    ModbusCard& operator=(const ModbusCard&) = delete;

    /// Start-up: the first connection. Failing it is a link down like any other.
    Status initialize() override;
    /// Keeps the byte for the next exchange; offsets the map does not place are dropped.
    Status writeByte(int offset, int value, int mode) override;
    /// The input as the scan's exchange read it; an error while the link is down.
    Result<int> readByte(int offset, int mode) override;
    Result<int> readAdc(int offset, int mode) override;
    Status beginScan() override;
    Status endScan() override;
    bool linkUp() const override { return up_; }

    /// Requests sent so far, and the requests of the last scan (both exchanges).
    long long requests() const { return requests_; }
    int requestsLastScan() const { return lastScanRequests_; }
    /// Connections made after a loss.
    int reconnections() const { return reconnections_; }
    /// Exchanges that failed while the link was still up (late answers and the like).
    long long missedExchanges() const { return missed_; }

private:
    bool connect();
    Status fail(const std::string& what);
    Status reconnect();
    Status writePending();
    Status readInputs();
    bool request(int result, const char* what, std::string& error);

    ModbusEndpoint endpoint_;
    IoMap map_;
    const Clock& clock_;
    modbus_t* ctx_ = nullptr;
    bool connected_ = false;  // a connection is open
    bool up_ = false;         // not lost: a good exchange within link_lost_ms
    bool everUp_ = false;
    bool lossLogged_ = false;
    bool inputsRead_ = false;
    double downSince_ = 0;
    double lastGoodAt_ = 0;  // the last exchange that went through, or the start
    int scansSinceGood_ = 0;  // scans whose exchange was tried since then
    double nextAttempt_ = 0;
    double backoff_ = kReconnectFirstS;

    // Written bytes by card offset, and which still have to go out.
    std::vector<int> written_;
    std::vector<bool> pending_;
    // Inputs by card offset as the last exchange read them.
    std::vector<int> inputs_;
    std::vector<AddressSpan> readBlocks_;
    std::vector<std::uint8_t> bitBuffer_;
    std::vector<std::uint16_t> registerBuffer_;

    long long requests_ = 0;
    int scanRequests_ = 0;
    int lastScanRequests_ = 0;
    int reconnections_ = 0;
    long long missed_ = 0;
};

/// The card of --io modbus://…: the address as the command line gives it and a checked
/// map. Empty when the address cannot be read. Handed to the program by its main.
std::unique_ptr<IoCard> makeModbusCard(const std::string& address, const IoMap& map, const Clock& clock);

}  // namespace kelmar
