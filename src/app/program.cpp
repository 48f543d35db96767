#include "app/program.h"

#include <atomic>
#include <csignal>
#include <fstream>
#include <memory>
#include <ostream>

#include "app/application.h"
#include "app/plant_make_up.h"
#include "app/plant_runner.h"
#include "app/seed_plant.h"
#include "app/sim_operator.h"
#include "screens/main_screen_model.h"
#include "app/sim_site.h"
#include "core/data_folder.h"
#include "core/format.h"
#include "io/io_map.h"
#include "io/modbus_endpoint.h"
#include "links/ports.h"
#include "control/plant_commands.h"
#include "platform/diag_log.h"
#include "platform/fleet_outbox.h"

namespace kelmar {

namespace {

std::atomic<bool> stopRequested{false};

extern "C" void onStopSignal(int) { stopRequested.store(true); }

// The device a site gave port number n: the command line first, then the per-user
// setting; empty when neither names one.
std::string mappedDevice(const CommandLine& cl, const SettingsStore& store, int n) {
    if (auto found = cl.portDevices.find(n); found != cl.portDevices.end()) return found->second;
    return store.get("QuPanel", "Ports", "Com" + std::to_string(n), "");
}

std::string milliseconds(std::chrono::steady_clock::duration d) {
    return formatNumber(std::chrono::duration<double, std::milli>(d).count(), "0.0");
}

void printStats(std::ostream& out, const PlantRunner& runner, const Application& app,
                std::chrono::steady_clock::time_point launchedAt) {
    if (const auto first = runner.firstScanAt()) out << "launch to first scan: " << milliseconds(*first - launchedAt) << " ms\n";
    out << "plant time: " << formatNumber(runner.plantSeconds(), "0.0") << " s in "
        << formatNumber(runner.wallSeconds(), "0.00") << " s of real time, " << app.scans() << " scans\n";
    out << runner.latenessReport();
    if (const auto hwm = procStatusKb("VmHWM")) out << "peak resident memory (VmHWM): " << *hwm << " kB\n";
    if (const auto rss = procStatusKb("VmRSS")) out << "resident memory at the end (VmRSS): " << *rss << " kB\n";
}

// The remote I/O's card, once its map is known to place everything the plant of the
// data folder uses; a map that does not is refused before anything starts.
Result<std::unique_ptr<IoCard>> makeRemoteCard(const CommandLine& cl, const std::filesystem::path& dataDir,
                                               const Clock& clock, const RemoteCardMaker& maker, AppEnvironment& env) {
    if (!maker) return makeError("this build has no Modbus I/O");
    Result<IoMap> map = loadIoMap(cl.ioMap);
    if (!map) return map.error();
    Plant plant;
    if (Status loaded = loadPlantMakeUp(plant, dataDir, clock); !loaded) {
        diag().write("start-up", "plant make-up for the I/O map: " + loaded.error().message);
    }
    if (Status covered = checkIoMapCovers(*map, plant); !covered) {
        return makeError(cl.ioMap.string() + ": " + covered.error().message);
    }
    std::unique_ptr<IoCard> card = maker(cl.ioAddress, *map, clock);
    if (!card) return makeError("cannot use " + cl.ioAddress);
    env.moistureProbes = map->probes();
    env.probeFallbackBatches = map->probeFallbackBatches;
    return card;
}

}  // namespace

std::optional<long> procStatusKb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) != 0) continue;
        const double kb = val(line.substr(key.size() + 1));
        return static_cast<long>(kb);
    }
    return std::nullopt;
}

