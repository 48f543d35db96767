#pragma once
// The working parts of the application, built in dependency order once the loads
// have filled the plant tables (the simulated card is built to match the loaded
// calibration, so nothing that reaches the card can exist before it). Private to
// the application's own files.
#include "app/application.h"
#include "control/alarms.h"
#include "control/scan_cycle.h"
#include "control/weighing_sequencer.h"
#include "io/acquisition.h"
#include "io/io_card.h"
#include "io/io_image.h"
#include "links/ammeter_link.h"
#include "links/order_merge_actions.h"
#include "links/port_output_sink.h"
#include "links/shipping_link.h"
#include "screens/mimic_model.h"
#include "screens/port_settings_model.h"

namespace kelmar {

struct Application::Parts {
    Parts(Plant& plant, const Clock& clock, IoCard* card, SettingsStore& settings, Ports& ports, MimicView& mimic,
          MainScreenView& main, LinkStatusView& linkStatus)
        : access(card, plant.IoEnabled),
          io(plant, access, clock, mimic, main),
          acquisition(plant, access, io, mimic, settings),
          alarms(plant, clock, io, acquisition, mimic, main),
          sequencer(plant, clock, io, alarms, mimic, main),
          output(ports),
          scan(plant, io, acquisition, sequencer, alarms, output, mimic),
          mergeActions(plant, mimic, clock, [this](int row) { io.TenKeyLedOutPut(row); }),
          shipping(plant, ports, linkStatus, main, mimic, mergeActions),
          ammeter(plant, ports, linkStatus),
          mimicModel(plant, mimic, main, clock,
                     PanelWriters{[this](int row) { io.Io192OutPut(row); },
                                  [this](int row) { io.TenKeyLedOutPut(row); }}),
          portSettings(plant, ports) {}

    CardAccess access;
    IoImage io;
    Acquisition acquisition;
    Alarms alarms;
    WeighingSequencer sequencer;
    PortOutputSink output;
    ScanCycle scan;
    PlanningMergeActions mergeActions;
    ShippingLink shipping;
    AmmeterLink ammeter;
    MimicModel mimicModel;
    PortSettingsModel portSettings;
};

}  // namespace kelmar
