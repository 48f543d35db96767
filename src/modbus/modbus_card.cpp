#include "modbus/modbus_card.h"

#include <modbus.h>

#include <algorithm>
#include <csignal>
#include <cerrno>

#include "core/format.h"
#include "platform/diag_log.h"

namespace kelmar {

namespace {

// Protocol limits per request.
constexpr int kMaxReadBits = 2000;
constexpr int kMaxReadRegisters = 125;
constexpr int kMaxWriteBits = 1968;
constexpr int kMaxWriteRegisters = 123;

constexpr int kOffsets = 144;  // card offsets 0..143

// Missed exchanges written to the maintainer's log; later ones are only counted.
constexpr long long kLoggedMisses = 20;

// The plant's scan, which calls the exchange once per period.
constexpr int kScanMs = 30;

bool bitTable(ModbusTable t) { return t == ModbusTable::Coils || t == ModbusTable::DiscreteInputs; }

}  // namespace

// --- Plans -------------------------------------------------------------------

std::vector<AddressSpan> mergeSpans(std::vector<AddressSpan> spans, int maxBits, int maxRegisters) {
    std::sort(spans.begin(), spans.end(), [](const AddressSpan& a, const AddressSpan& b) {
        return a.table != b.table ? a.table < b.table : a.address < b.address;
    });
    std::vector<AddressSpan> merged;
    for (const AddressSpan& s : spans) {
        const int limit = bitTable(s.table) ? maxBits : maxRegisters;
        if (!merged.empty()) {
            AddressSpan& last = merged.back();
            if (last.table == s.table && last.address + last.count == s.address && last.count + s.count <= limit) {
                last.count += s.count;
                continue;
            }
        }
        merged.push_back(s);
    }
    return merged;
}

// --- The card ----------------------------------------------------------------

ModbusCard::ModbusCard(ModbusEndpoint endpoint, IoMap map, const Clock& clock)
    : endpoint_(std::move(endpoint)),
      map_(std::move(map)),
      clock_(clock),
      written_(kOffsets, 0),
      pending_(kOffsets, true),
      inputs_(kOffsets, 0) {
    // A peer that closes the connection while a request is on its way fails that
    // request; it must not end the program with a broken-pipe signal.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<AddressSpan> reads;
    for (const MapItem& item : map_.items) {
        if (item.table == ModbusTable::DiscreteInputs || item.table == ModbusTable::InputRegisters) {
            reads.push_back({item.table, item.address, item.width()});
        }
    }
    readBlocks_ = mergeSpans(std::move(reads), kMaxReadBits, kMaxReadRegisters);
    bitBuffer_.resize(kMaxReadBits);
    registerBuffer_.resize(kMaxReadBits);
}

ModbusCard::~ModbusCard() {
    if (ctx_ != nullptr) {
        modbus_close(ctx_);
        modbus_free(ctx_);
    }
}

bool ModbusCard::connect() {
    if (ctx_ != nullptr) {
        modbus_close(ctx_);
        modbus_free(ctx_);
        ctx_ = nullptr;
    }
    const std::string port = std::to_string(endpoint_.port);
    ctx_ = modbus_new_tcp_pi(endpoint_.host.c_str(), port.c_str());
    if (ctx_ == nullptr) return false;
    const int ms = endpoint_.timeoutMs > 0 ? endpoint_.timeoutMs : map_.timeoutMs;
    // The whole answer must be in within the timeout: no separate wait between bytes.
    modbus_set_response_timeout(ctx_, static_cast<std::uint32_t>(ms / 1000), static_cast<std::uint32_t>(ms % 1000) * 1000);
    modbus_set_byte_timeout(ctx_, 0, 0);
    modbus_set_slave(ctx_, endpoint_.unit);
    if (modbus_connect(ctx_) == -1) return false;
    connected_ = true;
    return true;
}

Status ModbusCard::fail(const std::string& what) {
    if (ctx_ != nullptr) modbus_close(ctx_);
    connected_ = false;
    inputsRead_ = false;
    // Whatever the plant holds now, it gets the whole image again.
    std::fill(pending_.begin(), pending_.end(), true);
    const double now = clock_.monotonicSeconds();
    // Lost: no good exchange for link_lost_ms, and as many scans in a row tried and
    // failed as fit in that time. A controller that itself ran late (a machine that
    // stalled everything for a while) has not given the link its chances.
    const bool timeUp = now - lastGoodAt_ >= static_cast<double>(map_.linkLostMs) / 1000.0;
    const bool triedEnough = scansSinceGood_ >= std::max(1, map_.linkLostMs / kScanMs);
    if (up_ && !(timeUp && triedEnough)) {
        // One late answer on a busy machine is not a lost link: this scan goes without
        // its inputs and the next one connects again at once.
        ++missed_;
        if (missed_ <= kLoggedMisses) {
            diag().write("io", "exchange with " + endpoint_.text() + " missed: " + what +
                                   (missed_ == kLoggedMisses ? " (further misses are not logged)" : ""));
        }
        nextAttempt_ = now;
        return makeError(what);
    }
    // The maintainer hears of a loss once, and of the recovery once; not of every
    // attempt in between.
    if (!lossLogged_) {
        diag().write("io", "link to " + endpoint_.text() + " lost: " + what);
        lossLogged_ = true;
        downSince_ = now;
    }
    if (up_) backoff_ = kReconnectFirstS;
    up_ = false;
    nextAttempt_ = now + backoff_;
    backoff_ = std::min(backoff_ * 2, kReconnectLastS);
    return makeError(what);
}

Status ModbusCard::reconnect() {
    if (!connect()) return fail(std::string("cannot connect: ") + modbus_strerror(errno));
    // The outputs as the program holds them reach the plant before anything is read.
    std::fill(pending_.begin(), pending_.end(), true);
    return {};
}

bool ModbusCard::request(int result, const char* what, std::string& error) {
    ++requests_;
    ++scanRequests_;
    if (result != -1) return true;
    error = std::string(what) + ": " + modbus_strerror(errno);
    return false;
}

Status ModbusCard::initialize() {
    // The link starts up: it is lost like any other when no exchange goes through in time.
    nextAttempt_ = clock_.monotonicSeconds();
    lastGoodAt_ = nextAttempt_;
    up_ = true;
    return reconnect();
}

Status ModbusCard::writeByte(int offset, int value, int /*mode*/) {
    const auto item = writtenItem(offset);
    if (!item || map_.find(item->first, item->second) == nullptr) return {};
    const auto i = static_cast<std::size_t>(offset);
    if (written_[i] != (value & 0xFF)) pending_[i] = true;
    written_[i] = value & 0xFF;
    return {};
}

Result<int> ModbusCard::readByte(int offset, int /*mode*/) {
    if (!up_ || !inputsRead_) return makeError("no link to " + endpoint_.text());
    if (offset < 0 || offset >= kOffsets) return 0;
    return inputs_[static_cast<std::size_t>(offset)];
}

Result<int> ModbusCard::readAdc(int offset, int mode) { return readByte(offset, mode); }

Status ModbusCard::writePending() {
    std::vector<AddressSpan> spans;
    for (const MapItem& item : map_.items) {
        const int offset = writeOffset(item.kind, item.number);
        if (offset < 0 || !pending_[static_cast<std::size_t>(offset)]) continue;
        spans.push_back({item.table, item.address, item.width()});
    }
    if (spans.empty()) return {};
    // Every address of a span belongs to one written item; fill the span from them.
    std::string error;
    for (const AddressSpan& block : mergeSpans(std::move(spans), kMaxWriteBits, kMaxWriteRegisters)) {
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(block.count));
        std::vector<std::uint16_t> regs(static_cast<std::size_t>(block.count));
        for (const MapItem& item : map_.items) {
            if (item.table != block.table || item.address < block.address ||
                item.address >= block.address + block.count) {
                continue;
            }
            const int byte = written_[static_cast<std::size_t>(writeOffset(item.kind, item.number))];
            const auto at = static_cast<std::size_t>(item.address - block.address);
            if (block.table == ModbusTable::Coils) {
                for (int b = 0; b < 8; ++b) bits[at + static_cast<std::size_t>(b)] = (byte >> b) & 1;
            } else {
                regs[at] = static_cast<std::uint16_t>(byte);
            }
        }
        const bool ok = block.table == ModbusTable::Coils
                            ? request(modbus_write_bits(ctx_, block.address, block.count, bits.data()), "write coils", error)
                            : request(modbus_write_registers(ctx_, block.address, block.count, regs.data()),
                                      "write registers", error);
        if (!ok) return fail(error + " at " + std::to_string(block.address));
    }
    for (const MapItem& item : map_.items) {
        const int offset = writeOffset(item.kind, item.number);
        if (offset >= 0) pending_[static_cast<std::size_t>(offset)] = false;
    }
    return {};
}

