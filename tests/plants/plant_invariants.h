#pragma once
// What must hold on every plant, every scan, whatever the set-up, the design, the
// order or the operator's answers: the checks a drawn case runs after each scan and a
// long soak run can run the same way. It reads the plant's tables and the simulated
// plant's physics; it changes neither.
//
//  - no feed or discharge gate of a scale is open while its scale is not in a feeding
//    or discharging step (unless the operator works the scale by hand);
//  - nothing enters the mixer while its door is not shut, and no C.W.A discharge gate
//    is open then;
//  - no step waits longer than its longest timer, and the plant as a whole never stands
//    still with work to do, without an alarm on the line; every alarm is shown with a
//    text that names it;
//  - after the run: every planned batch stored once and logged once, in order, with the
//    set values planning gave it; every report kind builds for the month.
#include <cstdint>
#include <string>
#include <vector>

#include "core/one_based.h"
#include "core/plant.h"
#include "core/views.h"
#include "sim/plant_model.h"

namespace kelmar::cases {

/// The batches of one planned order as planning left them.
struct PlannedOrder {
    double design = 0;
    float truck = 0;
    int batches = 0;
    std::vector<BinValues> setKg;  // batch 1..batches → SetKg by bin
};

class PlantInvariants {
public:
    /// The plant, its mimic and the simulated plant outlive the checker.
    PlantInvariants(const Plant& plant, const MimicView& mimic, const PlantModel& model);

    /// The operator works the plant by hand: the gate checks rest meanwhile.
    void setHandOperation(bool on) { handOperation_ = on; }
    /// Longest a feeding or emptying step (whose end depends on the material) or the
    /// plant as a whole may stand without an alarm, s.
    void setStandstillLimit(double seconds) { standstillLimitS_ = seconds; }

    /// After every scan, with the plant's monotonic time in seconds.
    void afterScan(double nowS);

    /// Remembers the batches planning just wrote for the head order.
    void notePlanned(const Plant& plant);
    const std::vector<PlannedOrder>& planned() const { return planned_; }
    /// The head order was planned again before its first batch: what was noted last goes.
    void forgetLastPlanned() {
        if (!planned_.empty()) planned_.pop_back();
    }
    /// Heap bytes the record of every planned order takes (with the allocator's own 16
    /// bytes a block): it grows with the run by design, and a long run's memory figure
    /// leaves it out to see the program's own.
    std::size_t keptBytes() const;
    /// Every planned batch stored once in the month's table S in planning order, with its
    /// set values, and logged once in the day's log. `before` rows were there already.
    void checkStored(std::size_t before = 0);
    /// Every report kind builds for the working date without an exception or a message.
    void checkReports();

    /// A violation found from outside (an exception that escaped, a run that did not end).
    void report(const std::string& what);
    const std::vector<std::string>& violations() const { return violations_; }
    bool clean() const { return violations_.empty(); }
    /// The plant stood still without an alarm: running on shows nothing more.
    bool stoodStill() const { return standstillReported_; }

private:
    void checkGates(int s, double nowS);
    void checkDoor(double nowS);
    void checkWaits(double nowS);
    double stepLimit(int s, Step step) const;
    std::string signature() const;

    const Plant& plant_;
    const MimicView& mimic_;
    const PlantModel& model_;
    bool handOperation_ = false;
    double standstillLimitS_ = 300;
    std::vector<std::string> violations_;
    std::vector<PlannedOrder> planned_;

    OneBased<Step, kScaleRows> lastStep_{};
    OneBased<double, kScaleRows> stepSince_{};
    OneBased<bool, kScaleRows> stepReported_{};
    double doorOpenKg_ = 0;
    std::string lastSignature_;
    double signatureSince_ = -1;
    bool standstillReported_ = false;
    double alarmUnnamedSince_ = -1;
    bool first_ = true;
};

}  // namespace kelmar::cases
