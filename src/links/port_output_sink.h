#pragma once
// The scan's queued output reaching the real serial ports: print pieces go to the
// print port through PrBpOut, messages for the shipping office through
// ChehaCommOutPut. A port whose lamp is lit takes nothing and the entry is lost,
// as the plant has always done; nothing is retried.
#include <string>

#include "control/output_sink.h"
#include "links/ports.h"

namespace kelmar {

class PortOutputSink final : public OutputSink {
public:
    /// Built once by the application over its ports; the ports outlive the sink.
    explicit PortOutputSink(Ports& ports) : ports_(ports) {}

    /// Kind 1 to the print port, kind 2 to the shipping port; any other kind nowhere.
    void send(OutKind kind, const std::string& text) override;

private:
    Ports& ports_;
};

}  // namespace kelmar
