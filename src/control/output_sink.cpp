#include "control/output_sink.h"

namespace kelmar {

void MemoryOutputSink::send(int kind, const std::string& text) {
    if (kind == kOutputPrint && !printerOpen) return;
    sent.push_back(Sent{kind, text});
}

}  // namespace kelmar
