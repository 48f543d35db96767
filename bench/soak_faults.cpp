/*
 * Injects one simulated fault at a time into a soak run, drawing each kind, start gap and duration
 * from one seeded Mersenne Twister, so the same seed and the same calls repeat the same faults.
 * tick drives everything: it schedules the next start with an exponential gap, ends the fault in
 * force once its drawn span runs out, and then begins a new one. begin sets a flag in the
 * simulated plant's faults, cuts the shipping line, takes the printer offline or fills the data
 * folder's disk. end undoes that same action using kind_, scale_ and gate_ saved by begin. The
 * destructor ends any fault still in force.
 */
#include "soak_faults.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "core/format.h"
#include "links/ports.h"

namespace kelmar::soak {

namespace {

// A data folder on a file system larger than this is a real disk: it is never filled.
constexpr unsigned long long kLargestDiskBytes = 2ULL << 30;
// fillDisk truncates and emptyDisk removes the file of this name in the data folder.
constexpr const char* kFillerName = "soak-disk-filler";

// Bounds in seconds of the uniform draw for a fault's duration.
struct Span {
    double shortestS, longestS;
};

// How long each fault lasts before it is put right.
Span spanOf(FaultKind kind) {
    switch (kind) {
        case FaultKind::BeltStop: return {60, 240};
        case FaultKind::DoorStuck: return {30, 180};
        case FaultKind::DeadLoadCell: return {30, 180};
        case FaultKind::GateStuck: return {20, 120};
        case FaultKind::ShippingLost: return {300, 1800};
        case FaultKind::PrinterRefusing: return {600, 3600};
        // Equal bounds, so a full disk always lasts exactly one hour.
        case FaultKind::FullDisk: return {3600, 3600};
        case FaultKind::Count: break;
    }
    // Count, or any value outside the enum, falls back to one minute.
    return {60, 60};
}

}  // namespace

const char* faultName(FaultKind kind) {
    switch (kind) {
        case FaultKind::BeltStop: return "belt stop";
        case FaultKind::DoorStuck: return "mixer door stuck";
        case FaultKind::DeadLoadCell: return "dead load cell";
        case FaultKind::GateStuck: return "bin gate stuck open";
        case FaultKind::ShippingLost: return "shipping line lost";
        case FaultKind::PrinterRefusing: return "printer refusing";
        case FaultKind::FullDisk: return "full disk";
        case FaultKind::Count: break;
    }
    return "?";
}

FaultInjector::FaultInjector(SimulatedSite& site, const Plant& plant, std::filesystem::path dataDir,
                             std::uint32_t seed, double meanGapS)
    : site_(site), plant_(plant), dataDir_(std::move(dataDir)), rng_(seed), meanGapS_(meanGapS) {
    struct statvfs fs {};
    if (::statvfs(dataDir_.c_str(), &fs) == 0) {
        const unsigned long long size = static_cast<unsigned long long>(fs.f_blocks) * fs.f_frsize;
        // 2ULL << 30 is 2 GiB: a 1 GiB tmpfs (262144 blocks of 4096) passes. A failed statvfs
        // leaves the fault off.
        fullDiskPossible_ = size > 0 && size <= kLargestDiskBytes;
    }
}

FaultInjector::~FaultInjector() { clear(); }

void FaultInjector::clear() {
    if (active_) end();
}

void FaultInjector::tick(double nowS) {
    // The first tick schedules the first fault. The rate 1/meanGapS_ gives gaps averaging
    // meanGapS_, e.g. 600 s.
    if (nextAtS_ < 0) nextAtS_ = nowS + std::exponential_distribution<double>(1 / meanGapS_)(rng_);
    if (active_ && nowS >= endAtS_) {
        end();
        // The next gap is counted from the end of this fault, so faults never overlap.
        nextAtS_ = nowS + std::exponential_distribution<double>(1 / meanGapS_)(rng_);
    }
    if (active_ || nowS < nextAtS_) return;
    const int kinds = static_cast<int>(FaultKind::Count);
    auto kind = static_cast<FaultKind>(std::uniform_int_distribution<int>(0, kinds - 1)(rng_));
    // Without a small disk, a full-disk draw becomes a printer fault, so that kind gets twice the
    // share.
    if (kind == FaultKind::FullDisk && !fullDiskPossible_) kind = FaultKind::PrinterRefusing;
    // The name passes if it appears anywhere in only_. A rejected draw waits a fresh gap rather
    // than drawing again.
    if (!only_.empty() && only_.find(faultName(kind)) == std::string::npos) {
        nextAtS_ = nowS + std::exponential_distribution<double>(1 / meanGapS_)(rng_);
        return;
    }
    begin(kind, nowS);
}

void FaultInjector::begin(FaultKind kind, double nowS) {
    const Span span = spanOf(kind);
    const double lasts = std::uniform_real_distribution<double>(span.shortestS, span.longestS)(rng_);
    SimFaults& faults = site_.card()->plant().faults();
    std::string what = faultName(kind);
    switch (kind) {
        case FaultKind::BeltStop: faults.beltStopped = true; break;
        case FaultKind::DoorStuck: faults.doorStuck = true; break;
        case FaultKind::DeadLoadCell:
            // Scales count from 1. A ScaleCount below 1 still picks scale 1.
            scale_ = std::uniform_int_distribution<int>(1, std::max(1, plant_.ScaleCount))(rng_);
            faults.deadLoadCell[scale_] = true;
            what += " of scale " + std::to_string(scale_);
            break;
        case FaultKind::GateStuck: {
            // A gate that exists: a position within the scale's bin list.
            const SimPlantConfig& config = site_.card()->plant().config();
            std::vector<std::pair<int, int>> gates;
            for (int s = 1; s <= plant_.ScaleCount && s <= kScaleRows; ++s) {
                for (int p = 1; p <= config.scales[s].gateCount && p <= kBinsPerScale; ++p) gates.emplace_back(s, p);
            }
            // Returns before active_ is set, and nextAtS_ stays in the past, so the next tick
            // draws again.
            if (gates.empty()) return;
            const auto picked = gates[std::uniform_int_distribution<std::size_t>(0, gates.size() - 1)(rng_)];
            scale_ = picked.first;
            gate_ = picked.second;
            faults.gateStuckOpen[scale_][gate_] = true;
            what += " (scale " + std::to_string(scale_) + ", gate " + std::to_string(gate_) + ")";
            break;
        }
        case FaultKind::ShippingLost: site_.cutLine(kShippingRole); break;
        case FaultKind::PrinterRefusing: site_.setPrinterOffline(true); break;
        case FaultKind::FullDisk: fillDisk(); break;
        case FaultKind::Count: return;
    }
    active_ = true;
    kind_ = kind;
    endAtS_ = nowS + lasts;
    ++begun_[kind];
    currentText_ = what;
    // Day numbers start at 1: at 90000 s, 90000 / 86400 = 1, so the line says day 2.
    journal_ += "  day " + std::to_string(static_cast<int>(nowS / 86400) + 1) + " " + formatNumber(nowS, "0") + " s: " + what + " for " +
                formatNumber(lasts, "0") + " s\n";
}

// Uses kind_, scale_ and gate_ as begin left them. Only clear and tick call it, and only while
// active_.
void FaultInjector::end() {
    SimFaults& faults = site_.card()->plant().faults();
    switch (kind_) {
        case FaultKind::BeltStop: faults.beltStopped = false; break;
        case FaultKind::DoorStuck: faults.doorStuck = false; break;
        case FaultKind::DeadLoadCell: faults.deadLoadCell[scale_] = false; break;
        case FaultKind::GateStuck: faults.gateStuckOpen[scale_][gate_] = false; break;
        case FaultKind::ShippingLost: site_.restoreLine(kShippingRole); break;
        case FaultKind::PrinterRefusing: site_.setPrinterOffline(false); break;
        case FaultKind::FullDisk: emptyDisk(); break;
        case FaultKind::Count: break;
    }
    active_ = false;
    currentText_.clear();
}

void FaultInjector::fillDisk() {
    // Fills the file system with one file, in big pieces and then small ones, until the
    // kernel refuses with ENOSPC: every write into the data folder fails the same way.
    const std::filesystem::path filler = dataDir_ / kFillerName;
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // If the open fails, nothing is filled, but begin still marks the fault active.
    if (fd < 0) return;
    static const std::vector<char> block(1 << 20, 'x');
    // Pieces of 1 MiB, 64 KiB and 4 KiB; dividing 4096 by 16 gives 256, below 512, which ends the
    // loop. A short or failed write drops to the next size.
    for (std::size_t piece = block.size(); piece >= 512; piece /= 16) {
        for (;;) {
            const ssize_t n = ::write(fd, block.data(), piece);
            if (n <= 0) break;
        }
    }
    ::close(fd);
}

void FaultInjector::emptyDisk() {
    std::error_code ignored;
    // A filler that is already gone is not an error.
    std::filesystem::remove(dataDir_ / kFillerName, ignored);
}

}  // namespace kelmar::soak
