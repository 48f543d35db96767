/*
 * Turns the program's argument list into a CommandLine, or into an Error that names the first
 * problem found. A small Reader walks the arguments once: take() gives each option's name and
 * keeps aside the value of a "--name=value" form, and value() returns that kept value or else uses
 * up the next argument. parseCommandLine sorts each name into a flag, which must not carry a
 * value, or a value option, whose text is checked on the spot. Once every argument is read, it
 * checks the options that only work together. usageText returns the help text for these options.
 */
#include "app/command_line.h"

#include "io/modbus_endpoint.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "app/sim_operator.h"

namespace kelmar {

namespace {

// A whole decimal number and nothing else ("60", not "60s" or " 60").
std::optional<long> wholeNumber(std::string_view text) {
    // from_chars skips no whitespace and must use up the whole text, so "60s" stops at 's' and "
    // 60" fails at once; both give nullopt. A leading '-' is accepted ("-3" gives -3), so callers
    // check the range. A number too large for long sets ec to result_out_of_range and is refused.
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// A finite decimal number and nothing else.
std::optional<double> decimalNumber(std::string_view text) {
    // The same whole-text rule applies. from_chars reads "inf" and "nan" as doubles, and isfinite
    // refuses them. A value such as "1e999" sets result_out_of_range and is refused.
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Each failure in parseCommandLine returns through this, so the caller gets only the first
// problem.
Error bad(std::string_view what) { return makeError(std::string(what)); }

// Holds a reference to the argument list, so the list must outlive the reader; parseCommandLine
// keeps both on its own stack.
class Reader {
public:
    explicit Reader(const std::vector<std::string>& args) : args_(args) {}

    bool done() const { return next_ >= args_.size(); }

    // The next option's name, with an "=value" part kept aside for value().
    std::string take() {
        // Only "--" options are split, and only at their first '=': "--port=2=/dev/ttyS1" gives
        // the name "--port" and the value "2=/dev/ttyS1". "-h=x" stays whole and is rejected as an
        // unknown argument.
        std::string arg = args_[next_++];
        // Cleared on every take, so a value given inline to one option never reaches the next one.
        inline_.reset();
        if (arg.rfind("--", 0) == 0) {
            if (const auto eq = arg.find('='); eq != std::string::npos) {
                inline_ = arg.substr(eq + 1);
                arg.resize(eq);
            }
        }
        return arg;
    }

    // The value of the option just taken: after "=", or the next argument.
    std::optional<std::string> value() {
        // exchange empties the kept value, so a second call goes on to the following argument.
        if (inline_) return std::exchange(inline_, std::nullopt);
        // An option that ends the list has no value; the caller reports "needs a value".
        if (done()) return std::nullopt;
        // The next argument is taken as the value whatever it looks like, so "--data-dir
        // --headless" sets the data folder to "--headless".
        return args_[next_++];
    }

    // An option without a value must not be given one.
    bool hasInlineValue() const { return inline_.has_value(); }

private:
    const std::vector<std::string>& args_;
    std::size_t next_ = 0;
    std::optional<std::string> inline_;
};

}  // namespace

Result<CommandLine> parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    Reader in(args);
    while (!in.done()) {
        const std::string name = in.take();
        const bool flag = name == "--headless" || name == "--demo" || name == "--stats" || name == "--help" ||
                          name == "-h";
        if (flag) {
            // "--headless=1" is refused here, not ignored.
            if (in.hasInlineValue()) return bad(name + " takes no value");
            if (name == "--headless") cl.headless = true;
            if (name == "--demo") cl.demo = true;
            if (name == "--stats") cl.stats = true;
            if (name == "--help" || name == "-h") cl.help = true;
            continue;
        }
        const bool known = name == "--data-dir" || name == "--io" || name == "--port" || name == "--speed" ||
                           name == "--run-for" || name == "--link" || name == "--operator" || name == "--snapshot" ||
                           name == "--keys" || name == "--io-map" || name == "--miscalibrate";
        if (!known) return bad("unknown argument \"" + name + "\"");
        const std::optional<std::string> value = in.value();
        if (!value) return bad(name + " needs a value");
        const std::string& v = *value;

        if (name == "--data-dir") {
            if (v.empty()) return bad("--data-dir needs a folder");
            cl.dataDir = v;
        } else if (name == "--io") {
            if (v == "sim") {
                cl.io = IoChoice::Simulated;
            } else if (v == "none") {
                cl.io = IoChoice::None;
            } else if (v.rfind("modbus://", 0) == 0) {
                // The address is parsed only to check it; the text itself is stored as it was
                // given.
                if (Result<ModbusEndpoint> address = ModbusEndpoint::parse(v); !address) return bad("--io: " + address.error().message);
                cl.io = IoChoice::Modbus;
                cl.ioAddress = v;
            } else {
                return bad("--io takes sim or none, or modbus://HOST[:PORT][?unit=N], not \"" + v + "\"");
            }
        } else if (name == "--io-map") {
            if (v.empty()) return bad("--io-map needs a file");
            cl.ioMap = v;
        } else if (name == "--port") {
            // The value is split at its first '=': "2=/dev/ttyUSB0" gives port 2 and the device
            // "/dev/ttyUSB0". Without an '=', number is nullopt and the range error below is
            // reported.
            const auto eq = v.find('=');
            const std::optional<long> number = eq == std::string::npos ? std::nullopt : wholeNumber(v.substr(0, eq));
            // Port numbers are kept as two digits in the settings.
            if (!number || *number < 1 || *number > 99) return bad("--port takes N=DEVICE with N from 1 to 99");
            const std::string device = v.substr(eq + 1);
            if (device.empty()) return bad("--port " + std::to_string(*number) + " names no device");
            // emplace leaves an existing entry alone and returns false, so a port number given
            // twice is refused instead of replaced.
            if (!cl.portDevices.emplace(static_cast<int>(*number), device).second) {
                return bad("--port " + std::to_string(*number) + " is given twice");
            }
        } else if (name == "--speed") {
            const std::optional<double> speed = decimalNumber(v);
            if (!speed || *speed <= 0) return bad("--speed takes a number above 0");
            cl.speed = *speed;
        } else if (name == "--run-for") {
            const std::optional<double> seconds = decimalNumber(v);
            // Zero is allowed here, unlike --speed, which must be above 0.
            if (!seconds || *seconds < 0) return bad("--run-for takes seconds, 0 or more");
            cl.runForS = *seconds;
        } else if (name == "--link") {
            if (v != "on" && v != "off") return bad("--link takes on or off");
            cl.link = v == "on";
        } else if (name == "--snapshot") {
            if (v.empty()) return bad("--snapshot needs a folder");
            cl.snapshotDir = v;
        } else if (name == "--operator") {
            if (v != "auto") return bad("--operator takes auto");
            cl.autoOperator = true;
        } else if (name == "--miscalibrate") {
            const std::optional<long> scale = wholeNumber(v);
            if (!scale || *scale < 1 || *scale > 16) return bad("--miscalibrate takes a scale from 1 to 16");
            // The option can be repeated, and each scale is appended in the order given.
            cl.miscalibrated.push_back(static_cast<int>(*scale));
        } else if (name == "--keys") {
            // The script is parsed only to check it; the raw text is what is kept.
            const auto script = parseKeyScript(v);
            if (!script) return bad("--keys: " + script.error().message);
            cl.keys = v;
        }
    }
    // These checks run after the loop, so options may come in any order: "--keys X --operator
    // auto" passes as well as the reverse.
    if (!cl.keys.empty() && !cl.autoOperator) return bad("--keys needs the simulated operator (--operator auto)");
    if (cl.io == IoChoice::Modbus && cl.ioMap.empty()) return bad("--io modbus://... needs --io-map FILE");
    if (cl.io != IoChoice::Modbus && !cl.ioMap.empty()) return bad("--io-map goes with --io modbus://...");
    if (cl.demo && cl.io == IoChoice::None) return bad("--demo needs the simulated plant (--io sim or kelmar-simplant)");
    if (cl.autoOperator && cl.io != IoChoice::Simulated) return bad("--operator auto needs the simulated plant (--io sim)");
    if (!cl.miscalibrated.empty() && cl.io != IoChoice::Simulated) return bad("--miscalibrate needs the simulated plant (--io sim)");
    return cl;
}

std::string usageText() {
    return "Usage: kelmar [options]\n"
           "The plant controller of a ready-mixed concrete plant.\n"
           "\n"
           "  --data-dir DIR     the data folder (default ~/ZiRever)\n"
           "  --io sim|none      the I/O card: the simulated plant (default) or none\n"
           "  --io modbus://HOST[:PORT][?unit=N]\n"
           "                     remote I/O speaking Modbus TCP (port 502, unit 1 by default);\n"
           "                     needs --io-map\n"
           "  --io-map FILE      where the card's rows and channels live on the remote I/O\n"
           "  --port N=DEVICE    serial port number N is the device DEVICE, e.g. --port 2=/dev/ttyUSB0;\n"
           "                     repeatable\n"
           "  --speed N          with the simulated plant: the clock runs N times real time\n"
           "  --headless         no windows; the screen models still run\n"
           "  --run-for S        end the work after S seconds of plant time, as if the end of work\n"
           "                     had been confirmed\n"
           "  --link on|off      switch the shipping link at start as the operator's switch would\n"
           "  --operator auto    a simulated operator gives the start commands and answers alarms\n"
           "  --keys SCRIPT      ... and first types SCRIPT on the panel: F1..F8, Enter, Up, Down, Left,\n"
           "                     Right, Erase, Order, K<row>.<bit>, digits, wait=S, click=NAME\n"
           "  --demo             the simulated shipping office sends a few orders, link on\n"
           "  --miscalibrate S   the simulated load cell of scale S reads 7 % low with its zero moved\n"
           "                     from the stored calibration: a scale to calibrate with test weights\n"
           "  --stats            print the time to the first scan and the peak memory at the end\n"
           "  --snapshot DIR     save pictures of both windows in DIR while a batch weighs and at the end\n"
           "  --help             this text\n"
           "  --version          the program's version\n";
}

}  // namespace kelmar
