/*
 * Tests the code that reads and writes the shipping office's frames. takeFrame cuts one STX/ETX
 * frame out of a receive buffer, and shippingFrameKind picks the list layout from the payload
 * length. parseOrderList reads three orders, each with a design number, a volume in hundredths of
 * m³ and a truck number, plus 21-byte CP949 site names in the long form. readDigitsField and
 * takeSiteName are checked on their own. buildOrderListPayload must produce bytes that read back
 * through parseOrderList.
 */
#include "platform/shipping_frame.h"

#include <gtest/gtest.h>

#include "platform/frame_buffer.h"
#include "platform/cp949.h"

namespace kelmar {
namespace {

// The office's example list: design 25, 6.00 m³, truck 1234; bytes 12..22 hold anything.
std::string exampleList(std::string_view middle = "00000000000") {
    // The first order (4 design, 3 volume and 4 truck digits) is followed by 11 free bytes, then
    // the second and third orders: 11 + 11 + 11 + 11 = 44 bytes, the short-list length.
    return "0025" "600" "1234" + std::string(middle) + "0000" "000" "0000" "0000" "000" "0000";
}

// A payload runs from the STX nearest before an ETX up to that ETX, and everything up to the ETX
// leaves the buffer. An ETX with no STX anywhere leaves the buffer waiting unchanged, while an ETX
// with an STX after it is dropped together with the bytes before it.
TEST(TakeFrame, FollowsTheBufferRules) {
    struct Case {
        const char* name;
        std::string buffer;
        std::optional<std::string> payload;
        std::string left;
    };
    const Case cases[] = {
        {"whole frame", "\x02" "ABC\x03", "ABC", ""},
        {"no ETX yet", "\x02" "AB", std::nullopt, "\x02" "AB"},
        {"ETX without STX waits", "AB\x03" "CD", std::nullopt, "AB\x03" "CD"},
        {"bytes before STX go with the frame", "xx\x02" "AB\x03" "yy", "AB", "yy"},
        {"ETX before STX is dropped with what precedes it", "zz\x03" "q\x02" "AB", std::nullopt, "q\x02" "AB"},
        {"only the first frame", "\x02" "A\x03\x02" "B\x03", "A", "\x02" "B\x03"},
        {"empty payload", "\x02\x03" "rest", "", "rest"},
        {"a frame whose ETX was lost does not swallow the next", "\x02" "lost\x02" "AB\x03", "AB", ""},
    };
    for (const Case& c : cases) {
        std::string buffer = c.buffer;
        // takeFrame edits the buffer in place, so each case works on a copy and checks both the
        // returned payload and what remains.
        EXPECT_EQ(takeFrame(buffer), c.payload) << c.name;
        EXPECT_EQ(buffer, c.left) << c.name;
    }
}

// Blanks around the digits are allowed. Any sign, point, letter or non-ASCII byte, and a field of
// only blanks or nothing, reads as 0, the same value as a real zero.
TEST(ReadDigitsField, ReadsOnlyWholeNumbers) {
    EXPECT_EQ(readDigitsField("0025"), 25);
    EXPECT_EQ(readDigitsField(" 25 "), 25);
    EXPECT_EQ(readDigitsField("0000"), 0);
    for (const char* garbage : {"00X5", "002X", "-001", "1.5", "    ", "", "+12", "\xb0\xa1" "12"}) {
        EXPECT_EQ(readDigitsField(garbage), 0) << garbage;
    }
}

// 44 bytes is the short list, and 44 + 3 × 21 site-name bytes = 107. One byte either side of 107
// still counts as the long form, and every other length is Unknown.
TEST(ShippingFrame, KindFollowsTheByteLength) {
    EXPECT_EQ(shippingFrameKind(44), ShippingFrameKind::OrderList);
    for (std::size_t n : {106u, 107u, 108u}) EXPECT_EQ(shippingFrameKind(n), ShippingFrameKind::OrderListWithSites);
    for (std::size_t n : {0u, 43u, 45u, 105u, 109u}) EXPECT_EQ(shippingFrameKind(n), ShippingFrameKind::Unknown);
}

TEST(ShippingFrame, ReadsTheShortList) {
    // The 11 bytes after the first order are ignored whatever they hold, including non-ASCII
    // bytes.
    for (const char* middle : {"00000000000", "ABCDEFGHIJK", "\xc7\xd8\xb4\xe7 Garbag"}) {
        const auto orders = parseOrderList(exampleList(middle));
        ASSERT_TRUE(orders) << middle;
        // In the short form a filled order reads with a one-blank site name and an empty order
        // with an empty name.
        EXPECT_EQ((*orders)[0], (ReceivedOrder{25, 6.0f, 1234, " "}));
        EXPECT_EQ((*orders)[1], (ReceivedOrder{0, 0, 0, ""}));
        EXPECT_EQ((*orders)[2], (ReceivedOrder{0, 0, 0, ""}));
    }
    // A 45-byte payload matches neither layout and is rejected.
    EXPECT_FALSE(parseOrderList(exampleList() + "0"));
}

// A damaged field reads as 0 without rejecting the list or the rest of its order, so the truck
// number 1234 still reads.
TEST(ShippingFrame, GarbageInAFieldReadsZero) {
    std::string list = exampleList();
    list.replace(0, 4, "0X25");   // design number damaged: the order becomes an empty position
    list.replace(4, 3, "6?0");
    const auto orders = parseOrderList(list);
    ASSERT_TRUE(orders);
    EXPECT_EQ((*orders)[0].SN, 0);
    EXPECT_EQ((*orders)[0].M3, 0);
    EXPECT_EQ((*orders)[0].CarNo, 1234);
}

TEST(ShippingFrame, SiteNamesTakeTwentyOneBytesEach) {
    // Order 2 is empty and takes no name; orders 1 and 3 take the first two fields.
    const std::string first = utf8ToCp949("서울역 현장") + std::string(21 - 11, ' ');
    const std::string second = utf8ToCp949("Busan Site 2") + std::string(9, ' ');
    // Order 2 is all zeros. Order 3 is design 31, with '250' read as 2.50 m³, and truck 77.
    std::string list = "0025" "600" "1234" + std::string(11, '0') + "0000" "000" "0000" "0031" "250" "0077";
    const std::string payload = list + first + second + std::string(21, ' ');
    // 44 + 21 + 21 + 21: the third name field is blank padding that no filled order claims.
    ASSERT_EQ(payload.size(), 107u);
    const auto orders = parseOrderList(payload);
    ASSERT_TRUE(orders);
    EXPECT_EQ((*orders)[0].Site, "서울역 현장" + std::string(10, ' '));
    EXPECT_EQ((*orders)[1].Site, "");
    EXPECT_EQ((*orders)[2].Site, "Busan Site 2" + std::string(9, ' '));
    EXPECT_EQ((*orders)[2].SN, 31);
    EXPECT_FLOAT_EQ((*orders)[2].M3, 2.5f);
}

TEST(ShippingFrame, HangulAtByteTwentyOneBecomesABlank) {
    // Ten Hangul characters fill 20 bytes; the eleventh does not fit and is consumed.
    const std::string ten = "가나다라마바사아자차";
    std::string_view rest;
    // The eleventh character's two bytes sit at bytes 21 and 22, across the end of the field.
    // takeSiteName consumes both and puts a blank in their place, so only 'XY' remains.
    const std::string bytes = utf8ToCp949(ten + "카" + "XY");
    rest = bytes;
    EXPECT_EQ(takeSiteName(rest), ten + " ");
    EXPECT_EQ(rest, "XY");
    // A name that runs out early ends early; an invalid byte counts as one character.
    const std::string shortBytes = std::string("AB\x81");
    rest = shortBytes;
    // \x81 is a lead byte with no trail byte after it, so it becomes '?' and the name ends with
    // the input.
    EXPECT_EQ(takeSiteName(rest), "AB?");
    EXPECT_TRUE(rest.empty());
}

TEST(ShippingFrame, BuiltPayloadsReadBack) {
    const std::array<OrderToSend, 3> orders{{{25, 600, 1234, "서울 현장"}, {0, 0, 0, ""}, {7, 999, 9, "부산"}}};
    const std::string shortForm = buildOrderListPayload(orders, false);
    // The empty middle order and the free bytes after order 1 are both written as zeros. The
    // volume goes in as an integer in hundredths, so 600 becomes '600', which reads as 6.00 m³.
    EXPECT_EQ(shortForm, "0025" "600" "1234" "00000000000" "0000" "000" "0000" "0007" "999" "0009");
    // The round trip shows the builder writes the names of filled orders into consecutive 21-byte
    // fields. '부산' (4 bytes + 17 blanks) is in the second field yet lands on order 3.
    const std::string longForm = buildOrderListPayload(orders, true);
    ASSERT_EQ(longForm.size(), 107u);
    const auto parsed = parseOrderList(longForm);
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)[0].Site, "서울 현장" + std::string(12, ' '));
    EXPECT_EQ((*parsed)[2].Site, "부산" + std::string(17, ' '));
    EXPECT_FLOAT_EQ((*parsed)[2].M3, 9.99f);
}

TEST(Cp949Chars, CountsDoubleByteCharactersOnce) {
    // '해당' 2 + blank 1 + 'Protocol' 8 + '없음' 2 = 13 characters from 17 bytes.
    EXPECT_EQ(cp949CharCount(utf8ToCp949("해당 Protocol없음")), 13u);
    EXPECT_EQ(cp949CharCount("\x81"), 1u);        // cut-off lead byte
    // A control byte cannot trail the lead byte, so each of the two bytes is counted as its own
    // character.
    EXPECT_EQ(cp949CharCount("\x81\x02"), 2u);    // lead byte before a control byte
}

}  // namespace
}  // namespace kelmar
