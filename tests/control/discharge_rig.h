#pragma once
// The control rig with the discharge and mixing sequences attached: the whole
// automatic cycle from the weighing start to the truck on the simulated plant,
// over a scratch data folder that holds the real month database, the day's log
// and the design store. The plant starts from the settings of a fresh data
// folder (belt 40 s, door 6 s, mixing 50 s, …) and the typical plant's dosing.
#include <map>
#include <string>

#include "config/settings_block.h"
#include "control/control_rig.h"
#include "control/discharge_mixing.h"
#include "control/plant_commands.h"
#include "core/format.h"
#include "designs/design_store.h"
#include "links/ports.h"
#include "links/shipping_link.h"
#include "orders/order_merge.h"
#include "orders/order_merge_actions.h"
#include "orders/order_set.h"
#include "records/print_line.h"
#include "records/production_store.h"
#include "support/fake_serial_port.h"
#include "support/scratch_data_folder.h"

namespace kelmar::testing {

/// kg per m³ of the 25-24-150 mix on the typical plant's bins.
inline const std::map<int, double>& typicalDesign() {
    static const std::map<int, double> design = {
        {1, 520}, {2, 480}, {6, 420}, {7, 380}, {11, 280}, {12, 50}, {16, 170}, {21, 2.8}, {22, 1.4}, {23, 0.7},
    };
    return design;
}

/// The timers, limits and options a fresh data folder starts with.
inline void freshSettings(Plant& p) {
    SettingsBlock& s = p.settings;
    const std::string timers = defaultSettingText(1);
    const std::string limits = defaultSettingText(11);
    const std::string options = defaultSettingText(12);
    for (int i = 1; i <= kTimerCount; ++i) s.Timers[i] = static_cast<float>(packedValue(timers, i, 5));
    for (int i = 1; i <= kLimitCount; ++i) s.Limits[i] = static_cast<float>(packedValue(limits, i, 5));
    for (int i = 1; i <= kOptionCount; ++i) s.Options[i] = static_cast<int>(packedValue(options, i, 1));
    s.Options[7] = 1;
}

class DischargeRig : public ControlRig {
public:
    explicit DischargeRig(const PlantTweak& tweakPlant = {}, const SimTweak& tweakSim = {}, std::uint32_t seed = 7)
        : ControlRig(
              [&](Plant& p) {
                  freshSettings(p);
                  if (tweakPlant) tweakPlant(p);
              },
              [&](SimPlantConfig& config) {
                  // The belt takes most of the plant's belt time (limit 1, 40 s), as on a
                  // real site, so that aggregates discharged early reach the intermediate
                  // bin only after the load before them is in the mixer.
                  config.beltTravelS = 30;
                  if (tweakSim) tweakSim(config);
              },
              seed, true),
          discharge(*dischargeParts) {
        plant.DataPath = folder.path().string() + "/";
        plant.WorkDate = "20261212";
        (void)prepareWorkDateStore(plant, plant.WorkDate);
        titleSet(plant);
    }

    /// Stores the design `code` with the typical quantities, mixing time and mixer
    /// capacity in the design database and reads the design table back, as the
    /// design editor leaves it.
    void storeDesign(double code, const std::string& name, double mixSeconds, double capacityM3) {
        storeDesign(code, name, mixSeconds, capacityM3, typicalDesign());
    }

    /// The same with quantities of its own (kg per m³ by bin number).
    void storeDesign(double code, const std::string& name, double mixSeconds, double capacityM3,
                     const std::map<int, double>& quantities) {
        for (int b = 1; b <= kBinCount; ++b) plant.bins[b].DesignQty = 0;
        for (const auto& [bin, qty] : quantities) plant.bins[bin].DesignQty = static_cast<float>(qty);
        DesignFields fields;
        fields.code = code;
        fields.name = name;
        fields.mixSeconds = mixSeconds;
        fields.capacity = capacityM3;
        fields.seasonCode = "1";
        fields.quantities = buildDesignQuantities(plant);
        EXPECT_TRUE(saveDesign(plant, clock.now(), fields).ok());
        EXPECT_TRUE(mfBRead(plant).ok());
    }

    /// Puts an order in queue row `row`.
    void queueOrder(int row, double code, const std::string& name, float m3, float truck) {
        plant.orders[row] = OrderEntry{code, name, m3, truck, "현장", ""};
    }

    /// Plans the head order and lights "계량시작", as the order merge does.
    PlanReport planHead() {
        PlanningContext planning{plant, mimic, clock, [&](int row) { io.TenKeyLedOutPut(row); }};
        const PlanReport report = OrderSet(planning);
        if (report.outcome == PlanOutcome::Planned) {
            plant.panel.lamp(Lamp::WeighingStart) = 1;
            mainScreen.commands[Command::WeighingStart].foreColour = kRed;
        }
        return report;
    }

    /// "계량시작" and "방출시작" as the operator gives them.
    bool pressWeighingStart() { return commands.weighingStart(); }
    bool pressDischargeStart() { return commands.dischargeStart(); }

    /// Everything the printer received, in order.
    std::string printed() const {
        std::string text;
        for (const MemoryOutputSink::Sent& sent : output.sent) {
            if (sent.kind == OutKind::PrintPiece) text += sent.text;
        }
        return text;
    }

    /// Every row of the working month's table S.
    std::vector<DbRow> storedRows() const {
        return test::tableRows(monthDatabasePath(plant, plant.WorkDate).value(), productionSchema(), "S");
    }

    test::ScratchDataFolder folder;
    DischargeMixing& discharge;
    // The operator's commands over a shipping link on fake ports: its messages land
    // in the scan's output queue.
    FakeSerialPort printPort, shippingPort, ammeterPort;
    LinkStatusView linkStatus;
    PlanningMergeActions mergeActions{plant, mimic, clock, [this](int row) { io.TenKeyLedOutPut(row); }};
    OrderMerge merge{plant, mainScreen, mimic, mergeActions};
    Ports ports{printPort, shippingPort, ammeterPort, linkStatus, [](int n) { return defaultDevicePath(n); }};
    ShippingLink link{plant, ports, linkStatus, [this] { merge.mergeReceivedOrders(); }};
    PlantCommands commands{plant, io, acquisition, alarms, sequencer, link, mimic, mainScreen};
};

}  // namespace kelmar::testing
