/*
 * Hashes, stores and checks the two calibration access codes in the settings store. A
 * self-contained SHA-256 feeds an HMAC whose pad states are computed once, and PBKDF2 is built on
 * that HMAC. hashAccessCode draws a salt from /dev/urandom and writes prefix, iteration count,
 * salt hex and key hex; parseHash reads that form back for verifyAccessCode. prepareAccessCodes at
 * start-up leaves both settings holding a readable hash. Checks then go through
 * matchesAccessCodes, either directly or on AccessCodeGate's worker thread, and the gate also
 * counts wrong tries and locks further tries out.
 */
#include "config/access_code.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "config/registry.h"
#include "core/format.h"
#include "platform/diag_log.h"
#include "platform/notices.h"
#include "platform/settings_store.h"

namespace kelmar {
namespace {

// Added in order, one entry per round, in the 64 rounds of compress.
constexpr std::array<std::uint32_t, 64> kRound{
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Starting chaining state of every Sha256 object, copied into state_ when the object is built.
constexpr std::array<std::uint32_t, 8> kInitial{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// Every call below uses n between 2 and 25, so neither shift reaches 32.
constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Incremental SHA-256; the HMAC keeps the states after its two pad blocks so that each
// PBKDF2 round costs two compressions.
class Sha256 {
public:
    // Buffers bytes into 64-byte blocks and compresses each block as soon as it fills, so any
    // split of the input gives the same state; total_ keeps the byte count for the length field.
    // Example: 100 bytes fill and compress one block and leave used_ at 36.
    void update(const std::uint8_t* data, std::size_t size) {
        total_ += size;
        while (size > 0) {
            const std::size_t take = std::min<std::size_t>(64 - used_, size);
            std::memcpy(block_.data() + used_, data, take);
            used_ += take;
            data += take;
            size -= take;
            if (used_ == 64) {
                compress();
                used_ = 0;
            }
        }
    }
    void update(std::string_view text) {
        update(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }
    // Pads with 0x80, zeros and the 64-bit big-endian bit length, then emits the eight state words
    // big-endian. When the 0x80 lands past byte 56 the length cannot fit, so one more block is
    // compressed: 55 bytes of data fit in one block, 56 need two. finish changes state_, so Hmac
    // only ever finishes copies.
    Sha256Digest finish() {
        const std::uint64_t bits = total_ * 8;
        block_[used_++] = 0x80;
        if (used_ > 56) {
            std::memset(block_.data() + used_, 0, 64 - used_);
            compress();
            used_ = 0;
        }
        std::memset(block_.data() + used_, 0, 56 - used_);
        for (int i = 0; i < 8; ++i) block_[56 + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
        compress();
        used_ = 0;
        Sha256Digest out{};
        for (int i = 0; i < 8; ++i) {
            for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * b));
        }
        return out;
    }

private:
    // Expands the 16 big-endian words of block_ into 64 schedule words, runs 64 rounds on a copy
    // of the state, then adds the result back into state_.
    void compress() {
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i) {
            w[i] = std::uint32_t{block_[4 * i]} << 24 | std::uint32_t{block_[4 * i + 1]} << 16 |
                   std::uint32_t{block_[4 * i + 2]} << 8 | std::uint32_t{block_[4 * i + 3]};
        }
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
        std::uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
            const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        state_[0] += a;
        state_[1] += b;
        state_[2] += c;
        state_[3] += d;
        state_[4] += e;
        state_[5] += f;
        state_[6] += g;
        state_[7] += h;
    }

    std::array<std::uint32_t, 8> state_ = kInitial;
    std::array<std::uint8_t, 64> block_{};
    // Bytes waiting in block_; 0 to 63 between calls.
    std::size_t used_ = 0;
    // Bytes fed in so far; finish turns it into the bit count.
    std::uint64_t total_ = 0;
};

// HMAC with the key's pad blocks hashed once.
class Hmac {
public:
    // Keys longer than 64 bytes are replaced by their 32-byte digest; shorter keys, and the rest
    // of a hashed one, are zero-filled to 64. Only the two pad blocks are hashed here, leaving
    // inner_ and outer_ partway through a hash.
    explicit Hmac(std::string_view key) {
        std::array<std::uint8_t, 64> k{};
        if (key.size() > 64) {
            const Sha256Digest d = sha256(key);
            std::memcpy(k.data(), d.data(), d.size());
        } else {
            std::memcpy(k.data(), key.data(), key.size());
        }
        std::array<std::uint8_t, 64> pad{};
        for (int i = 0; i < 64; ++i) pad[i] = k[i] ^ 0x36;
        inner_.update(pad.data(), pad.size());
        for (int i = 0; i < 64; ++i) pad[i] = k[i] ^ 0x5c;
        outer_.update(pad.data(), pad.size());
    }
    // Copies the stored pad states before going on, so the object stays unchanged and each call
    // costs only the message blocks plus two finishes. The inner digest is the outer hash's whole
    // message.
    Sha256Digest mac(const std::uint8_t* data, std::size_t size) const {
        Sha256 in = inner_;
        in.update(data, size);
        const Sha256Digest inner = in.finish();
        Sha256 out = outer_;
        out.update(inner.data(), inner.size());
        return out.finish();
    }

private:
    Sha256 inner_;
    Sha256 outer_;
};

// Marks a stored value as hashed; isHashedCode and parseHash both key on it.
constexpr std::string_view kPrefix = "pbkdf2-sha256$";
// Salt length in raw bytes, 32 hex characters once stored.
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// Two lowercase hex digits per byte, high nibble first: 0x3c gives "3c".
std::string toHex(const std::uint8_t* data, std::size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 15]);
    }
    return out;
}

