#pragma once
// Where the scan's queued output goes: pieces of print lines for the printer
// port and frames for the shipping office. The serial links provide the sink
// over the real ports; the in-memory sink keeps what was sent, for the
// simulator's display and for tests.
#include <string>
#include <vector>

#include "core/plant.h"

namespace kelmar {

class OutputSink {
public:
    virtual ~OutputSink() = default;
    /// Sends one queued entry to the printer or the shipping office. Called by
    /// the scan's first step, at most once per scan. A print piece for a printer
    /// port that is not open is dropped by the sink without trace.
    virtual void send(OutKind kind, const std::string& text) = 0;
};

/// The scan's first step: takes the oldest entry off `plant.OutQueue`, if any, and hands
/// it to `sink` (an entry of any other kind has no port and is dropped). The entry leaves
/// the queue whether the port could take it or not; at most one per call.
/// Called by the scan, and by tests that drive the output without a whole scan.
void sendQueuedOutput(Plant& plant, OutputSink& sink);

/// A sink that keeps, in order, every entry that reached an open port.
class MemoryOutputSink final : public OutputSink {
public:
    struct Sent {
        OutKind kind = OutKind::PrintPiece;
        std::string text;
        bool operator==(const Sent&) const = default;
    };

    /// Records the entry, or drops a print piece while the printer port is closed.
    void send(OutKind kind, const std::string& text) override;

    /// Whether the printer port counts as open; set by the simulator and tests.
    bool printerOpen = true;
    /// What was sent, oldest first.
    std::vector<Sent> sent;
};

}  // namespace kelmar
