#include "io/modbus_endpoint.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace kelmar {

namespace {

// Only a text that is wholly an int passes; empty or trailing text gives nothing.
std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

Result<ModbusEndpoint> ModbusEndpoint::parse(const std::string& url) {
    constexpr std::string_view scheme = "modbus://";
    // rfind at position 0 is a prefix test.
    if (url.rfind(scheme, 0) != 0) return makeError("the I/O address must begin with modbus://");
    std::string_view rest = std::string_view(url).substr(scheme.size());
    ModbusEndpoint e;
    std::string_view query;
    if (const std::size_t q = rest.find('?'); q != std::string_view::npos) {
        query = rest.substr(q + 1);
        rest = rest.substr(0, q);
    }
    std::string_view host = rest;
    // The last colon splits off the port, except when the text holds ']', which is then taken
    // whole as the host; without a colon the port keeps its default.
    if (const std::size_t colon = rest.rfind(':'); colon != std::string_view::npos && rest.find(']') == std::string_view::npos) {
        host = rest.substr(0, colon);
        const auto port = wholeNumber(rest.substr(colon + 1));
        if (!port || *port < 1 || *port > 65535) return makeError("the port of " + url + " must be 1 to 65535");
        e.port = *port;
    }
    // A host containing a slash, a space or '@' is refused.
    if (host.empty() || host.find_first_of("/ @") != std::string_view::npos) return makeError(url + " names no host");
    e.host = std::string(host);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const std::size_t eq = pair.find('=');
        const std::string_view key = pair.substr(0, eq);
        // A pair without '=' or with a non-numeric value gets -1, which neither key accepts, so it
        // ends in the error; a key given twice keeps its last value.
        const int value = eq == std::string_view::npos ? -1 : wholeNumber(pair.substr(eq + 1)).value_or(-1);
        if (key == "unit" && value >= 0 && value <= 255) {
            e.unit = value;
        } else if (key == "timeout_ms" && value >= 1 && value <= 1000) {
            e.timeoutMs = value;
        } else {
            return makeError("\"" + std::string(pair) + "\" in " + url + ": use unit=0..255 or timeout_ms=1..1000");
        }
    }
    return e;
}

std::string ModbusEndpoint::text() const { return host + ":" + std::to_string(port); }

bool ModbusEndpoint::loopback() const {
    // Any host text starting with "127." counts as local.
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

}  // namespace kelmar
