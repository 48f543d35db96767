#pragma once
// The order list the shipping office sends: a payload of 44 bytes with three
// orders, or 106..108 bytes with a site name for each order that is not empty.
// Pure functions on the wire bytes (code page 949), shared by the link, the
// simulated shipping office and the fuzz target.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kelmar {

inline constexpr int kOrderListBytes = 44;
inline constexpr int kSiteNameBytes = 21;

enum class ShippingFrameKind { OrderList, OrderListWithSites, Unknown };

/// The kind a payload of this many bytes has: 44 the short list, 106..108 the list with
/// site names, anything else unknown. Called by the receive tick.
ShippingFrameKind shippingFrameKind(std::size_t payloadBytes);

/// One order of a received list. `SN` 0 marks an empty queue position.
struct ReceivedOrder {
    double SN = 0;
    float M3 = 0;
    float CarNo = 0;
    std::string Site;  // UTF-8
    bool operator==(const ReceivedOrder&) const = default;
};

/// Reads an order list payload: per order the design number (4 digits), the volume in
/// hundredths of m³ (3 digits) and the truck number (4 digits) at the fixed positions;
/// bytes 12..22 are not read. The site of order 1 is one blank and of orders 2 and 3
/// empty; in the long form every site is emptied and each non-empty order takes the next
/// site name from the text after byte 44. Nothing when the payload is not an order list.
/// Called by the receive tick.
std::optional<std::array<ReceivedOrder, 3>> parseOrderList(std::string_view payload);

/// Takes the next site name off the front of `rest` (code page 949 bytes) and returns it
/// in UTF-8: characters are consumed until the name holds 21 bytes; a double-byte
/// character that would make it 22 is consumed but replaced by one blank. The name ends
/// early when the text runs out. Called by parseOrderList.
std::string takeSiteName(std::string_view& rest);

/// Builds an order list payload (without STX/ETX) in code page 949: the short form when
/// `withSites` is false, else each non-empty order's site cut or padded to 21 bytes and
/// blanks up to the full 107 bytes.
/// Volumes are given in hundredths of m³. Used by the simulated shipping office.
struct OrderToSend {
    int designNo = 0;
    int volumeHundredths = 0;
    int truckNo = 0;
    std::string site;  // UTF-8
};
std::string buildOrderListPayload(const std::array<OrderToSend, 3>& orders, bool withSites);

}  // namespace kelmar