// Accepts either case. An odd length or any non-hex character gives false, and out may then hold
// the bytes read so far.
bool fromHex(std::string_view hex, std::string& out) {
    if (hex.size() % 2 != 0) return false;
    out.clear();
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<char>(hi << 4 | lo));
    }
    return true;
}

struct ParsedHash {
    int iterations = 0;
    std::string salt;
    std::string hash;
};

// Splits the text after the prefix at its first two '$'; everything after the second is the hash
// hex. The count is held to 7 digits so std::stoi cannot overflow, and must be at least 1. The
// salt must be non-empty and the hash exactly kHashBytes bytes, which verifyAccessCode relies on
// when it indexes 32 bytes.
bool parseHash(std::string_view stored, ParsedHash& parsed) {
    if (!isHashedCode(stored)) return false;
    stored.remove_prefix(kPrefix.size());
    const auto d1 = stored.find('$');
    if (d1 == std::string_view::npos) return false;
    const auto d2 = stored.find('$', d1 + 1);
    if (d2 == std::string_view::npos) return false;
    const std::string_view count = stored.substr(0, d1);
    if (count.empty() || count.size() > 7 || count.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    parsed.iterations = std::stoi(std::string(count));
    if (parsed.iterations < 1) return false;
    return fromHex(stored.substr(d1 + 1, d2 - d1 - 1), parsed.salt) && fromHex(stored.substr(d2 + 1), parsed.hash) &&
           !parsed.salt.empty() && parsed.hash.size() == kHashBytes;
}

// A failed open leaves the stream failed, so the read fails and an error is returned; no salt is
// made up in its place.
Result<std::string> randomSalt() {
    std::ifstream in("/dev/urandom", std::ios::binary);
    std::string salt(kSaltBytes, '\0');
    if (!in.read(salt.data(), kSaltBytes)) return makeError("cannot read /dev/urandom for a salt");
    return salt;
}

// Length as textLength measures it; an empty code is refused.
bool validCodeLength(std::string_view code) {
    const int length = textLength(code);
    return length >= 1 && length <= kAccessCodeMaxLength;
}

// The length is checked before hashing, so a refused code costs no PBKDF2 run and leaves the
// setting untouched; a hashing failure writes nothing either.
Status storeCode(SettingsStore& store, const char* key, std::string_view code) {
    if (!validCodeLength(code)) return makeError("an access code has 1 to 11 characters");
    auto hashed = hashAccessCode(code);
    if (!hashed) return hashed.error();
    return store.set(kRegistryApp, kRegistrySection, key, *hashed);
}

// Makes sure the setting at key holds a hash: the default's hash when empty, the hash of an
// old clear code otherwise.
Status ensureHashed(SettingsStore& store, const char* key) {
    const std::string stored = store.get(kRegistryApp, kRegistrySection, key);
    ParsedHash parsed;
    // A readable hash stays as it is, with its salt and iteration count.
    if (isHashedCode(stored) && parseHash(stored, parsed)) return {};
    if (isHashedCode(stored)) {
        // A hash that does not read whole (a settings file cut short) could never match
        // again and would lock the calibration for good: the default code applies again
        // and the operator is told.
        diag().write("access", std::string("stored hash of ") + key + " is damaged; the default code applies");
        postNotice(Notice{NoticeKind::AccessCodeRestored, key});
        return store.set(kRegistryApp, kRegistrySection, key, kMasterCodeDefaultHash);
    }
    // An empty setting gets the built-in default hash copied without hashing; a non-empty clear
    // value is hashed with a fresh salt. Either failure is logged and returned with the setting
    // unchanged.
    const bool migrating = !stored.empty();
    auto hashed = migrating ? hashAccessCode(stored) : Result<std::string>(std::string(kMasterCodeDefaultHash));
    if (!hashed) {
        diag().write("access", std::string("cannot hash ") + key + ": " + hashed.error().message);
        return hashed.error();
    }
    auto status = store.set(kRegistryApp, kRegistrySection, key, *hashed);
    if (!status) {
        diag().write("access", std::string("cannot store ") + key + ": " + status.error().message);
        return status;
    }
    if (migrating) diag().write("access", std::string("clear code in ") + key + " replaced by its hash");
    return {};
}


}  // namespace

