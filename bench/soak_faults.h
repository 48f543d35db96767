#pragma once
// The soak's faults: drawn at random from one seed, one at a time, each put right after
// a drawn while as a fitter would. The plant's own faults go to the simulated plant, the
// line faults to the simulated site, and the full disk fills the data folder's own file
// system (a small one the soak script mounts) with a file until writes fail with ENOSPC.
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "app/sim_site.h"
#include "core/plant.h"

namespace kelmar::soak {

enum class FaultKind { BeltStop, DoorStuck, DeadLoadCell, GateStuck, ShippingLost, PrinterRefusing, FullDisk, Count };

const char* faultName(FaultKind kind);

class FaultInjector {
public:
    /// `dataDir` is the folder the full disk fills; that fault is left out (and said so)
    /// when its file system is larger than `largestDiskBytes`, so that a real disk is
    /// never filled. The site and the plant outlive the injector.
    FaultInjector(SimulatedSite& site, const Plant& plant, std::filesystem::path dataDir, std::uint32_t seed,
                  double meanGapS);
    ~FaultInjector();

    /// Before every scan, with the plant's monotonic seconds: starts or ends a fault.
    void tick(double nowS);
    /// Ends the fault in force (at the end of the run).
    void clear();

    bool fullDiskPossible() const { return fullDiskPossible_; }
    /// Only the faults whose names (faultName) are listed, comma-separated; all when empty.
    void onlyThese(const std::string& names) { only_ = names; }
    /// Faults begun, by kind.
    const std::map<FaultKind, int>& begun() const { return begun_; }
    /// What is in force now, for the trace ("" when nothing).
    const std::string& current() const { return currentText_; }
    /// Every fault begun, one line each: plant seconds, what and for how long.
    const std::string& journal() const { return journal_; }

private:
    void begin(FaultKind kind, double nowS);
    void end();
    void fillDisk();
    void emptyDisk();

    SimulatedSite& site_;
    const Plant& plant_;
    std::filesystem::path dataDir_;
    std::mt19937 rng_;
    double meanGapS_;
    bool fullDiskPossible_ = false;
    double nextAtS_ = -1;
    double endAtS_ = -1;
    bool active_ = false;
    FaultKind kind_ = FaultKind::BeltStop;
    int scale_ = 0, gate_ = 0;
    std::string currentText_;
    std::string journal_;
    std::map<FaultKind, int> begun_;
    std::string only_;
};

}  // namespace kelmar::soak
