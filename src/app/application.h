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

#include "core/plant.h"
#include "core/views.h"
#include "io/io_card.h"
#include "links/link_status_view.h"
#include "links/ports.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"

namespace kelmar {

class IoImage;
class Acquisition;
class Alarms;
class WeighingSequencer;
class ScanCycle;
class ShippingLink;
class AmmeterLink;
class MimicModel;
class PortSettingsModel;
class PlantCommands;
class ConfirmDialog;
class WorkDateDialog;
class MainScreenModel;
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
    /// True once loadMain has run; the ticks do nothing before.
    bool started() const { return parts_ != nullptr; }

    /// Every 30 ms: the scan.
    void scanTick();
    /// Every 50 ms: the mimic's clock, the shipping link's receive and the ammeter
    /// receive (each unless its port's lamp is lit), then the ports' kept-back bytes.
    void linkTick();
    /// Every 200 ms: the ammeter poll.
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
    const Clock& clock() const { return *env_.clock; }
    MimicView& mimicView() { return mimic_; }
    MainScreenView& mainScreen() { return mainScreen_; }
    LinkStatusView& linkStatus() { return linkStatus_; }
    Ports& ports() { return ports_; }
    /// The installation date shown on the start-up window ("설치일:" and the date).
    const std::string& setupDateCaption() const { return setupDateCaption_; }

    /// The parts brought up by loadMain; only valid once started().
    IoImage& io();
    ShippingLink& shippingLink();
    MimicModel& mimicModel();
    PortSettingsModel& portSettings();
    PlantCommands& commands();
    MainScreenModel& mainScreenModel();
    /// The dialogs the main screen opens; the windows draw them.
    ConfirmDialog& confirmDialog();
    WorkDateDialog& workDateDialog();
    /// The mix design screen and the manual order entry strip.
    DesignEditorModel& designEditor();
    OrderEntryModel& orderEntry();

private:
    struct Parts;

    void initScreen();
    void bringCardUp();
    void writeBellAndAutoLamps();

    AppEnvironment env_;
    Plant plant_;
    SettingsStore settings_;
    MimicView mimic_;
    MainScreenView mainScreen_;
    LinkStatusView linkStatus_;
    std::array<PosixSerialPort, kRoleCount> serialPorts_{};
    Ports ports_;
    IoCard* card_ = nullptr;
    std::unique_ptr<Parts> parts_;
    std::string setupDateCaption_;
    bool ended_ = false;
    long long scans_ = 0;
};

}  // namespace kelmar