Sha256Digest sha256(std::string_view data) {
    Sha256 h;
    h.update(data);
    return h.finish();
}

// Builds the pad states for this one call; pbkdf2Sha256 instead keeps one Hmac across all its
// rounds.
Sha256Digest hmacSha256(std::string_view key, std::string_view data) {
    return Hmac(key).mac(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
}

// Output block i is U1 xor U2 ... xor Un, where U1 is the MAC of the salt followed by i as four
// big-endian bytes and each later U is the MAC of the one before. Blocks are 32 bytes and the last
// is cut to fit: length 32 takes block 1 only, 40 takes block 1 and 8 bytes of block 2. Length 0
// or less gives an empty result; iterations below 1 act as 1.
std::vector<std::uint8_t> pbkdf2Sha256(std::string_view password, std::string_view salt, int iterations,
                                       int length) {
    const Hmac prf(password);
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(length));
    for (std::uint32_t block = 1; static_cast<int>(out.size()) < length; ++block) {
        std::string first(salt);
        for (int b = 0; b < 4; ++b) first.push_back(static_cast<char>(block >> (24 - 8 * b)));
        Sha256Digest u = prf.mac(reinterpret_cast<const std::uint8_t*>(first.data()), first.size());
        Sha256Digest t = u;
        for (int i = 1; i < iterations; ++i) {
            u = prf.mac(u.data(), u.size());
            for (std::size_t j = 0; j < t.size(); ++j) t[j] ^= u[j];
        }
        for (std::size_t j = 0; j < t.size() && static_cast<int>(out.size()) < length; ++j) out.push_back(t[j]);
    }
    return out;
}

// Only the prefix is checked; a damaged value after it still counts as hashed, and parseHash
// decides whether it reads.
bool isHashedCode(std::string_view stored) { return stored.substr(0, kPrefix.size()) == kPrefix; }

// New hashes always carry the current kAccessCodeIterations, while older hashes with another count
// still verify with their own.
Result<std::string> hashAccessCode(std::string_view code) {
    auto salt = randomSalt();
    if (!salt) return salt.error();
    const auto key = pbkdf2Sha256(code, *salt, kAccessCodeIterations, kHashBytes);
    return std::string(kPrefix) + std::to_string(kAccessCodeIterations) + "$" +
           toHex(reinterpret_cast<const std::uint8_t*>(salt->data()), salt->size()) + "$" +
           toHex(key.data(), key.size());
}

// A malformed stored hash rejects every code. The xor of all 32 byte pairs is ORed together before
// one test, so the time taken does not depend on where the first differing byte lies.
bool verifyAccessCode(std::string_view code, std::string_view storedHash) {
    ParsedHash parsed;
    if (!parseHash(storedHash, parsed)) return false;
    const auto key = pbkdf2Sha256(code, parsed.salt, parsed.iterations, kHashBytes);
    std::uint8_t difference = 0;
    for (int i = 0; i < kHashBytes; ++i) difference |= static_cast<std::uint8_t>(key[i] ^ static_cast<std::uint8_t>(parsed.hash[i]));
    return difference == 0;
}

