#pragma once
// The plant controller as one object: it owns the plant tables, the per-user
// settings, the serial ports, the screen views and every part that works on them,
// brings them up in the plant's start-up order and runs them from three periodic
// ticks. Whoever drives it (the headless loop, later the windows' timers, the
// tests) calls the ticks on one thread; nothing else runs plant code.
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/pc_keys.h"
#include "config/keypad_place.h"
#include "core/plant.h"
#include "core/views.h"
#include "io/io_card.h"
#include "io/io_map.h"
#include "links/link_status_view.h"
#include "links/ports.h"
#include "core/scan_time.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"

namespace kelmar {

class ReportScreenModel;
class RangeDialog;

class IoImage;
class KeypadDispatcher;
class IoMonitorModel;
class SettingsWriter;
class Acquisition;
class Alarms;
class WeighingSequencer;
class ScanCycle;
class MoistureProbes;
class ShippingLink;
class AmmeterLink;
class MimicModel;
class PortSettingsModel;
class PlantCommands;
class ConfirmDialog;
class WorkDateDialog;
class CodeDialog;
class CalibrationModel;
class RangeDialog;
class YesNoDialog;
class SpareLabelDialog;
class DosingScreen;
class AmmeterScreen;
class EnvironmentScreen;
class MainScreenModel;
class BatchRecorder;
class FleetMirrorWatch;
class DesignEditorModel;
class OrderEntryModel;

/// Periods of the three ticks, ms.
inline constexpr int kScanPeriodMs = 30;
inline constexpr int kLinkPeriodMs = 50;
inline constexpr int kPollPeriodMs = 200;

/// What the program (or a test) hands the application.
struct AppEnvironment {
    std::filesystem::path dataDir;       // the data folder
    std::filesystem::path settingsFile;  // the per-user settings file
    const Clock* clock = nullptr;        // the only source of time; outlives the application
    /// Gives the I/O card once the calibration is loaded and the plant composed (the
    /// simulated plant is built to match it). Empty, or returning nullptr: no card, and
    /// IoEnabled stays 0. The card outlives the application.
    std::function<IoCard*(const Plant&)> card;
    /// Device path of a serial port number ("/dev/ttyS1"); empty when the number names none.
    std::function<std::string(int)> devicePath;
    /// The moisture probes of the I/O map (its `moisture` items; none: the typed moisture rules).
    std::vector<MapItem> moistureProbes;
    int probeFallbackBatches = kDefaultProbeFallbackBatches;
};

class Application {
public:
    explicit Application(AppEnvironment env);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// The start-up window: working folder, installation date, settings, calibration,
    /// ammeter channels. Called once, first.
    void loadSplash();
    /// The main window's load: screen set-up and composition, the day's production store
    /// and totals, designs, dosing, slump table, print titles, the card brought up, the
    /// ports opened, the mimic laid out, the order list asked for and the printer reset.
    /// Called once, after loadSplash (the windows wait 500 ms between them for the splash
    /// picture; a headless run does not).
    void loadMain();
    /// Both loads back to back.
    void start();
    /// Called by the program before the plant thread starts, when the data folder's fleet
    /// mirror runs: the poll tick puts what it has to tell on the alarm line. The mirror
    /// outlives the application.
    void watchFleetMirror(const FleetMirrorWatch* mirror) { fleetMirror_ = mirror; }
    /// True once loadMain has run; the ticks do nothing before.
    bool started() const { return parts_ != nullptr; }

    /// Reads the clock once into the plant's time, which every plant part reads. Called
    /// at the start of each tick and by the plant thread before it runs the windows'
    /// commands, so a tick's commands and passes all see one instant.
    void takeTime();
    /// The plant's time as last taken.
    const ScanTime& time() const { return time_; }

    /// Every 30 ms: the scan (the time taken first).
    void scanTick();
    /// Every 50 ms: the mimic's clock, the shipping link's receive and the ammeter
    /// receive (each unless its port's lamp is lit), then the ports' kept-back bytes.
    void linkTick();
    /// Every 200 ms: the ammeter poll; the faults of the stores put on the alarm line.
    void pollTick();

