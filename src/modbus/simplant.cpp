/*
 * Runs the plant process. It parses its command line, describes its options, and runs the
 * simulated plant behind a PlantServer. runSimplant loads the I/O map and the plant's make-up and
 * checks that the map covers that plant. It then builds a SimulatedCard on a virtual clock and
 * hands that card to the server. Link faults go to the server, probe faults to the card's moisture
 * probes, and any other fault to the plant. The main loop advances the virtual clock to real time
 * times the speed, serves requests, and lets the simulated operator act, until stop is set or the
 * run-for time of plant time has passed.
 */
#include "modbus/simplant.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ostream>
#include <pthread.h>
#include <sched.h>

#include "app/plant_make_up.h"
#include "app/sim_operator.h"
#include "core/format.h"
#include "io/modbus_endpoint.h"
#include "sim/fault_names.h"
#include "sim/sim_config.h"
#include "sim/simulated_card.h"

namespace kelmar {

namespace {

// The simulated site of the controller uses the same seed: the same gates and noise.
constexpr std::uint32_t kPlantSeed = 7;
// This is the longest one loop pass sleeps in select. It bounds how far the plant clock, the
// operator and the stop flag can fall behind.
constexpr int kServeWaitMs = 2;
// The real-time priority the controller's plant thread asks for; the plant asks for the same.
constexpr int kRealTimePriority = 10;

std::optional<double> positiveNumber(const std::string& text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a finite number of zero or more. "2.5" gives 2.5, while "-1", "2s"
    // and "" give nothing.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value) || value < 0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

Result<SimplantOptions> parseSimplantOptions(const std::vector<std::string>& args) {
    SimplantOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Only arguments that start with "--" are split at their first '=', so "--speed=2" gives
        // the name "--speed" and the value "2".
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        if (name == "--help" || name == "-h" || name == "--listen-any") {
            if (inlineValue) return makeError(name + " takes no value");
            if (name == "--listen-any") o.listenAny = true; else o.help = true;
            continue;
        }
        std::optional<std::string> value = inlineValue;
        // Without an inline value, the next argument is consumed as the value, even if it begins
        // with "--".
        if (!value && i + 1 < args.size()) value = args[++i];
        if (!value) return makeError(name + " needs a value");
        const std::string& v = *value;
        if (name == "--listen") {
            // Port 0 is allowed here: the system picks a free one.
            const std::size_t colon = v.rfind(':');
            const auto port = colon == std::string::npos ? std::nullopt : positiveNumber(v.substr(colon + 1));
            if (!port || colon == 0 || *port > 65535 || *port != std::floor(*port)) {
                return makeError("--listen takes HOST:PORT, not \"" + v + "\"");
            }
            o.host = v.substr(0, colon);
            o.port = static_cast<int>(*port);
        } else if (name == "--io-map") {
            o.ioMap = v;
        } else if (name == "--speed") {
            const auto speed = positiveNumber(v);
            if (!speed || *speed <= 0) return makeError("--speed takes a number above 0");
            o.speed = *speed;
        } else if (name == "--fault") {
            SimFaults probe;
            // The text must be exactly "probe-broken-" followed by G or S and a digit from 1 to 5,
            // such as "probe-broken-S3" (15 characters).
            const bool probeFault = v.size() == 15 && v.rfind("probe-broken-", 0) == 0 &&
                                    (v[13] == 'G' || v[13] == 'S') && v[14] >= '1' && v[14] <= '5';
            // Each fault is checked against a scratch SimFaults only to test its name. The faults
            // are applied for real in runSimplant.
            if (!linkFaultNamed(v) && !probeFault && !applyFaultNamed(probe, v)) {
                return makeError("--fault: unknown fault \"" + v + "\"");
            }
            o.faults.push_back(v);
        } else if (name == "--data-dir") {
            o.dataDir = v;
        } else if (name == "--operator") {
            if (v != "auto") return makeError("--operator takes auto");
            o.autoOperator = true;
        } else if (name == "--watchdog") {
            const auto s = positiveNumber(v);
            if (!s) return makeError("--watchdog takes seconds, 0 for none");
            // Zero is accepted here, and the server treats it as no watchdog.
            o.watchdogS = *s;
        } else if (name == "--run-for") {
            const auto s = positiveNumber(v);
            if (!s) return makeError("--run-for takes seconds");
            o.runForS = *s;
        } else {
            return makeError("unknown argument \"" + name + "\"");
        }
    }
    // With --help, the map and the listen address are not required, so the usage text can always
    // be shown.
    if (o.help) return o;
    if (o.ioMap.empty()) return makeError("--io-map FILE is needed");
    ModbusEndpoint at;
    at.host = o.host;
    // Only the host is set on the endpoint, just to ask whether it names the loopback.
    if (!at.loopback() && !o.listenAny) {
        return makeError("--listen " + o.host + " is not this machine's loopback; add --listen-any to open the plant to the network");
    }
    return o;
}

std::string simplantUsage() {
    return std::string("Usage: kelmar-simplant --io-map FILE [options]\n"
                       "The simulated plant of kelmar, served over Modbus TCP.\n"
                       "\n"
                       "  --io-map FILE      where the rows and channels live (the controller's map)\n"
                       "  --listen HOST:PORT where to listen (default 127.0.0.1:1502; port 0 takes a free one)\n"
                       "  --listen-any       allow a HOST other than the loopback\n"
                       "  --speed N          the plant's clock runs N times real time (as kelmar --speed N)\n"
                       "  --data-dir DIR     the plant's scales and bins from this data folder (default: the\n"
                       "                     plant kelmar seeds into an empty folder)\n"
                       "  --fault NAME       start with a fault (below); repeatable\n"
                       "  --operator auto    a simulated operator presses the start keys and answers alarms\n"
           "  --watchdog S       outputs off after S seconds without a request (default 1; 0 never)\n"
           "  --run-for S        end after S seconds of plant time\n"
           "  --help             this text\n"
           "  --version          the program's version\n"
           "\n"
           "Faults: ") +
           std::string(faultNamesText()) +
           ";\n"
           "the link: link-exceptions, link-drop, link-silent, link-slow;\n"
           "a moisture probe of the map: probe-broken-G1..G5, probe-broken-S1..S5\n";
}

int runSimplant(const SimplantOptions& options, std::ostream& out, std::ostream& err, const std::atomic<bool>& stop) {
    Result<IoMap> map = loadIoMap(options.ioMap);
    if (!map) {
        err << "kelmar-simplant: " << map.error().message << "\n";
        // Exit code 2 marks a map that cannot be used, and 1 marks a plant folder or a listen that
        // fails.
        return 2;
    }
    const auto realStart = std::chrono::steady_clock::now();
    // The plant's clock starts at the wall-clock time and then moves only through advanceMs below.
    VirtualClock clock(SystemClock().now());
    Plant plant;
    if (options.dataDir.empty()) {
        configureTypicalPlant(plant);
    } else if (Status loaded = loadPlantMakeUp(plant, options.dataDir, clock); !loaded) {
        err << "kelmar-simplant: " << options.dataDir.string() << ": " << loaded.error().message << "\n";
        return 1;
    }
    if (Status covered = checkIoMapCovers(*map, plant); !covered) {
        err << "kelmar-simplant: " << options.ioMap.string() << ": " << covered.error().message << "\n";
        return 2;
    }

    SimulatedCard card(clock, SimPlantConfig::fromPlant(plant, kPlantSeed));
    (void)card.initialize();
    // The probes the map reads sit in their bins' gates.
    for (const MapItem& probe : map->probes()) card.fitProbes(plant, {probe.number});
    PlantServer server(card, *map, clock);
    server.setWatchdogS(options.watchdogS);
    for (const std::string& fault : options.faults) {
        if (const auto link = linkFaultNamed(fault)) {
            // Each link fault replaces the one before, so the last one named takes effect.
            server.setLinkFault(*link);
        } else if (fault.rfind("probe-broken-", 0) == 0) {
            // probe-broken-S1: the loop of S1's moisture probe is open.
            const std::string bin = fault.substr(13);
            for (const MapItem& probe : map->probes()) {
                if (probeBinName(probe.number) == bin) card.wet().breakProbe(probe.number, true);
            }
        } else {
            (void)applyFaultNamed(card.plant().faults(), fault);
        }
    }
    if (Status listening = server.listen(options.host, options.port); !listening) {
        err << "kelmar-simplant: " << listening.error().message << "\n";
        return 1;
    }
    out << "kelmar-simplant: listening on " << options.host << ":" << server.port() << std::endl;

    std::optional<SimOperator> simOperator;
    if (options.autoOperator) simOperator.emplace(card, clock);
    // The modules this process stands for have processors of their own and answer
    // whatever else the computer is doing; the process asks to run ahead of the other
    // work on the machine (compiling, drawing) as the controller's plant thread does,
    // and keeps the normal priority where the system refuses. It sleeps in `serve`.
    sched_param param{};
    param.sched_priority = kRealTimePriority;
    (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    double plantS = 0;
    while (!stop.load()) {
        // The plant's clock follows real time at the chosen speed.
        const double realS = std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
        const double dueS = realS * options.speed;
        if (dueS > plantS) {
            // The clock moves in whole milliseconds, and plantS grows only by what was stepped. At
            // speed 1, a lag of 2.5 ms advances 2 ms and carries the remaining 0.5 ms into the
            // next pass.
            const auto stepMs = static_cast<std::int64_t>((dueS - plantS) * 1000.0);
            clock.advanceMs(stepMs);
            plantS += static_cast<double>(stepMs) / 1000.0;
        }
        server.serve(kServeWaitMs);
        if (simOperator) simOperator->act();
        // The run-for limit is checked against plant seconds, so at --speed 10 a --run-for 60 ends
        // after about 6 real seconds.
        if (options.runForS && plantS >= *options.runForS) break;
    }
    out << "kelmar-simplant: " << server.answered() << " requests answered in " << formatNumber(plantS, "0.0")
        << " s of plant time" << std::endl;
    return 0;
}

}  // namespace kelmar
