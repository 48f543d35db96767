#include "platform/shipping_frame.h"

#include "core/format.h"
#include "platform/frame_buffer.h"
#include "platform/cp949.h"

namespace kelmar {
namespace {

// Byte positions (1-based) of the three orders' fields: design, volume, truck.
struct OrderFields {
    int sn, m3, car;
};
constexpr OrderFields kFields[3] = {{1, 5, 8}, {23, 27, 30}, {34, 38, 41}};

long field(std::string_view payload, int firstByte, int width) {
    return readDigitsField(payload.substr(static_cast<std::size_t>(firstByte - 1), static_cast<std::size_t>(width)));
}

std::string digits(long value, std::string_view pattern) {
    if (value < 0) value = 0;
    std::string text = formatNumber(static_cast<double>(value), pattern);
    // A number too wide for its field keeps its last digits, as a counter would.
    if (text.size() > pattern.size()) text = text.substr(text.size() - pattern.size());
    return text;
}

}  // namespace

ShippingFrameKind shippingFrameKind(std::size_t payloadBytes) {
    if (payloadBytes == kOrderListBytes) return ShippingFrameKind::OrderList;
    if (payloadBytes >= 106 && payloadBytes <= 108) return ShippingFrameKind::OrderListWithSites;
    return ShippingFrameKind::Unknown;
}

std::string takeSiteName(std::string_view& rest) {
    std::string name;
    while (name.size() < kSiteNameBytes && !rest.empty()) {
        const std::size_t n = cp949CharBytes(rest, 0);
        if (n == 1) {
            name.push_back(rest.front());
        } else if (name.size() <= kSiteNameBytes - 2) {
            name.append(rest.substr(0, 2));
        } else {
            name.push_back(' ');  // a Hangul character at byte 21 does not fit
        }
        rest.remove_prefix(n);
    }
    return cp949ToUtf8(name);
}

std::optional<std::array<ReceivedOrder, 3>> parseOrderList(std::string_view payload) {
    const ShippingFrameKind kind = shippingFrameKind(payload.size());
    if (kind == ShippingFrameKind::Unknown) return std::nullopt;
    std::array<ReceivedOrder, 3> orders;
    for (int k = 0; k < 3; ++k) {
        orders[k].SN = static_cast<double>(field(payload, kFields[k].sn, 4));
        orders[k].M3 = static_cast<float>(field(payload, kFields[k].m3, 3)) / 100.0f;
        orders[k].CarNo = static_cast<float>(field(payload, kFields[k].car, 4));
        orders[k].Site = k == 0 ? " " : "";
    }
    if (kind == ShippingFrameKind::OrderListWithSites) {
        std::string_view rest = payload.substr(kOrderListBytes);
        for (auto& order : orders) {
            order.Site.clear();
            if (order.SN > 0) order.Site = takeSiteName(rest);
        }
    }
    return orders;
}

std::string buildOrderListPayload(const std::array<OrderToSend, 3>& orders, bool withSites) {
    auto order = [&](int k) {
        return digits(orders[k].designNo, "0000") + digits(orders[k].volumeHundredths, "000") +
               digits(orders[k].truckNo, "0000");
    };
    std::string payload = order(0) + std::string(11, '0') + order(1) + order(2);
    if (withSites) {
        for (const auto& o : orders) {
            if (o.designNo > 0) payload += utf8ToCp949(cp949Fit(o.site, kSiteNameBytes));
        }
        // The office always sends the long form at its full length; fields of empty orders
        // are not sent, the space they leave is blank.
        payload.resize(kOrderListBytes + 3 * kSiteNameBytes, ' ');
    }
    return payload;
}

}  // namespace kelmar
