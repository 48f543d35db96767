#include "control/output_sink.h"

#include <utility>

namespace kelmar {

void sendQueuedOutput(Plant& plant, OutputSink& sink) {
    if (plant.OutQueue.empty()) return;
    const OutItem item = std::move(plant.OutQueue.front());
    plant.OutQueue.erase(plant.OutQueue.begin());
    // An entry of any other kind has no port and is dropped.
    if (item.kind == OutKind::PrintPiece || item.kind == OutKind::ShippingFrame) sink.send(item.kind, item.text);
}

void MemoryOutputSink::send(OutKind kind, const std::string& text) {
    if (kind == OutKind::PrintPiece && !printerOpen) return;
    sent.push_back(Sent{kind, text});
}

}  // namespace kelmar