    /// The end of work once confirmed: the running mixer time, the dosing parameters,
    /// every output and lamp off, the per-user values and the settings block saved, in
    /// that order. Afterwards the application only waits to be destroyed. Called by the
    /// confirmation dialog and by a timed headless run.
    void endOfWork();
    /// True once the work has ended; the driver stops calling the ticks and exits.
    bool ended() const { return ended_; }
    /// Number of scans run so far.
    long long scans() const { return scans_; }

    Plant& plant() { return plant_; }
    const Plant& plant() const { return plant_; }
    SettingsStore& settingsStore() { return settings_; }
    /// Where the operator left the on-screen keypad; read from the per-user settings
    /// when the main screen loads, changed and stored by the windows' commands.
    KeypadPlace& keypadPlace() { return keypadPlace_; }
    /// Keys from the PC keyboard on a plant with its real panel: one reaches the
    /// screens before each scan.
    PcKeyQueue& pcKeys() { return pcKeys_; }
    const Clock& clock() const { return *env_.clock; }
    MimicView& mimicView() { return mimic_; }
    MainScreenView& mainScreen() { return mainScreen_; }
    LinkStatusView& linkStatus() { return linkStatus_; }
    Ports& ports() { return ports_; }
    /// The installation date shown on the start-up window ("설치일:" and the date).
    const std::string& setupDateCaption() const { return setupDateCaption_; }

    /// The parts brought up by loadMain; only valid once started().
    IoImage& io();
    IoMonitorModel& ioMonitor();
    ShippingLink& shippingLink();
    MimicModel& mimicModel();
    PortSettingsModel& portSettings();
    PlantCommands& commands();
    MoistureProbes& moistureProbes();
    MainScreenModel& mainScreenModel();
    /// The keypad pass (the scan's last step) with the screens it serves.
    KeypadDispatcher& keypad();
    /// The dialogs the main screen opens; the windows draw them.
    ConfirmDialog& confirmDialog();
    WorkDateDialog& workDateDialog();
    /// The report screen (F5, the reports button); the windows draw it.
    ReportScreenModel& reportScreen();
    /// The small dialogs other screens open (the main screen opens the code and
    /// spare label dialogs, reports the range dialog, mix designs the yes/no dialog).
    CodeDialog& codeDialog();
    RangeDialog& rangeDialog();
    YesNoDialog& yesNoDialog();
    SpareLabelDialog& spareLabelDialog();
    /// The settings screens the main screen opens.
    DosingScreen& dosingScreen();
    AmmeterScreen& ammeterScreen();
    EnvironmentScreen& environmentScreen();
    /// The calibration screen, opened through the code dialog.
    CalibrationModel& calibration();
    /// The mix design screen and the manual order entry strip.
    DesignEditorModel& designEditor();
    OrderEntryModel& orderEntry();
    /// The batch writer; valid once loadMain has run.
    BatchRecorder& recorder() { return *recorder_; }
    /// The thread that writes the per-user values the scan hands over; valid once loadMain has run.
    SettingsWriter& settingsWriter();

private:
    struct Parts;

    void initScreen();
    void bringCardUp();
    void writeBellAndAutoLamps();
    void watchStores();
    void watchPorts();

    AppEnvironment env_;
    ScanTime time_;  // the plant's time, taken once per tick (takeTime)
    Plant plant_;
    SettingsStore settings_;
    KeypadPlace keypadPlace_;
    PcKeyQueue pcKeys_;
    MimicView mimic_;
    MainScreenView mainScreen_;
    LinkStatusView linkStatus_;
    std::array<PosixSerialPort, kRoleCount> serialPorts_{};
    Ports ports_;
    IoCard* card_ = nullptr;
    std::unique_ptr<BatchRecorder> recorder_;
    std::unique_ptr<Parts> parts_;
    std::string setupDateCaption_;
    bool ended_ = false;
    long long scans_ = 0;
    std::size_t storeAlarmAt_ = 0;  // entries kept when the store alarm was last raised
    // Roles whose failure is on the alarm line already; cleared when the port works again,
    // so each failure is told once and a later one again.
    OneBased<bool, kRoleCount> portAlarmed_{};
    bool printerAlarmed_ = false;
    const FleetMirrorWatch* fleetMirror_ = nullptr;
    int fleetAlarmed_ = 0;  // the fleet mirror's alarm code last put on the alarm line
};

}  // namespace kelmar
