#pragma once
// The shipping office's list in the order queue. When the link has put a list
// into `ReceivedOrders`, the merge copies it into `Orders`, plans the new head
// order and shows on the panel, the main screen and the mimic whether weighing
// can start. A head order being weighed keeps its place and its plan.
#include "core/plant.h"
#include "core/views.h"

namespace kelmar {

/// What a change of the head order asks of planning, the panel and the screens. The
/// application implements it over OrderSet, TenKeyLedOutPut and the mimic
/// (`PlanningMergeActions`); the manual order strip asks the same.
class OrderMergeActions {
public:
    virtual ~OrderMergeActions() = default;
    /// OrderSet in mode 1: plans the head order. Called after a list put a plannable head.
    /// Returns whether the order was planned; one that planning refuses is not marked ready.
    virtual bool planHeadOrder() = 0;
    /// Writes keypad lamp row `row` to the panel (TenKeyLedOutPut). Called after lamp changes.
    virtual void writeLampRow(int row) = 0;
    /// Redraws rows first..last of the mimic's order grid from the queue.
    virtual void showOrderRows(int first, int last) = 0;
    /// Clears the mimic's batch summary (sizes empty, counts "  회"). Called before planning
    /// and when the queue ran empty.
    virtual void clearBatchSummary() = 0;
    /// Resets every scale's targets, gauges and material label and clears rows 1, 2 and 4
    /// of the material table. Called when a list leaves the queue empty.
    virtual void showNoTargets() = 0;
};

class OrderMerge {
public:
    /// Built once by the application; every reference outlives the merge.
    OrderMerge(Plant& plant, MainScreenView& main, MimicView& mimic, OrderMergeActions& actions)
        : plant_(plant), main_(main), mimic_(mimic), actions_(actions) {}

    /// Merges a received list (rows 1..3 of ReceivedOrders) into the queue and plans the
    /// new head order. Called when the shipping link has received a list while it is on.
    void mergeReceivedOrders();

private:
    void setOrderRow(int row, const OrderEntry& received);
    void blockStart();

    Plant& plant_;
    MainScreenView& main_;
    MimicView& mimic_;
    OrderMergeActions& actions_;
};

}  // namespace kelmar
