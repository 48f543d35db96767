#include "platform/cp949.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace kelmar {
namespace {

// One iconv descriptor per direction and thread, opened on first use and closed when
// the thread ends: opening one costs far more than converting a print line, and a
// descriptor carries state, so threads (in tests) must not share one.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

Converter& toCp949() {
    thread_local Converter converter("CP949", "UTF-8");
    return converter;
}

Converter& fromCp949() {
    thread_local Converter converter("UTF-8", "CP949");
    return converter;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Bytes taken by the UTF-8 character at the start of `s`: the whole sequence when it
// is well formed, the lead byte and the continuation bytes that follow it when it is
// cut short, and 1 for a byte that starts nothing. Never 0 for a non-empty text.
size_t utf8CharLength(std::string_view s) {
    const auto c = static_cast<unsigned char>(s[0]);
    size_t length = 1;
    if ((c >> 5) == 0x6) length = 2;
    else if ((c >> 4) == 0xE) length = 3;
    else if ((c >> 3) == 0x1E) length = 4;
    for (size_t k = 1; k < length; ++k) {
        if (k >= s.size() || (static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return k;
    }
    return length;
}

// A refused lead byte takes its second byte with it unless that byte is ASCII: an
// ASCII byte after a broken lead still comes through, while the trail byte of an
// unknown pair is not read again as the lead of a wrong character.
size_t cp949SkipLength(std::string_view s) {
    const auto lead = static_cast<unsigned char>(s[0]);
    if (lead < 0x81 || lead == 0xFF || s.size() < 2) return 1;
    return static_cast<unsigned char>(s[1]) < 0x80 ? 1 : 2;
}

// Converts `in` with `cd`, writing one '?' for every spot iconv refuses and going on
// after it; `skip` says how many input bytes such a spot takes (at least one, so the
// loop always advances).
template <typename Skip>
std::string convert(iconv_t cd, std::string_view in, Skip skip) {
    std::string out(in.size() * 2 + 8, '\0');
    size_t used = 0;
    char* inPtr = const_cast<char*>(in.data());  // iconv's signature; it does not write
    size_t inLeft = in.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        char* outPtr = out.data() + used;
        size_t outLeft = out.size() - used;
        const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        used = out.size() - outLeft;
        if (result != static_cast<size_t>(-1)) break;
        if (error == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ (no such character, invalid sequence) or EINVAL (cut off at the end)
        if (used == out.size()) out.resize(out.size() * 2);
        out[used++] = '?';
        const size_t n = std::clamp<size_t>(skip(std::string_view(inPtr, inLeft)), 1, inLeft);
        inPtr += n;
        inLeft -= n;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
}

// Without iconv's CP949 module ASCII still passes and everything else becomes '?'.
std::string asciiOnly(std::string_view in, bool fromUtf8) {
    std::string out;
    for (size_t i = 0; i < in.size();) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        out += '?';
        i += fromUtf8 ? utf8CharLength(in.substr(i)) : std::min<size_t>(2, in.size() - i);
    }
    return out;
}

// CP949 bytes of the one UTF-8 character `ch`.
int charCp949Length(std::string_view ch) {
    if (ch.size() == 1 && static_cast<unsigned char>(ch[0]) < 0x80) return 1;
    return static_cast<int>(utf8ToCp949(ch).size());
}

}  // namespace

std::string utf8ToCp949(std::string_view utf8) {
    if (isAscii(utf8)) return std::string(utf8);
    Converter& converter = toCp949();
    if (!converter.ok()) return asciiOnly(utf8, true);
    return convert(converter.get(), utf8, utf8CharLength);
}

std::string cp949ToUtf8(std::string_view bytes) {
    if (isAscii(bytes)) return std::string(bytes);
    Converter& converter = fromCp949();
    if (!converter.ok()) return asciiOnly(bytes, false);
    return convert(converter.get(), bytes, cp949SkipLength);
}

int cp949Length(std::string_view utf8) {
    if (isAscii(utf8)) return static_cast<int>(utf8.size());
    return static_cast<int>(utf8ToCp949(utf8).size());
}

std::string cp949Left(std::string_view utf8, int bytes) {
    if (bytes <= 0) return {};
    if (isAscii(utf8)) return std::string(utf8.substr(0, static_cast<size_t>(bytes)));
    int total = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        const size_t length = utf8CharLength(utf8.substr(i));
        const int need = charCp949Length(utf8.substr(i, length));
        if (total + need > bytes) break;
        total += need;
        i += length;
    }
    return std::string(utf8.substr(0, i));
}

std::string cp949Fit(std::string_view utf8, int bytes) {
    if (bytes <= 0) return {};
    std::string text = cp949Left(utf8, bytes);
    const int length = cp949Length(text);
    if (length < bytes) text.append(static_cast<size_t>(bytes - length), ' ');
    return text;
}

bool cp949Available() { return toCp949().ok() && fromCp949().ok(); }

}  // namespace kelmar
