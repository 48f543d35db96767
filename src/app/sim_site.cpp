#include "app/sim_site.h"

#include <poll.h>

#include <array>
#include <system_error>

#include "links/ports.h"
#include "platform/diag_log.h"
#include "sim/sim_config.h"

namespace kelmar {

namespace {

// Seed of the simulated plant's gates and noise: the same plant on every run.
constexpr std::uint32_t kPlantSeed = 7;

}  // namespace

SimulatedSite::SimulatedSite(const Clock& clock, PortMapping mapped, std::filesystem::path captureDir)
    : clock_(clock), mapped_(std::move(mapped)), captureDir_(std::move(captureDir)) {}

SimulatedSite::~SimulatedSite() = default;

IoCard* SimulatedSite::makeCard(const Plant& plant) {
    SimPlantConfig config = SimPlantConfig::fromPlant(plant, kPlantSeed);
    for (const Mismatch& m : mismatches_) {
        SimScaleConfig& scale = config.scales[m.scale];
        scale.spanKgPerCount /= m.countsFactor;
        scale.zeroCount = m.zeroCount;
    }
    card_ = std::make_unique<SimulatedCard>(clock_, std::move(config));
    return card_.get();
}

void SimulatedSite::miscalibrate(int scale, double countsFactor, double zeroCount) {
    if (scale < 1 || scale > kScaleRows || !(countsFactor > 0)) return;
    if (card_) {
        const SimScaleConfig& now = card_->plant().config().scales[scale];
        card_->plant().setTrueCalibration(scale, now.spanKgPerCount / countsFactor, zeroCount);
        return;
    }
    mismatches_.push_back(Mismatch{scale, countsFactor, zeroCount});
}

int SimulatedSite::roleOf(int portNumber) const {
    if (ports_ == nullptr) return 0;
    for (int role = 1; role <= kRoleCount; ++role) {
        if (ports_->portNumber(role) == portNumber) return role;
    }
    return 0;
}

std::string SimulatedSite::devicePath(int portNumber) {
    if (portNumber < 1) return {};
    if (mapped_) {
        if (std::string device = mapped_(portNumber); !device.empty()) return device;
    }
    if (auto found = lines_.find(portNumber); found != lines_.end()) return found->second.pair->slavePath();
    // A cut line has no device: opening it fails until it is restored.
    if (cut_.count(portNumber) != 0) return "/dev/null/kelmar-line-" + std::to_string(portNumber) + "-cut";

    auto pair = PtyPair::create();
    if (!pair) {
        diag().write("simulator", "no pseudo-terminal for port " + std::to_string(portNumber) + ": " +
                                      pair.error().message);
        return {};
    }
    Line line;
    line.pair = std::make_unique<PtyPair>(std::move(*pair));
    line.peerEnd = line.pair->takeMaster();
    attachPeer(roleOf(portNumber), *line.peerEnd);
    const std::string path = line.pair->slavePath();
    lines_.emplace(portNumber, std::move(line));
    linesQuiet_ = false;
    ++lineChanges_;
    return path;
}

void SimulatedSite::attachPeer(int role, PosixSerialPort& peerEnd) {
    switch (role) {
        case kPrintRole: {
            std::error_code ec;
            std::filesystem::create_directories(captureDir_, ec);
            printer_ = std::make_unique<PrinterPeer>(peerEnd, ec ? std::filesystem::path() : printerCapture());
            break;
        }
        case kShippingRole: office_ = std::make_unique<ShippingOfficePeer>(peerEnd); break;
        case kAmmeterRole:
            ammeter_ = std::make_unique<AmmeterPeer>(peerEnd, [this](int channel) -> double {
                return card_ ? card_->ammeterRaw(channel) : SimPlantConfig{}.ammeterZeroRaw;
            });
            break;
        default: break;  // a number no role uses: a line with nobody at the other end
    }
}

void SimulatedSite::cutLine(int role) {
    if (ports_ == nullptr) return;
    const int number = ports_->portNumber(role);
    if (number < 1) return;
    cut_[number] = true;
    // The peer goes with its line; the program's end then reads a hang-up.
    if (role == kShippingRole) office_.reset();
    if (role == kAmmeterRole) ammeter_.reset();
    if (role == kPrintRole) printer_.reset();
    if (const auto line = lines_.find(number); line != lines_.end()) retiredBytes_ += line->second.peerEnd->bytesWritten();
    lines_.erase(number);
    linesQuiet_ = false;
    ++lineChanges_;
}

void SimulatedSite::restoreLine(int role) {
    if (ports_ == nullptr) return;
    cut_.erase(ports_->portNumber(role));
    if (role == kShippingRole) {
        // A new office on the new line: it has heard nothing yet and sends its list.
        answersSeen_ = 0;
        demoSent_ = false;
    }
}

std::uint64_t SimulatedSite::peerActivity() const {
    std::uint64_t activity = lineChanges_ + retiredBytes_;  // never smaller than before
    for (const auto& [number, line] : lines_) activity += line.peerEnd->bytesWritten();
    return activity;
}

OneBased<bool, kRoleCount> SimulatedSite::linesToServe() {
    // One look at every peer's end instead of a read on each: at many times real time most
    // link ticks find every line quiet, and each call into the kernel costs.
    OneBased<bool, kRoleCount> serve{};
    std::array<pollfd, kRoleCount> watched{};
    std::array<int, kRoleCount> roles{};
    std::size_t n = 0;
    bool peerOutput = false;
    for (const auto& [number, line] : lines_) {
        const int role = roleOf(number);
        if (role < 1 || n == watched.size()) continue;
        // Bytes the peer could not hand over yet go out on its next pump.
        if (line.peerEnd->pendingOutput() > 0) serve[role] = peerOutput = true;
        watched[n] = pollfd{line.peerEnd->fd(), POLLIN, 0};
        roles[n++] = role;
    }
    // Every peer only answers what the program sent, so while the program has handed
    // nothing to a line since a look that found them all quiet, the look is not repeated.
    // (A poll sees bytes the moment the write returned: it completes the hand-over.)
    const std::uint64_t events = ports_ != nullptr ? ports_->lineEvents() : 0;
    if (ports_ != nullptr && linesQuiet_ && events == lineEventsSeen_ && !peerOutput) return serve;
    lineEventsSeen_ = events;
    linesQuiet_ = false;
    if (n > 0 && ::poll(watched.data(), n, 0) < 0) {
        for (std::size_t k = 0; k < n; ++k) serve[roles[k]] = true;  // cannot tell: look at each
        return serve;
    }
    linesQuiet_ = !peerOutput;
    for (std::size_t k = 0; k < n; ++k) {
        if (watched[k].revents == 0) continue;
        serve[roles[k]] = true;
        linesQuiet_ = false;
    }
    return serve;
}

void SimulatedSite::pump() {
    const OneBased<bool, kRoleCount> serve = linesToServe();
    // Each peer reads all its line holds; when every line with input was read so, the lines
    // are as quiet as a look would find them until the program hands them something.
    bool allRead = true;
    if (serve[kPrintRole]) {
        if (printer_ && !printerOffline_) {
            const Status taken = printer_->pump();
            if (!taken) {
                diag().write("simulator", "printer: " + taken.error().message);
            } else if (printerFailing_) {
                diag().recovered("simulator", "printer: capture written again");
            }
            printerFailing_ = !taken;
            allRead = allRead && taken;
        } else {
            allRead = false;  // an off-line printer leaves the bytes in the line
        }
    }
    if (serve[kAmmeterRole]) {
        if (ammeter_) ammeter_->pump();
        allRead = allRead && ammeter_;
    }
    if (serve[kShippingRole]) {
        if (office_) office_->pump();
        allRead = allRead && office_;
    }
    if (allRead) linesQuiet_ = true;
    if (!office_) return;
    if (!demo_) return;
    if (!demoSent_) {
        sendDemoList();
        demoSent_ = true;
    }
    // The office takes a finished order off its list and sends the rest.
    const std::string& answers = office_->answers();
    for (; answersSeen_ < answers.size(); ++answersSeen_) {
        if (answers[answersSeen_] != 'N' || demoOrders_.empty()) continue;
        demoOrders_.pop_front();
        // A day of deliveries: once the script is done it starts again with the next trucks.
        if (demoOrders_.empty() && !demoFinishing_) {
            ++demoRound_;
            for (OrderToSend order : demoScript_) {
                order.truckNo += 10 * demoRound_;
                demoOrders_.push_back(order);
            }
        }
        sendDemoList();
    }
}

void SimulatedSite::finishDemo() {
    demoFinishing_ = true;
    // What the last list named stays: the program holds those orders already.
    if (demoSent_) {
        while (demoOrders_.size() > 3) demoOrders_.pop_back();
    } else {
        demoOrders_.clear();
    }
}

void SimulatedSite::startDemo(std::deque<OrderToSend> orders) {
    demo_ = true;
    demoFinishing_ = false;
    demoSent_ = false;
    demoRound_ = 0;
    demoScript_ = orders;
    demoOrders_ = std::move(orders);
}

void SimulatedSite::sendDemoList() {
    if (!office_) return;
    std::array<OrderToSend, 3> list{};
    for (std::size_t k = 0; k < list.size() && k < demoOrders_.size(); ++k) list[k] = demoOrders_[k];
    if (Status sent = office_->sendOrderList(list, true); !sent) {
        diag().write("simulator", "shipping office: " + sent.error().message);
    }
}

std::deque<OrderToSend> SimulatedSite::demoOrders() {
    return {
        {2524, 600, 1101, "서울 제2공장"},
        {2518, 300, 1102, "부산 신항 현장"},
        {2530, 450, 1103, "대전 물류센터"},
        {4018, 250, 1104, "인천 항만"},
    };
}

}  // namespace kelmar
