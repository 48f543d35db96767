// Feeds arbitrary bytes to the ammeter link and its frame parser. Nothing may crash, the
// buffer stays within its limit, and every raw value is a number the four-digit fields can
// carry.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_check.h"
#include "links/ammeter_link.h"
#include "platform/frame_buffer.h"
#include "platform/diag_log.h"
#include "support/fake_serial_port.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Port failures are logged; a fuzz run keeps its log in memory, not in the user's folder.
    static kelmar::DiagLog memoryLog{std::filesystem::path{}};
    static kelmar::ScopedDiagLog useMemoryLog{memoryLog};
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (int value : kelmar::parseAmmeterPayload(bytes)) fuzz_check(value >= 0 && value <= 9999);
    fuzz_check(kelmar::fitAmmeterPayload(bytes).size() == kelmar::kAmmeterPayloadChars);

    kelmar::Plant plant;
    kelmar::testing::FakeSerialPort print, shipping, ammeter;
    kelmar::LinkStatusView status;
    kelmar::PortAssignments roles;
    roles[kelmar::kAmmeterRole] = {3, "9600,n,8,1"};
    kelmar::Ports ports{print, shipping, ammeter, status, [](int n) { return kelmar::defaultDevicePath(n); }};
    ports.openPorts(roles);
    kelmar::AmmeterLink link{plant, ports, status};

    const std::size_t piece = size > 0 ? 1 + data[0] % 80 : 1;
    for (std::size_t pos = 0; pos < size; pos += piece) {
        ammeter.feed(std::string_view(bytes).substr(pos, piece));
        link.pollTick();
        link.receiveTick();
        fuzz_check(link.buffer().size() <= kelmar::kAmBufferLimit ||
                   kelmar::cp949CharCount(link.buffer()) <= kelmar::kAmBufferLimit);
        for (int i = 1; i <= kelmar::kAmmeterCount; ++i) {
            fuzz_check(plant.AmmeterRaw[i] >= 0 && plant.AmmeterRaw[i] <= 9999);
        }
    }
    fuzz_check(ammeter.written().find_first_not_of('Q') == std::string::npos);
    return 0;
}
