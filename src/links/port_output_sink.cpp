/*
 * Hands each queued scan output entry to the print or shipping port by its kind; other kinds are
 * dropped.
 */
#include "links/port_output_sink.h"

#include "links/shipping_link.h"

namespace kelmar {

void PortOutputSink::send(OutKind kind, const std::string& text) {
    if (kind == OutKind::PrintPiece) {
        ports_.prBpOut(text);
    } else if (kind == OutKind::ShippingFrame) {
        chehaCommOutPut(ports_, text);
    }
}

}  // namespace kelmar
