#pragma once
// The working parts of the application, built in dependency order once the loads
// have filled the plant tables (the simulated card is built to match the loaded
// calibration, so nothing that reaches the card can exist before it). Private to
// the application's own files.
#include "app/application.h"
#include "control/alarms.h"
#include "control/discharge_mixing.h"
#include "control/io_link_guard.h"
#include "control/moisture_probes.h"
#include "control/plant_commands.h"
#include "control/scan_cycle.h"
#include "control/weighing_sequencer.h"
#include "io/acquisition.h"
#include "io/io_card.h"
#include "io/io_image.h"
#include "links/ammeter_link.h"
#include "links/port_output_sink.h"
#include "links/shipping_link.h"
#include "orders/order_merge.h"
#include "orders/order_merge_actions.h"
#include "platform/packed_writer.h"
#include "platform/settings_writer.h"
#include "reports/report_worker.h"
#include "screens/calibration_model.h"
#include "screens/dialogs/code_dialog.h"
#include "screens/dialogs/confirm_dialog.h"
#include "screens/dialogs/range_dialog.h"
#include "screens/dialogs/spare_label_dialog.h"
#include "screens/dialogs/yes_no_dialog.h"
#include "screens/design_editor_model.h"
#include "screens/dialogs/work_date_dialog.h"
#include "calibration/ammeter_store.h"
#include "screens/ammeter_screen.h"
#include "screens/dosing_screen.h"
#include "screens/environment_screen.h"
#include "screens/keypad_dispatcher.h"
#include "screens/main_screen_model.h"
#include "screens/mimic_model.h"
#include "screens/order_entry_model.h"
#include "screens/port_settings_model.h"
#include "screens/report_screen_model.h"