Status ModbusCard::readInputs() {
    std::string error;
    for (const AddressSpan& block : readBlocks_) {
        const bool ok = block.table == ModbusTable::DiscreteInputs
                            ? request(modbus_read_input_bits(ctx_, block.address, block.count, bitBuffer_.data()),
                                      "read discrete inputs", error)
                            : request(modbus_read_input_registers(ctx_, block.address, block.count, registerBuffer_.data()),
                                      "read input registers", error);
        if (!ok) return fail(error + " at " + std::to_string(block.address));
        for (const MapItem& item : map_.items) {
            if (item.table != block.table || item.address < block.address || item.address >= block.address + block.count) {
                continue;
            }
            const auto at = static_cast<std::size_t>(item.address - block.address);
            int value = 0;
            if (item.kind == MapItemKind::Analog || item.kind == MapItemKind::Moisture) {
                value = countFromRaw(item, registerBuffer_[at]);
            } else if (block.table == ModbusTable::DiscreteInputs) {
                for (int b = 0; b < 8; ++b) value |= (bitBuffer_[at + static_cast<std::size_t>(b)] ? 1 : 0) << b;
            } else {
                value = registerBuffer_[at] & 0xFF;
            }
            inputs_[static_cast<std::size_t>(readOffset(item.kind, item.number))] = value;
        }
    }
    inputsRead_ = true;
    return {};
}