// Both settings are prepared even when the first fails; the operator code's error comes back if it
// failed, otherwise the master's status.
Status prepareAccessCodes(SettingsStore& store) {
    const Status code = ensureHashed(store, kAccessCodeKey);
    const Status master = ensureHashed(store, kMasterCodeKey);
    return code ? master : code;
}

bool matchesAccessCodes(std::string_view typed, const std::string& masterHash, const std::string& operatorHash) {
    // Empty input is refused before any hashing.
    if (typed.empty()) return false;
    // An empty master setting means the default code; a stored code is only ever a hash.
    if (verifyAccessCode(typed, masterHash.empty() ? std::string_view(kMasterCodeDefaultHash) : std::string_view(masterHash)))
        return true;
    // Reached only when the master check fails, so a wrong code costs two PBKDF2 runs; an empty
    // operator setting does not parse and so rejects.
    return verifyAccessCode(typed, operatorHash);
}

// Reads both settings on every call and hashes on the calling thread; AccessCodeGate does the same
// work away from it.
bool checkAccessCode(const SettingsStore& store, std::string_view typed) {
    return matchesAccessCodes(typed, store.get(kRegistryApp, kRegistrySection, kMasterCodeKey),
                              store.get(kRegistryApp, kRegistrySection, kAccessCodeKey));
}

// Joining here keeps the worker, which writes the gate's fields, from running after the gate is
// gone.
AccessCodeGate::~AccessCodeGate() { wait(); }

bool AccessCodeGate::begin(std::string typed, double now) {
    if (lockedOut(now) || busy()) return false;
    wait();
    typed_ = std::move(typed);
    // Cleared before the thread starts, so poll cannot see the previous check's flag.
    done_.store(false);
    pending_ = true;
    // The worker gets copies of the typed code and of both stored values read here on the caller's
    // thread, so it never touches the store.
    worker_ = std::thread([this, typed = typed_, master = store_.get(kRegistryApp, kRegistrySection, kMasterCodeKey),
                           code = store_.get(kRegistryApp, kRegistrySection, kAccessCodeKey)] {
        // Written before done_ is set; poll reads it only after seeing done_ and joining.
        accepted_ = matchesAccessCodes(typed, master, code);
        done_.store(true);
    });
    return true;
}

// Returns nothing until the worker has set done_, then joins it and hands the answer over once.
// Wrong tries are counted here, at collection: an accepted code resets the count, and the fifth
// wrong one in a row sets lockedUntil_ to now plus 60 s and restarts the count. Example: a fifth
// wrong answer collected at now 10 gives lockedUntil_ 70, and begin is refused until now reaches
// 70.
std::optional<AccessCodeGate::Answer> AccessCodeGate::poll(double now) {
    if (!pending_ || !done_.load()) return std::nullopt;
    wait();
    pending_ = false;
    Answer answer{accepted_, std::move(typed_)};
    typed_.clear();
    if (answer.accepted) {
        wrong_ = 0;
    } else if (++wrong_ >= kWrongBeforeLock) {
        wrong_ = 0;
        lockedUntil_ = now + kLockSeconds;
        diag().write("access", "five wrong calibration codes: tries refused for a minute");
    }
    return answer;
}

void AccessCodeGate::wait() {
    if (worker_.joinable()) worker_.join();
}

// Rounds up so a part second still shows: lockedUntil_ 70 at now 10.2 gives ceil(59.8) = 60, at
// 69.5 gives 1.
int AccessCodeGate::secondsLocked(double now) const {
    return lockedOut(now) ? static_cast<int>(std::ceil(lockedUntil_ - now)) : 0;
}

// Failures are logged and returned; the stored hash changes only when storeCode writes it.
Status changeAccessCode(SettingsStore& store, std::string_view code) {
    auto status = storeCode(store, kAccessCodeKey, code);
    if (!status) diag().write("access", "calibration code not changed: " + status.error().message);
    return status;
}

// Same as changeAccessCode, for the master setting.
Status changeMasterCode(SettingsStore& store, std::string_view code) {
    auto status = storeCode(store, kMasterCodeKey, code);
    if (!status) diag().write("access", "master code not changed: " + status.error().message);
    return status;
}

}  // namespace kelmar
