// What reaches a log from a connection string: never its password, in either spelling;
// and which strings the site file may hold.
#include <gtest/gtest.h>

#include "fleet/pg_connection.h"

namespace kelmar::fleet {
namespace {

// The cases cover the key=value form with and without spaces around the equals sign, a quoted
// value holding an escaped quote, an upper-case key, a URI's user-info password and a URI query
// parameter. The last two strings carry no password value and must come back unchanged, including
// a server error message that merely contains the word.
TEST(PgConnection, PasswordsAreMaskedInEverySpelling) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"host=db password=s3cret user=p", "host=db password=*** user=p"},
        {"host=db password = 's3 cr\\'et' user=p", "host=db password = *** user=p"},
        {"PASSWORD=s3cret", "PASSWORD=***"},
        {"postgresql://plant:s3cret@db:5432/fleet", "postgresql://plant:***@db:5432/fleet"},
        {"postgres://db/fleet?user=p&password=s3cret&sslmode=require", "postgres://db/fleet?user=p&password=***&sslmode=require"},
        {"FATAL: password authentication failed for user \"p\"", "FATAL: password authentication failed for user \"p\""},
        {"postgresql://plant@db/fleet", "postgresql://plant@db/fleet"},
    };
    for (const auto& [text, masked] : cases) EXPECT_EQ(maskPassword(text), masked) << text;
}

// Accepted strings include both the key=value and the URI form. The unknown-option message must
// name the option so the site file can be corrected.
TEST(PgConnection, ASiteConnectionStringWithAPasswordOrAnUnknownOptionIsRefused) {
    EXPECT_TRUE(checkConninfo("host=db.example port=5432 dbname=fleet user=p sslmode=verify-full"));
    EXPECT_TRUE(checkConninfo("postgresql://p@db/fleet?sslmode=require"));
    const auto unknown = checkConninfo("host=db colour=blue");
    ASSERT_FALSE(unknown);
    EXPECT_NE(unknown.error().message.find("colour"), std::string::npos);
    for (const char* withPassword : {"host=db password=s3cret", "postgresql://p:s3cret@db/fleet"}) {
        const auto refused = checkConninfo(withPassword);
        ASSERT_FALSE(refused) << withPassword;
        // The refusal message is checked not to echo the password, because it can end up in a log.
        EXPECT_EQ(refused.error().message.find("s3cret"), std::string::npos);
    }
}

}  // namespace
}  // namespace kelmar::fleet