Status ModbusCard::beginScan() {
    lastScanRequests_ = scanRequests_;
    scanRequests_ = 0;
    inputsRead_ = false;
    ++scansSinceGood_;
    if (!connected_) {
        // A pause between attempts keeps a dead link from costing every scan a timeout.
        if (clock_.monotonicSeconds() < nextAttempt_) return makeError("link down");
        if (Status connected = reconnect(); !connected) return connected;
    }
    if (Status written = writePending(); !written) return written;
    if (Status read = readInputs(); !read) return read;
    lastGoodAt_ = clock_.monotonicSeconds();
    scansSinceGood_ = 0;
    if (lossLogged_) {
        lossLogged_ = false;
        if (everUp_) ++reconnections_;
        diag().write("io", "link to " + endpoint_.text() + " back after " +
                               formatNumber(lastGoodAt_ - downSince_, "0.0") + " s");
    }
    up_ = true;
    everUp_ = true;
    backoff_ = kReconnectFirstS;
    return {};
}

Status ModbusCard::endScan() {
    if (!up_) return makeError("link down");
    // After a missed exchange the rows this scan changed (the feeds it closed) go out
    // on a new connection now rather than a scan later.
    if (!connected_) {
        if (Status connected = reconnect(); !connected) return connected;
    }
    return writePending();
}

std::unique_ptr<IoCard> makeModbusCard(const std::string& address, const IoMap& map, const Clock& clock) {
    Result<ModbusEndpoint> endpoint = ModbusEndpoint::parse(address);
    if (!endpoint) return nullptr;
    return std::make_unique<ModbusCard>(*endpoint, map, clock);
}

}  // namespace kelmar
