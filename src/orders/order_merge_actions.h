#pragma once
// What the order merge and the manual order strip ask of the rest of the
// program, done by the real parts: batch planning, the mimic's order grid, batch
// summary and targets, and the panel's lamp writer.
#include <functional>

#include "core/plant.h"
#include "core/views.h"
#include "orders/order_merge.h"
#include "platform/clock.h"

namespace kelmar {

class PlanningMergeActions final : public OrderMergeActions {
public:
    /// `writeLampRow` is the I/O image's TenKeyLedOutPut (empty when no panel is wired).
    /// The references outlive the object.
    PlanningMergeActions(Plant& plant, MimicView& mimic, const Clock& clock, std::function<void(int)> writeLampRow)
        : plant_(plant), mimic_(mimic), clock_(clock), writeLampRow_(std::move(writeLampRow)) {}

    bool planHeadOrder() override;
    void writeLampRow(int row) override;
    void showOrderRows(int first, int last) override;
    void clearBatchSummary() override;
    void showNoTargets() override;

private:
    Plant& plant_;
    MimicView& mimic_;
    const Clock& clock_;
    std::function<void(int)> writeLampRow_;
};

}  // namespace kelmar
