#pragma once
// A small plant to plan orders on: gravel, sand, cement, water and admixture
// scales, design rows packed the way the design store writes them, a virtual
// clock and a lamp writer that remembers which rows it wrote.
#include <map>
#include <string>
#include <vector>

#include "support/test_clock.h"
#include "core/composition.h"
#include "core/format.h"
#include "core/plant.h"
#include "core/views.h"
#include "designs/design_store.h"
#include "orders/order_queue.h"
#include "orders/order_set.h"
#include "platform/clock.h"

namespace kelmar::testing {

class PlanningFixture {
public:
    /// Scale 1 gravel G1 G2, scale 2 sand S1 S2, scale 3 cement C1 C2, scale 4
    /// water W1 W2 W3, scale 5 admixture AD1 AD2 on two decimals; the clock stands
    /// at 17 seconds past the minute.
    PlanningFixture() {
        const int kinds[] = {1, 2, 3, 4, 5};
        plant.ScaleCount = 5;
        for (int s = 1; s <= 5; ++s) {
            plant.scales[s].SoJa = kinds[s - 1];
            plant.scales[s].FuSc = 5000;
            plant.scales[s].GraphRatio = 1;
        }
        plant.scales[1].GraphRatio = 1.5f;
        plant.scales[5].Pnt = 2;
        for (int b : {1, 2}) assign(b, 1);
        for (int b : {6, 7}) assign(b, 2);
        for (int b : {11, 12}) assign(b, 3);
        for (int b : {16, 17, 18}) assign(b, 4);
        for (int b : {21, 22}) assign(b, 5);
        composePlant(plant);
        plant.settings.Texts[19] = "  2.0  0.0  0.0  0.0  0.0  5.0  0.0  0.0  0.0  0.0";
        plant.settings.Texts[20] = "   5";
        plant.settings.Texts[21] = "   2";
        plant.settings.Limits[7] = 4.5f;
        plant.settings.Limits[8] = 100;
        drawOrderGrid(plant, mimic);
        clearBatchSummary(mimic);
    }
    PlanningFixture(const PlanningFixture&) = delete;
    PlanningFixture& operator=(const PlanningFixture&) = delete;

    void assign(int bin, int scale, int bnSe = 1) {
        plant.bins[bin].BnSe = bnSe;
        plant.bins[bin].BnSc = scale;
    }

    /// The packed quantities text of a design, written by the design store's
    /// writer from the bins' quantities, as the design editor saves it.
    std::string packQuantities(const std::map<int, double>& perM3) {
        for (int b = 1; b <= kBinCount; ++b) {
            const auto it = perM3.find(b);
            plant.bins[b].DesignQty = it == perM3.end() ? 0.0f : static_cast<float>(it->second);
        }
        std::string text = buildDesignQuantities(plant);
        for (int b = 1; b <= kBinCount; ++b) plant.bins[b].DesignQty = 0;
        return text;
    }

    void addDesign(int sn, const std::string& capa, const std::map<int, double>& perM3,
                   const std::string& wr = "0", const std::string& name = "25-18.0-120 ") {
        plant.designTable.push_back(DesignRow{formatNumber(sn, "0"), "1", name, "40", wr, capa, packQuantities(perM3)});
    }

    /// Puts an order at the head of the queue and shows it, as the link merge does.
    void headOrder(double sn, float m3, float carNo = 12, const std::string& site = "A현장") {
        plant.orders[1] = OrderEntry{sn, "25-18.0-120", m3, carNo, site, ""};
        drawOrderRow(plant, mimic, 1);
    }

    /// Plans the head order the way its callers do: planning lamp lit, summary cleared.
    PlanReport plan() {
        plant.panel.Lamp[1][3] = 1;
        clearBatchSummary(mimic);
        return OrderSet(ctx);
    }

    Plant plant;
    MimicView mimic;
    TestClock clock{DateTime{2026, 12, 12, 8, 30, 17, 0}};
    std::vector<int> lampRowsWritten;
    PlanningContext ctx{plant, mimic, clock, [this](int row) { lampRowsWritten.push_back(row); }};
};

}  // namespace kelmar::testing
