#include "links/port_output_sink.h"

#include "links/shipping_link.h"

namespace kelmar {

void PortOutputSink::send(int kind, const std::string& text) {
    if (kind == kOutputPrint) {
        ports_.prBpOut(text);
    } else if (kind == kOutputShipping) {
        chehaCommOutPut(ports_, text);
    }
}

}  // namespace kelmar
