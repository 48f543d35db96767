#include "control/output_sink.h"

#include <utility>

namespace kelmar {

void sendQueuedOutput(Plant& plant, OutputSink& sink) {
    if (plant.OutQueue.empty()) return;
    const OutItem item = std::move(plant.OutQueue.front());
    plant.OutQueue.erase(plant.OutQueue.begin());
    if (item.kind == kOutputPrint || item.kind == kOutputShipping) sink.send(item.kind, item.text);
}

void MemoryOutputSink::send(int kind, const std::string& text) {
    if (kind == kOutputPrint && !printerOpen) return;
    sent.push_back(Sent{kind, text});
}

}  // namespace kelmar