namespace kelmar {

/// `ScreenNo` of the main screen.
inline constexpr int kMainScreenNo = 1;

struct Application::Parts {
    Parts(Application& app, IoCard* card)
        : access(card, app.plant_.IoEnabled),
          io(app.plant_, access, app.time_, app.mimic_, app.mainScreen_),
          settingsWriter(app.settings_),
          acquisition(app.plant_, access, io, app.mimic_, settingsWriter),
          alarms(app.plant_, app.time_, io, acquisition, app.mimic_, app.mainScreen_),
          discharge(app.plant_, app.time_, io, acquisition, alarms, groups, app.mimic_, app.mainScreen_),
          sequencer(app.plant_, app.time_, io, alarms, app.mimic_, app.mainScreen_, groups,
                    &discharge.groupSteps()),
          output(app.ports_),
          linkGuard(app.plant_, access, io, alarms),
          probes(app.plant_, app.time_, access, app.env_.moistureProbes, app.env_.probeFallbackBatches),
          mergeActions(app.plant_, app.mimic_, app.time_, [this](int row) { io.TenKeyLedOutPut(row); }),
          orderMerge(app.plant_, app.mainScreen_, app.mimic_, mergeActions),
          shipping(app.plant_, app.ports_, app.linkStatus_, [this] { orderMerge.mergeReceivedOrders(); }),
          ammeter(app.plant_, app.ports_, app.linkStatus_),
          mimicModel(app.plant_, app.mimic_, app.mainScreen_, app.time_,
                     PanelWriters{[this](int row) { io.Io192OutPut(row); },
                                  [this](int row) { io.TenKeyLedOutPut(row); }}),
          portSettings(app.plant_, app.ports_),
          commands(app.plant_, io, acquisition, alarms, sequencer, shipping, app.mimic_, app.mainScreen_),
          confirm(app.plant_, app.time_, mimicModel, app.mimic_, app.mainScreen_,
                  [this](int row) { io.TenKeyLedOutPut(row); }, [&app] { app.endOfWork(); }),
          code(app.plant_),
          range(app.plant_),
          yesNo(app.plant_),
          spareLabel(app.plant_, app.mainScreen_),
          workDate(app.plant_, mimicModel, app.mainScreen_),
          mainScreen(app.plant_, app.mainScreen_, mimicModel, ioMonitor, confirm, code, workDate, app.settings_),
          designs(app.plant_, app.time_, app.mainScreen_, screenFocus),
          orderEntry(app.plant_, app.mainScreen_, app.mimic_, mergeActions, screenFocus),
          calibration(app.plant_, app.time_, app.settings_, code, app.mainScreen_),
          keypad(app.plant_, io, commands, mimicModel),
          dosing(app.plant_, app.mainScreen_, dosingStoreWriters()),
          ammeters(app.plant_, mimicModel,
                   AmmeterPanel{[this](int row) { io.Io192OutPut(row); }, [this](int row) { io.TenKeyLedOutPut(row); }},
                   [](const Plant& plant) { return saveAmmeters(plant); }),
          environment(app.plant_, app.mainScreen_, mimicModel, app.settings_),
          reports(app.plant_, reportWorker, range, [&app] { return app.ports_.lampLit(kPrintRole); }),
          scan(app.plant_, io, acquisition, sequencer, alarms, output, app.mimic_,
               ScanPasses{&linkGuard, &discharge, &keypad, &probes}) {
        keypad.attach(kMainScreenNo, mainScreen);
        keypad.attach(kConfirmDialogScreen, confirm);
        keypad.attach(kCodeDialogScreen, code);
        keypad.attach(kCalibrationScreen, calibration);
        mainScreen.setCalibrationOpener([this](const std::string&) { calibration.open(); });
        calibration.setGraphRangeSink([this](double lower, double upper) { mimicModel.setGraphRange(lower, upper); });
        keypad.attach(kRangeDialogScreen, range);
        keypad.attach(kDosingScreen, dosing);
        mainScreen.setScreenOpener(Screen::Dosing, [this] { dosing.open(); });
        keypad.attach(kAmmeterScreen, ammeters);
        mainScreen.setScreenOpener(Screen::Ammeters, [this] { ammeters.open(); });
        keypad.attach(kEnvironmentScreen, environment);
        mainScreen.setScreenOpener(Screen::Environment, [this] { environment.open(); });
        keypad.attach(kReportsScreen, reports);
        mainScreen.setScreenOpener(Screen::Reports, [this] { reports.open(); });
        keypad.attach(kYesNoDialogScreen, yesNo);
        // The report and calibration screens clear the status caption as they close,
        // as the other screens do.
        reports.setOnClose([&app] { app.mainScreen_.labels["lblStatus"].text.clear(); });
        calibration.setZeroOffsetsWriter([this](const std::string& text) {
            settingsWriter.submit(kZeroOffsetsApp, kZeroOffsetsSection, kZeroOffsetsKey, text, "zero offsets");
        });
        calibration.setOnClose([&app] { app.mainScreen_.labels["lblStatus"].text.clear(); });
        // The design screen and the order strip ask their questions in the shared
        // yes/no dialog and are in front again when it closes.
        designs.setAsker([this](const std::string& caption, std::function<void(bool)> answered) {
            yesNo.open(caption, kDesignScreenNo, std::move(answered));
        });
        orderEntry.setAsker([this](const std::string& caption, std::function<void(bool)> answered) {
            yesNo.open(caption, kOrderEntryScreenNo, std::move(answered));
        });
        keypad.attach(kDesignScreenNo, designs);
        keypad.attach(kOrderEntryScreenNo, orderEntry);
        mainScreen.setScreenOpener(Screen::MixDesigns, [this] { designs.open(); });
        mainScreen.setScreenOpener(Screen::OrderEntry, [this] { orderEntry.open(); });
        mainScreen.printEntry().connectDelivery(app.time_, app.mimic_);
    }

    // In the order they are built: each part is built after every part it uses.
    CardAccess access;
    IoImage io;
    // Stores the values the scan changes (the zero offsets) on a thread of its own.
    SettingsWriter settingsWriter;
    Acquisition acquisition;
    Alarms alarms;
    WeighingGroups groups{};
    DischargeMixing discharge;
    WeighingSequencer sequencer;
    PortOutputSink output;
    IoLinkGuard linkGuard;
    MoistureProbes probes;  // the aggregate bins' moisture probes of the I/O map
    PlanningMergeActions mergeActions;
    OrderMerge orderMerge;  // takes each list the link receives into the order queue
    ShippingLink shipping;
    AmmeterLink ammeter;
    MimicModel mimicModel;
    PortSettingsModel portSettings;
    PlantCommands commands;
    ConfirmDialog confirm;
    CodeDialog code;
    RangeDialog range;
    YesNoDialog yesNo;
    SpareLabelDialog spareLabel;
    WorkDateDialog workDate;
    IoMonitorModel ioMonitor;  // reads the I/O image while shown
    MainScreenModel mainScreen;
    FocusRequest screenFocus;  // where the design screen and the order strip want the focus
    DesignEditorModel designs;
    OrderEntryModel orderEntry;
    CalibrationModel calibration;
    KeypadDispatcher keypad;
    DosingScreen dosing;
    AmmeterScreen ammeters;
    EnvironmentScreen environment;
    // Reports are built on the worker's thread from their own read-only connection.
    ReportWorker reportWorker;
    ReportScreenModel reports;
    ScanCycle scan;  // last: it runs the parts above in its fixed order
};

}  // namespace kelmar
