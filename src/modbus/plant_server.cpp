/*
 * Serves a card's I/O image over Modbus TCP. A libmodbus mapping sized from the I/O map holds one
 * table per Modbus table. serve() is called in a loop: it runs the watchdog, waits on the
 * listening socket and the client sockets, accepts new controllers and passes each readable client
 * to handle(). handle() applies any link fault, refreshes the input tables from the card just
 * before a read of inputs, and replies. After each reply it hands the changed output bytes to the
 * card. The applied_ bytes by offset keep the card from being written with values it already
 * holds.
 */
#include "modbus/plant_server.h"

#include <modbus.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <thread>

#include "platform/diag_log.h"

namespace kelmar {

namespace {

constexpr int kBacklog = 4;
constexpr std::size_t kOffsets = 144;

// Size of a table: one past the highest address an item of the map takes in it.
int tableSize(const IoMap& map, ModbusTable table) {
    int size = 0;
    for (const MapItem& item : map.items) {
        if (item.table == table) size = std::max(size, item.address + item.width());
    }
    return size;
}

// Output and lamp rows go from the controller to the plant. Every other row is read from the card.
bool written(const MapItem& item) { return item.kind == MapItemKind::Output || item.kind == MapItemKind::Lamp; }

}  // namespace

std::optional<LinkFault> linkFaultNamed(const std::string& name) {
    if (name == "link-exceptions") return LinkFault::Exceptions;
    if (name == "link-drop") return LinkFault::Drop;
    if (name == "link-silent") return LinkFault::Silent;
    if (name == "link-slow") return LinkFault::Slow;
    return std::nullopt;
}

PlantServer::PlantServer(IoCard& card, IoMap map, const Clock& clock)
    : card_(card), map_(std::move(map)), clock_(clock), applied_(kOffsets, 0) {
    // A peer that closes the connection while a request is on its way fails that
    // request; it must not end the program with a broken-pipe signal.
    std::signal(SIGPIPE, SIG_IGN);
    // A failed allocation leaves mapping_ null, and listen() then refuses to start.
    mapping_ = modbus_mapping_new(tableSize(map_, ModbusTable::Coils), tableSize(map_, ModbusTable::DiscreteInputs),
                                  tableSize(map_, ModbusTable::HoldingRegisters),
                                  tableSize(map_, ModbusTable::InputRegisters));
}

PlantServer::~PlantServer() {
    close();
    if (mapping_ != nullptr) modbus_mapping_free(mapping_);
}

Status PlantServer::listen(const std::string& address, int port) {
    // Closing first lets listen() be called again on the same server without leaking the previous
    // socket or context.
    close();
    ctx_ = modbus_new_tcp(address.c_str(), port);
    if (ctx_ == nullptr || mapping_ == nullptr) return makeError(std::string("cannot set up the server: ") + modbus_strerror(errno));
    listenSocket_ = modbus_tcp_listen(ctx_, kBacklog);
    if (listenSocket_ == -1) {
        return makeError("cannot listen on " + address + ":" + std::to_string(port) + ": " + modbus_strerror(errno));
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    // When port 0 was asked for, this reads back the port the system picked, so that port() can
    // report it.
    if (::getsockname(listenSocket_, reinterpret_cast<sockaddr*>(&bound), &length) == 0) port_ = ntohs(bound.sin_port);
    // The watchdog counts silence from the moment listening starts, not from construction.
    lastRequestAt_ = clock_.monotonicSeconds();
    return {};
}

void PlantServer::close() {
    for (int socket : clients_) ::close(socket);
    clients_.clear();
    if (listenSocket_ != -1) ::close(listenSocket_);
    listenSocket_ = -1;
    // Only the context is freed here. The mapping stays, so listen() can be called again.
    if (ctx_ != nullptr) modbus_free(ctx_);
    ctx_ = nullptr;
}

void PlantServer::dropClient(std::size_t index) {
    ::close(clients_[index]);
    // Erasing shifts every later client down by one index. serve() walks the clients from the end
    // so that this never skips one.
    clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(index));
}

void PlantServer::serve(int waitMs) {
    if (ctx_ == nullptr) return;
    // The silence so far is judged before anything new is taken in.
    watchdog();
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(listenSocket_, &ready);
    int highest = listenSocket_;
    for (int socket : clients_) {
        FD_SET(socket, &ready);
        highest = std::max(highest, socket);
    }
    timeval wait{waitMs / 1000, (waitMs % 1000) * 1000};
    // Zero means the wait ran out with nothing ready, and -1 means select failed. In both cases
    // nothing is accepted or handled this pass.
    const int n = ::select(highest + 1, &ready, nullptr, nullptr, &wait);
    if (n > 0) {
        if (FD_ISSET(listenSocket_, &ready)) {
            int listening = listenSocket_;
            // libmodbus takes the listening socket by pointer, so a copy is passed to keep
            // listenSocket_ unchanged.
            const int socket = modbus_tcp_accept(ctx_, &listening);
            if (socket != -1) {
                clients_.push_back(socket);
                ++accepted_;
                lastRequestAt_ = clock_.monotonicSeconds();  // a new controller is not silent yet
            }
        }
        // The walk runs backwards because handle() may drop client i. Removing it then only moves
        // clients that were already visited.
        for (std::size_t i = clients_.size(); i-- > 0;) {
            if (FD_ISSET(clients_[i], &ready)) handle(static_cast<int>(i));
        }
    }
}

void PlantServer::handle(int index) {
    const auto i = static_cast<std::size_t>(index);
    std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    modbus_set_socket(ctx_, clients_[i]);
    const int length = modbus_receive(ctx_, query);
    if (length == -1) {
        dropClient(i);  // the controller went away
        return;
    }
    // A length of 0 gets no answer and does not reset the watchdog.
    if (length == 0) return;
    // Silence is measured from this point, even when a fault then drops the request or leaves it
    // unanswered. So link-silent never trips the watchdog while requests keep coming.
    lastRequestAt_ = clock_.monotonicSeconds();
    switch (fault_.load()) {
        case LinkFault::Drop: dropClient(i); return;
        case LinkFault::Silent: return;
        case LinkFault::Exceptions:
            modbus_reply_exception(ctx_, query, MODBUS_EXCEPTION_SLAVE_OR_SERVER_FAILURE);
            return;
        case LinkFault::Slow: std::this_thread::sleep_for(std::chrono::milliseconds(kSlowAnswerMs)); break;
        case LinkFault::None:
            // Only a request that manages to take one from the counter is delayed. Setting
            // answerLate(3) delays exactly the next three answers, even while another thread
            // stores a new count.
            if (int late = lateAnswers_.load(); late > 0 && lateAnswers_.compare_exchange_strong(late, late - 1)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kSlowAnswerMs));
            }
            break;
    }
    // Inputs are taken from the plant only when asked for, so that what the plant saw
    // first after a connection is what the controller sent first.
    const int header = modbus_get_header_length(ctx_);
    // In the protocol data, the function code comes first. Next are the big-endian first address
    // and the count. For single writes, those two bytes hold the value instead, so the count is
    // taken as 1.
    const int function = query[header];
    if (recording_) {
        const bool single = function == MODBUS_FC_WRITE_SINGLE_COIL || function == MODBUS_FC_WRITE_SINGLE_REGISTER;
        Request r{function, query[header + 1] << 8 | query[header + 2],
                  single ? 1 : query[header + 3] << 8 | query[header + 4], {}};
        if (function == MODBUS_FC_WRITE_MULTIPLE_COILS || function == MODBUS_FC_WRITE_MULTIPLE_REGISTERS) {
            // The byte count is clamped to what actually arrived after the six bytes before the
            // data. A short frame therefore never copies past its received length.
            const int bytes = std::min<int>(query[header + 5], length - header - 6);
            r.data.assign(query + header + 6, query + header + 6 + std::max(bytes, 0));
        }
        requests_.push_back(std::move(r));
    }
    // Inputs are read from the card only for these two functions. This way a connection's first
    // write reaches the card before the plant's inputs are sampled for the controller.
    if (function == MODBUS_FC_READ_DISCRETE_INPUTS || function == MODBUS_FC_READ_INPUT_REGISTERS) refreshInputs();
    if (modbus_reply(ctx_, query, length, mapping_) == -1) {
        dropClient(i);
        return;
    }
    ++answered_;
    // From the first answered request on, the watchdog has outputs to guard.
    outputsLive_ = true;
    // Outputs are applied after every answered request, reads included. Only bytes that differ
    // from applied_ reach the card.
    applyOutputs();
}

