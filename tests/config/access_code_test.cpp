#include "config/access_code.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "config/registry.h"
#include "config/store_fixture.h"
#include "platform/notices.h"

namespace kelmar {
namespace {

std::string hex(const std::uint8_t* data, std::size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}
template <typename Bytes>
std::string hex(const Bytes& bytes) {
    return hex(bytes.data(), bytes.size());
}

TEST(AccessCodeHash, MatchesPublishedVectors) {
    // FIPS 180-2 examples.
    EXPECT_EQ(hex(sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex(sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(hex(sha256(std::string(1000000, 'a'))),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    // RFC 4231 test cases 2 and 6 (a key longer than the block).
    EXPECT_EQ(hex(hmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(hex(hmacSha256(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First")),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
    // PBKDF2-HMAC-SHA256 vectors as published for RFC 6070's inputs.
    EXPECT_EQ(hex(pbkdf2Sha256("password", "salt", 1, 32)),
              "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    EXPECT_EQ(hex(pbkdf2Sha256("password", "salt", 4096, 32)),
              "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    EXPECT_EQ(hex(pbkdf2Sha256("passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40)),
              "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9");
}

TEST(AccessCodeHash, SaltedHashesVerifyOnlyTheirCode) {
    auto a = hashAccessCode("6392");
    auto b = hashAccessCode("6392");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);  // a fresh salt every time
    // "pbkdf2-sha256$rounds$salt$hash": no field is the code. (A hex field holds the
    // digits 6392 somewhere in about one hash of 700, so the text as a whole may.)
    std::vector<std::string> fields;
    for (std::size_t at = 0, next = 0; next != std::string::npos; at = next + 1) {
        next = a->find('$', at);
        fields.push_back(a->substr(at, next == std::string::npos ? std::string::npos : next - at));
    }
    EXPECT_EQ(fields.size(), 4u);
    for (const std::string& field : fields) EXPECT_NE(field, "6392");
    EXPECT_TRUE(verifyAccessCode("6392", *a));
    EXPECT_TRUE(verifyAccessCode("6392", *b));
    for (const char* wrong : {"", "639", "63920", "6393", " 6392"}) EXPECT_FALSE(verifyAccessCode(wrong, *a)) << wrong;
    for (const char* malformed : {"6392", "pbkdf2-sha256$", "pbkdf2-sha256$x$00$00", "pbkdf2-sha256$0$00$00",
                                  "pbkdf2-sha256$10$0g$0000"}) {
        EXPECT_FALSE(verifyAccessCode("6392", malformed)) << malformed;
    }
}

class AccessCodeTest : public testing::StoreFixture {
protected:
    std::string stored(const char* key) const { return store_.get(kRegistryApp, kRegistrySection, key); }
};

TEST_F(AccessCodeTest, CodesAreCheckedChangedAndKeptOnlyAsHashes) {
    ASSERT_TRUE(prepareAccessCodes(store_));
    const std::string first = stored(kAccessCodeKey);
    EXPECT_TRUE(isHashedCode(first));
    EXPECT_TRUE(checkAccessCode(store_, "6392"));
    EXPECT_FALSE(checkAccessCode(store_, "1234"));
    EXPECT_FALSE(checkAccessCode(store_, ""));
    ASSERT_TRUE(prepareAccessCodes(store_));
    EXPECT_EQ(stored(kAccessCodeKey), first);  // a stored hash is left alone

    ASSERT_TRUE(changeAccessCode(store_, "12345678901"));
    EXPECT_TRUE(checkAccessCode(store_, "12345678901"));
    EXPECT_TRUE(checkAccessCode(store_, "6392"));  // the master code still opens
    for (const char* refused : {"", "123456789012"}) {
        EXPECT_FALSE(changeAccessCode(store_, refused)) << refused;
        EXPECT_TRUE(checkAccessCode(store_, "12345678901"));
    }

    ASSERT_TRUE(changeMasterCode(store_, "8080"));
    EXPECT_FALSE(checkAccessCode(store_, "6392"));
    EXPECT_TRUE(checkAccessCode(store_, "8080"));

    // Nothing in the user's file shows a code in the clear.
    std::ifstream in(store_.file());
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* code : {"6392", "12345678901", "8080"}) EXPECT_EQ(file.find(code), std::string::npos) << code;
}

TEST_F(AccessCodeTest, ClearCodesOfAnOlderSettingsFileAreReplacedByTheirHash) {
    ASSERT_TRUE(store_.set(kRegistryApp, kRegistrySection, kAccessCodeKey, "777"));
    ASSERT_TRUE(store_.set(kRegistryApp, kRegistrySection, kMasterCodeKey, "4321"));
    ASSERT_TRUE(loadRegistryValues(plant_, store_));
    EXPECT_TRUE(isHashedCode(stored(kAccessCodeKey)));
    EXPECT_TRUE(isHashedCode(stored(kMasterCodeKey)));
    EXPECT_TRUE(checkAccessCode(store_, "777"));
    EXPECT_TRUE(checkAccessCode(store_, "4321"));
    EXPECT_FALSE(checkAccessCode(store_, "6392"));
    EXPECT_TRUE(logged("clear code in BunPass replaced by its hash"));
}

// A settings file cut short leaves a hash that no longer reads whole; it could never
// match again, so the default code applies and the operator is told.
TEST_F(AccessCodeTest, AHashCutShortIsDamagedTheDefaultCodeAppliesAndTheOperatorIsTold) {
    ASSERT_TRUE(changeAccessCode(store_, "777"));
    const std::string whole = stored(kAccessCodeKey);
    for (std::size_t keep : {whole.size() - 1, whole.size() - 20, whole.find('$', 15) + 3}) {
        ASSERT_TRUE(store_.set(kRegistryApp, kRegistrySection, kAccessCodeKey, whole.substr(0, keep)));
        (void)takeNotices();
        ASSERT_TRUE(prepareAccessCodes(store_)) << keep;
        EXPECT_TRUE(checkAccessCode(store_, "6392")) << keep;
        EXPECT_FALSE(checkAccessCode(store_, "777")) << keep;
        EXPECT_TRUE(verifyAccessCode("6392", stored(kAccessCodeKey))) << keep;
        EXPECT_EQ(takeNotices(), (std::vector<Notice>{{NoticeKind::AccessCodeRestored, kAccessCodeKey}})) << keep;
    }
}

}  // namespace
}  // namespace kelmar

namespace kelmar {
namespace {

class AccessCodeGateTest : public testing::StoreFixture {
protected:
    // One try at `now`: begun, then its answer collected once the hashing is done.
    std::optional<bool> attempt(AccessCodeGate& gate, const char* typed, double now) {
        if (!gate.begin(typed, now)) return std::nullopt;
        gate.wait();
        const auto answer = gate.poll(now);
        if (!answer) return std::nullopt;
        EXPECT_EQ(answer->typed, typed);
        return answer->accepted;
    }
};

// The plant thread only hands the code over: beginning a check costs far less than a
// millisecond however dear the hash (stored hashes of 10000 rounds and more are read
// as they are), and the answer is collected afterwards.
TEST_F(AccessCodeGateTest, TheHashingRunsAwayFromTheCaller) {
    ASSERT_TRUE(prepareAccessCodes(store_));
    ASSERT_TRUE(changeAccessCode(store_, "4711"));
    AccessCodeGate gate(store_);
    double fastest = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(gate.begin("4711", 0));
        fastest = std::min(fastest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        EXPECT_FALSE(gate.begin("4711", 0)) << "one check at a time";
        gate.wait();
        const auto answer = gate.poll(0);
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(answer->accepted);
        EXPECT_FALSE(gate.poll(0).has_value()) << "an answer is collected once";
    }
    EXPECT_LT(fastest, 1.0);
    // The same answers as the direct check, the master code included.
    EXPECT_EQ(attempt(gate, "6392", 0), std::optional<bool>(true));
    EXPECT_EQ(attempt(gate, "4712", 0), std::optional<bool>(false));
}

// Five wrong codes in a row refuse every try for a minute; a right code in between
// starts the count again.
TEST_F(AccessCodeGateTest, FiveWrongCodesLockTheGateForAMinute) {
    ASSERT_TRUE(prepareAccessCodes(store_));
    AccessCodeGate gate(store_);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(attempt(gate, "1111", 10), std::optional<bool>(false));
    EXPECT_EQ(attempt(gate, "6392", 10), std::optional<bool>(true));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(attempt(gate, "1111", 20), std::optional<bool>(false));
    EXPECT_FALSE(gate.lockedOut(20));
    EXPECT_EQ(attempt(gate, "2222", 20), std::optional<bool>(false));
    EXPECT_TRUE(gate.lockedOut(20));
    EXPECT_EQ(gate.secondsLocked(20), 60);
    EXPECT_EQ(attempt(gate, "6392", 50), std::nullopt) << "not even the right code is tried";
    EXPECT_EQ(gate.secondsLocked(50), 30);
    EXPECT_EQ(attempt(gate, "6392", 79.9), std::nullopt);
    EXPECT_EQ(attempt(gate, "6392", 80), std::optional<bool>(true));
    EXPECT_EQ(attempt(gate, "1111", 81), std::optional<bool>(false)) << "the count started again";
    EXPECT_FALSE(gate.lockedOut(81));
}

}  // namespace
}  // namespace kelmar