int runProgram(const CommandLine& cl, std::ostream& out, std::ostream& err,
               std::chrono::steady_clock::time_point launchedAt, const WindowedRun& windows,
               const RemoteCardMaker& remoteCard, const FleetMirrorMaker& fleetMirror) {
    // A stop asked for at any moment from here on ends the work in order, even one that
    // comes while the program is still starting.
    stopRequested.store(false);
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);

    const bool withWindows = !cl.headless && windows;
    if (!cl.headless && !windows) out << "kelmar: built without windows; running headless.\n";

    const std::filesystem::path dataDir = cl.dataDir.empty() ? defaultDataFolder() : cl.dataDir;
    const bool simulated = cl.io == IoChoice::Simulated;

    std::unique_ptr<Clock> clock;
    VirtualClock* virtualClock = nullptr;
    if (cl.speed) {
        auto v = std::make_unique<VirtualClock>(SystemClock().now());
        virtualClock = v.get();
        clock = std::move(v);
    } else {
        clock = std::make_unique<SystemClock>();
    }

    // The plant process on this machine simulates the plant a fresh folder is seeded
    // with, so a controller pointed at it seeds an empty folder as on the simulated card.
    const bool localPlant = cl.io == IoChoice::Modbus && ModbusEndpoint::parse(cl.ioAddress).valueOr({}).loopback();
    if ((simulated || localPlant) && dataFolderIsEmpty(dataDir)) {
        if (Status seeded = seedDataFolder(dataDir, *clock); !seeded) {
            err << "kelmar: the data folder could not be seeded completely: " << seeded.error().message << "\n";
        } else {
            out << "kelmar: seeded " << dataDir.string() << " with the simulated plant\n";
        }
    }

    AppEnvironment env;
    std::unique_ptr<IoCard> remote;
    if (cl.io == IoChoice::Modbus) {
        Result<std::unique_ptr<IoCard>> made = makeRemoteCard(cl, dataDir, *clock, remoteCard, env);
        if (!made) {
            err << "kelmar: " << made.error().message << "\n";
            return kUsageExitStatus;
        }
        remote = std::move(*made);
    }

    SettingsStore mapping(SettingsStore::defaultPath());
    std::unique_ptr<SimulatedSite> site;
    env.dataDir = dataDir;
    env.settingsFile = SettingsStore::defaultPath();
    env.clock = clock.get();
    // A demonstration against the plant process keeps the simulated serial peers.
    if (simulated || (remote && cl.demo)) {
        site = std::make_unique<SimulatedSite>(
            *clock, [&](int n) { return mappedDevice(cl, mapping, n); }, dataDir / "sim");
        // A scale to calibrate: its cell gives 7 % fewer counts per kg than the stored span
        // says and rests 35 counts above the stored zero count.
        for (int scale : cl.miscalibrated) site->miscalibrate(scale, 0.93, 395);
        env.devicePath = [&site](int n) { return site->devicePath(n); };
    }
    if (remote) {
        env.card = [&remote](const Plant&) { return remote.get(); };
    } else if (simulated) {
        env.card = [&site](const Plant& plant) { return site->makeCard(plant); };
    }
    if (!site) {
        env.devicePath = [&](int n) {
            const std::string device = mappedDevice(cl, mapping, n);
            return device.empty() ? defaultDevicePath(n) : device;
        };
    }

    // Declared before the application, so that it ends after it.
    std::unique_ptr<FleetMirrorWatch> mirror;
    Application app(std::move(env));
    if (site) {
        site->watchPorts(app.ports());
        app.ports().setFarEnd([&site] { return site->peerActivity(); });
    }
    app.start();
    // The batches left unfinished by the last run are stored by now; the mirror sends
    // whatever the outbox holds from here on, on its own thread.
    if (fleetMirror) mirror = fleetMirror(dataDir);
    if (mirror) app.watchFleetMirror(mirror.get());

    const bool wantLink = cl.demo || cl.link.value_or(app.plant().ShippingLinkOn);
    if (wantLink != app.plant().ShippingLinkOn) app.commands().switchShippingLink();
    if (site && cl.demo) site->startDemo(SimulatedSite::demoOrders());

    std::unique_ptr<SimOperator> simOperator;
    if (cl.autoOperator && site && site->card()) simOperator = std::make_unique<SimOperator>(*site->card(), *clock);
    if (simOperator && !cl.keys.empty()) {
        // The hand-entry grid and its buttons are reached by the mouse: a script's
        // clicks go to the main screen model as the window's clicks do.
        MainScreenModel& main = app.mainScreenModel();
        simOperator->setScript(parseKeyScript(cl.keys).valueOr({}), [&main](const std::string& name) {
            if (name.rfind("printCell", 0) == 0 && name.size() == 10) return main.printEntry().clickCell(name[9] - '0');
            if (name == "cmdSavePrint") return main.savePrintButton();
            if (name == "cmdPrintOnly") return main.printButton();
            return false;
        });
    }

    PlantRunner::Options options;
    options.virtualClock = virtualClock;
    options.speed = cl.speed.value_or(1);
    options.runForS = cl.runForS;
    options.stop = &stopRequested;
    options.publishViews = withWindows;
    PlantRunner runner(app, options);
    if (simOperator) runner.beforeScan([&] { simOperator->act(); });
    if (site) runner.afterLink([&] { site->pump(); });

    int status = 0;
    if (withWindows) {
        WindowedRunContext context{runner, virtualClock != nullptr, site ? site->card() : nullptr,
                                   [&] { if (site) site->pump(); }, launchedAt};
        status = windows(context);
    } else {
        // The same plant thread as with windows; this thread only waits for it.
        runner.start();
        runner.join();
    }
    // The last batches of the day reach the central database before the program ends
    // when it answers; otherwise the outbox keeps them for the next start.
    if (mirror) mirror->finish(std::chrono::seconds(5));
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);

    if (site) site->pump();  // the printer takes what the last ticks sent
    out << "kelmar: work ended after " << formatNumber(runner.plantSeconds(), "0.0") << " s of plant time\n";
    if (cl.stats) printStats(out, runner, app, launchedAt);
    if (cl.stats && simOperator) {
        out << "simulated operator: " << simOperator->weighingStarts() << " weighing starts, "
            << simOperator->dischargeStarts() << " discharge starts, " << simOperator->alarmAnswers()
            << " alarm answers\n";
    }
    return status;
}

}  // namespace kelmar