void PlantServer::refreshInputs() {
    for (const MapItem& item : map_.items) {
        if (written(item)) continue;
        const int offset = readOffset(item.kind, item.number);
        if (item.kind == MapItemKind::Analog || item.kind == MapItemKind::Moisture) {
            // Only the low 12 bits of the card's count are kept. A read error counts as 0.
            const int count = card_.readAdc(offset, kModeNormal).valueOr(0) & 0x0FFF;
            mapping_->tab_input_registers[item.address] = static_cast<std::uint16_t>(rawFromCount(item, count));
            continue;
        }
        const int byte = card_.readByte(offset, kModeNormal).valueOr(0) & 0xFF;
        if (item.table == ModbusTable::DiscreteInputs) {
            // Each byte row takes eight consecutive discrete inputs, with bit 0 at the item's
            // address.
            for (int b = 0; b < 8; ++b) mapping_->tab_input_bits[item.address + b] = static_cast<std::uint8_t>((byte >> b) & 1);
        } else {
            mapping_->tab_input_registers[item.address] = static_cast<std::uint16_t>(byte);
        }
    }
}

void PlantServer::applyOutputs() {
    for (const MapItem& item : map_.items) {
        if (!written(item)) continue;
        int byte = 0;
        if (item.table == ModbusTable::Coils) {
            // This is the reverse of refreshInputs. For example, coils 1 and 1 at address+0 and
            // address+2 with the rest 0 give byte 5.
            for (int b = 0; b < 8; ++b) byte |= (mapping_->tab_bits[item.address + b] ? 1 : 0) << b;
        } else {
            byte = mapping_->tab_registers[item.address] & 0xFF;
        }
        const int offset = writeOffset(item.kind, item.number);
        if (applied_[static_cast<std::size_t>(offset)] == byte) continue;
        applied_[static_cast<std::size_t>(offset)] = byte;
        (void)card_.writeByte(offset, byte, kModeNormal);
    }
}

void PlantServer::watchdog() {
    // The check runs only while outputsLive_ is set, so it fires once after silence. It fires
    // again only after a later request has been answered.
    if (watchdogS_ <= 0 || !outputsLive_) return;
    if (clock_.monotonicSeconds() - lastRequestAt_ < watchdogS_) return;
    // The module's fail-safe state: every output off, and the controller must write its
    // image again on a new connection before it gets anything.
    diag().write("plant server", "no request for " + std::to_string(watchdogS_) + " s: outputs off");
    for (const MapItem& item : map_.items) {
        if (!written(item)) continue;
        if (item.table == ModbusTable::Coils) {
            std::fill_n(mapping_->tab_bits + item.address, 8, 0);
        } else {
            mapping_->tab_registers[item.address] = 0;
        }
    }
    // The zeros reach the card through the usual comparison with applied_, so only outputs that
    // were on are written.
    applyOutputs();
    while (!clients_.empty()) dropClient(clients_.size() - 1);
    outputsLive_ = false;
}

}  // namespace kelmar
