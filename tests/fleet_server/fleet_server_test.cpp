// The dashboard's parts that need no database: masking of connection strings, the date
// check, the login throttle on a stepped clock, passwords and session tokens, charts.
#include <gtest/gtest.h>

#include <set>

#include "fleet-server/auth.h"
#include "fleet-server/fleet_data.h"
#include "fleet-server/pg.h"
#include "fleet-server/svg_chart.h"

namespace kelmar::fleet_server {
namespace {

TEST(DashboardConninfo, EveryFormOfPasswordIsMasked) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"host=db user=kelmar password=s3cret dbname=fleet", "host=db user=kelmar password=*** dbname=fleet"},
        {"host=db password = 'with space \\' quote' sslmode=require", "host=db password = *** sslmode=require"},
        {"postgresql://kelmar:s3cret@db:5432/fleet", "postgresql://kelmar:***@db:5432/fleet"},
        {"postgres://db/fleet?user=kelmar&password=s3cret&sslmode=verify-full",
         "postgres://db/fleet?user=kelmar&password=***&sslmode=verify-full"},
        {"host=db user=kelmar", "host=db user=kelmar"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(maskConninfo(c.in), c.out) << c.in;
        EXPECT_EQ(maskConninfo(c.in).find("s3cret"), std::string::npos);
    }
}

// The bad cases cover years just outside 2001 to 2099, February 29 in a non-leap year, a 31st in a
// 30-day month, months 0 and 13, unpadded or two-digit fields, trailing SQL text, a hex letter, an
// empty string and a full-width digit, so the check is strict on shape as well as on the calendar.
TEST(DashboardDates, OnlyRealDaysOfThePlantsYearsPass) {
    for (const char* good : {"2001-01-01", "2099-12-31", "2028-02-29", "2026-12-13"}) {
        EXPECT_EQ(parseDay(good), std::optional<std::string>(good)) << good;
    }
    for (const char* bad : {"2000-12-31", "2100-01-01", "2026-02-29", "2026-04-31", "2026-13-01", "2026-00-10",
                            "2026-1-01", "26-01-01", "", "2026-01-01' OR '1'='1", "2026-01-0x", "２026-01-01"}) {
        EXPECT_FALSE(parseDay(bad).has_value()) << bad;
    }
}

// The expectations follow the most decimals any value needs once trailing zeros are dropped:
// 1000.00 and 812.00 need none, 3.30 needs one and 4.95 two; an empty list gives 0.
TEST(DashboardFormats, PatternFollowsTheDecimalsStored) {
    EXPECT_EQ(patternFor({"1000.00", "812.00"}), "0");
    EXPECT_EQ(patternFor({"1000.00", "3.30"}), "0.0");
    EXPECT_EQ(patternFor({"4.95", "3.30"}), "0.00");
    EXPECT_EQ(patternFor({}), "0");
}

// The clock is a lambda over a local, so time moves only when the test adds to now. Traced: after
// the third failure the wait is 1 s, one second later it is 0, a fourth failure gives 2 s, and
// twenty more reach the 300 s cap.
TEST(DashboardLogin, FailuresSlowDownOnlyTheirKeyAndSuccessClearsIt) {
    double now = 1000;
    LoginThrottle t([&] { return now; });
    t.failed("user:kim");
    t.failed("user:kim");
    EXPECT_EQ(t.waitFor("user:kim"), 0);  // two slips are free
    t.failed("user:kim");
    EXPECT_DOUBLE_EQ(t.waitFor("user:kim"), 1);
    EXPECT_EQ(t.waitFor("user:lee"), 0);  // another key is not slowed
    now += 1;
    EXPECT_EQ(t.waitFor("user:kim"), 0);
    t.failed("user:kim");
    EXPECT_DOUBLE_EQ(t.waitFor("user:kim"), 2);
    for (int i = 0; i < 20; ++i) t.failed("user:kim");
    EXPECT_DOUBLE_EQ(t.waitFor("user:kim"), 300);  // never more than five minutes
    t.succeeded("user:kim");
    EXPECT_EQ(t.waitFor("user:kim"), 0);
}

TEST(DashboardLogin, PasswordsAndTokens) {
    ASSERT_TRUE(initCrypto());
    auto hash = hashPassword("비밀번호 123");
    ASSERT_TRUE(hash.ok());
    EXPECT_EQ(hash->rfind("$argon2id$", 0), 0u);
    EXPECT_TRUE(verifyPassword(*hash, "비밀번호 123"));
    EXPECT_FALSE(verifyPassword(*hash, "비밀번호 124"));
    // Hashing the same password again gives a different string, even though the first hash
    // verifies that password.
    EXPECT_NE(*hashPassword("비밀번호 123"), *hash);  // salted
    std::set<std::string> tokens;
    for (int i = 0; i < 100; ++i) tokens.insert(newSessionToken());
    EXPECT_EQ(tokens.size(), 100u);
    EXPECT_EQ(newSessionToken().size(), 43u);
    EXPECT_EQ(tokenHash("abc").size(), 64u);
    EXPECT_NE(tokenHash("abc"), tokenHash("abd"));
    EXPECT_TRUE(validUserName("kim.plant-01@site"));
    // The refused names cover empty text, a space, quotes with SQL text and a non-ASCII letter,
    // while dots, a hyphen, digits and an at sign pass.
    for (const char* bad : {"", "a b", "x'; DROP TABLE dashboard_users; --", "김"}) EXPECT_FALSE(validUserName(bad)) << bad;
}

TEST(DashboardCharts, LinesAndBarsAreDrawnAndTextsEscaped) {
    ChartLayout layout;
    layout.title = "<script>";
    layout.labels = {"00", "01", "02"};
    layout.id = "c";
    const std::string lines = lineChart(layout, {{"P<1>", {1.0, std::nullopt, 3.0}}, {"P2", {2.0, 2.0, 2.0}}});
    EXPECT_EQ(lines.find("<script>"), std::string::npos);
    EXPECT_NE(lines.find("&lt;script&gt;"), std::string::npos);
    // the missing point lifts the pen: two moves in the first series
    const auto first = lines.find("data-series=\"P&lt;1&gt;\"");
    ASSERT_NE(first, std::string::npos);
    // The substring runs from the first series' data-series attribute to the next self-closing
    // end. Counting M in it counts pen moves, and the null middle value should split the line into
    // two.
    const std::string path = lines.substr(first, lines.find("/>", first) - first);
    EXPECT_EQ(std::count(path.begin(), path.end(), 'M'), 2);
    const std::string bars = barChart(layout, {"x", {0.0, 1.5, 3.0}});
    std::size_t rects = 0;
    for (auto p = bars.find("class=\"bar\""); p != std::string::npos; p = bars.find("class=\"bar\"", p + 1)) ++rects;
    EXPECT_EQ(rects, 2u);  // no bar for an empty hour
}

}  // namespace
}  // namespace kelmar::fleet_server
