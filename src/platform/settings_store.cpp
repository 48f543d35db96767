/*
 * Keeps the per-user values in one text file. load parses the file into a list of entries, save
 * writes such a list back as headings and key lines, and get, set and remove are built on the two.
 * Every call reads the whole file again, because nothing is cached. set and remove hold one
 * process-wide lock from their load to their save, while get takes no lock. Lines that load cannot
 * read mark the contents damaged, so the next save copies the file aside first.
 */
#include "platform/settings_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/diag_log.h"
#include "platform/durable_file.h"

namespace kelmar {
namespace fs = std::filesystem;

namespace {

// A settings file larger than this is not one the program wrote.
constexpr std::uintmax_t kMaxFileBytes = 4 << 20;
// Written first by save; load skips it like any other line starting with '#'.
constexpr const char* kHeader = "# kelmar per-user settings, written by the program\n";

// A change reads the whole file and writes it back; two changes at once (the settings
// writer's thread and the plant thread, or two stores of the same file) would each write
// what they read and one of them would be lost. Changes are rare: one lock serves them all.
std::mutex& changeMutex() {
    // A function-local static, so there is one mutex for the whole process, shared by every
    // SettingsStore whatever its file.
    static std::mutex mutex;
    return mutex;
}

// Folds only ASCII A-Z, so "SetG" matches "setg", but non-ASCII bytes must match exactly.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Length of the well-formed UTF-8 sequence starting at text[at], 0 when there is none.
size_t utf8SequenceAt(std::string_view text, size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    size_t follow = 0;
    if (c < 0x80) return 1;
    // Lead bytes 0xC0, 0xC1, 0xF5..0xFF and stray continuation bytes 0x80..0xBF fall to the else
    // branch and give 0.
    if (c >= 0xC2 && c <= 0xDF) {
        follow = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        follow = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
        follow = 3;
    } else {
        return 0;
    }
    // The last byte of the sequence sits at at + follow. With 2 bytes of text, a lead 0xC3 at
    // index 0 is accepted, but one at index 1 is rejected.
    if (at + follow >= text.size()) return 0;
    for (size_t k = 1; k <= follow; ++k) {
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
    }
    return follow + 1;
}

bool validUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8SequenceAt(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// Bytes that are not UTF-8 (a code page 949 text, say) are written as "\xHH" so that the
// file stays UTF-8 and the value comes back byte for byte.
std::string escape(std::string_view text, std::string_view specials) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        // A byte that starts no well-formed sequence is escaped alone and the scan resumes at the
        // next byte. For example, the lone byte 0xB0 becomes "\xB0".
        if (u >= 0x80) {
            const size_t length = utf8SequenceAt(text, i);
            if (length == 0) {
                out += "\\x";
                out += kHex[u >> 4];
                out += kHex[u & 15];
            } else {
                out.append(text.substr(i, length));
                i += length - 1;
            }
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7F) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else if (specials.find(c) != std::string_view::npos) {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A trailing backslash has nothing to escape, so the whole field is unreadable.
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x': {
                // Exactly two hex digits of either case are required, so "\x4" or "\xG0" fails.
                const int high = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
                const int low = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
                if (high < 0 || low < 0) return std::nullopt;
                out += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            // Any other escaped character stands for itself, which is how "\\", "\=", "\/" and
            // "\]" come back.
            default: out += text[i]; break;
        }
    }
    return out;
}

// Position of the first separator not preceded by an escaping backslash, or npos.
size_t findUnescaped(std::string_view text, char separator) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            // Skips the escaped character: in "a\=b=c" the '=' at index 2 is passed over and 4 is
            // returned.
            ++i;
        } else if (text[i] == separator) {
            return i;
        }
    }
    return std::string_view::npos;
}

}  // namespace

SettingsStore::SettingsStore(fs::path file) : file_(std::move(file)) {}

fs::path SettingsStore::defaultPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME counts only when it is an absolute path; otherwise HOME is tried, then the
    // password database's home directory, then the current directory.
    if (config != nullptr && config[0] == '/') return fs::path(config) / "kelmar" / "settings.ini";
    const char* home = std::getenv("HOME");
    fs::path base;
    if (home != nullptr && home[0] != '\0') {
        base = home;
    } else if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
        base = user->pw_dir;
    } else {
        base = ".";
    }
    return base / ".config" / "kelmar" / "settings.ini";
}

SettingsStore::Contents SettingsStore::load() const {
    Contents contents;
    std::error_code ec;
    // The error_code overload of exists also returns false when the check fails, giving empty,
    // undamaged contents.
    if (!fs::exists(file_, ec)) return contents;
    const auto size = fs::file_size(file_, ec);
    std::ifstream in(file_, std::ios::binary);
    // Contents are empty when the file cannot be opened or its size cannot be read. Only an
    // oversized file is marked damaged, and only that case is copied aside before a rewrite.
    if (ec || !in || size > kMaxFileBytes) {
        contents.damaged = !ec && size > kMaxFileBytes;
        diag().write("settings", "cannot read " + file_.string() + "; defaults apply");
        return contents;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::optional<std::pair<std::string, std::string>> group;
    size_t unreadable = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        // After a last line with no newline, start passes the end and the loop stops.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        // save never writes a raw non-UTF-8 byte or NUL, because escape turns both into \xHH. A
        // line holding one skips the heading test, finds no '=' and is counted unreadable.
        bool ok = validUtf8(line) && line.find('\0') == std::string_view::npos;
        if (ok && line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            const std::string_view inner = line.substr(1, line.size() - 2);
            // Splits at the first unescaped '/'. "[QuPanel/SetG]" gives app QuPanel and section
            // SetG, and a heading without '/' is unreadable.
            const size_t slash = findUnescaped(inner, '/');
            auto app = slash == std::string_view::npos ? std::nullopt : unescape(inner.substr(0, slash));
            auto section = slash == std::string_view::npos ? std::nullopt : unescape(inner.substr(slash + 1));
            if (app && section) {
                group.emplace(std::move(*app), std::move(*section));
            } else {
                group.reset();  // entries under an unreadable heading belong nowhere
                ++unreadable;
            }
            continue;
        }
        // Everything after the first unescaped '=' is the value, untrimmed. A '=' inside the value
        // needs no escape, since keys always escape theirs.
        const size_t equals = ok ? findUnescaped(line, '=') : std::string_view::npos;
        auto key = equals == std::string_view::npos ? std::nullopt : unescape(line.substr(0, equals));
        auto value = equals == std::string_view::npos ? std::nullopt : unescape(line.substr(equals + 1));
        // An entry before any heading, under an unreadable heading, without '=' or with an empty
        // key is dropped and counted.
        if (!group || !key || !value || key->empty()) {
            ++unreadable;
            continue;
        }
        contents.entries.push_back({group->first, group->second, std::move(*key), std::move(*value)});
    }
    if (unreadable > 0) {
        contents.damaged = true;
        diag().write("settings", file_.string() + ": " + std::to_string(unreadable) +
                                     " unreadable lines; their values read as defaults");
    }
    return contents;
}

Status SettingsStore::save(const Contents& contents) const {
    std::error_code ec;
    // If the copy fails, the damaged file is left untouched and the change is not made.
    if (contents.damaged && fs::exists(file_, ec)) {
        const fs::path aside = freshSidePath(file_, ".damaged-" + fileStamp());
        if (Status copied = copyFileDurably(file_, aside); !copied) {
            diag().write("settings", "not rewriting damaged " + file_.string() + ": " + copied.error().message);
            return copied;
        }
        diag().write("settings", "damaged " + file_.string() + " copied aside to " + aside.string());
    }
    std::string text = kHeader;
    // Entries are grouped by app and section, matched without case, in order of first appearance.
    // The heading takes the spelling of the group's first entry.
    std::vector<bool> written(contents.entries.size(), false);
    for (size_t i = 0; i < contents.entries.size(); ++i) {
        if (written[i]) continue;
        const Entry& head = contents.entries[i];
        text += "[" + escape(head.app, "/[]=") + "/" + escape(head.section, "/[]=") + "]\n";
        for (size_t j = i; j < contents.entries.size(); ++j) {
            const Entry& e = contents.entries[j];
            if (written[j] || !sameName(e.app, head.app) || !sameName(e.section, head.section)) continue;
            // Values escape only control characters, backslashes and non-UTF-8 bytes, so leading
            // blanks survive because load does not trim.
            text += escape(e.key, "=[#;") + "=" + escape(e.value, "") + "\n";
            written[j] = true;
        }
    }
    Status status = writeFileAtomically(file_, text);
    if (!status) diag().write("settings", "write " + file_.string() + ": " + status.error().message);
    return status;
}

std::string SettingsStore::get(std::string_view app, std::string_view section, std::string_view key,
                               std::string_view defaultValue) const {
    // Reads the whole file on every call and takes no lock.
    const Contents contents = load();
    // The last line for a name wins, as it would have had it been written twice.
    for (auto it = contents.entries.rbegin(); it != contents.entries.rend(); ++it) {
        if (sameName(it->app, app) && sameName(it->section, section) && sameName(it->key, key)) return it->value;
    }
    return std::string(defaultValue);
}

Status SettingsStore::set(std::string_view app, std::string_view section, std::string_view key,
                          std::string_view value) {
    // Empty names are refused before the file is touched; load would drop an empty key anyway.
    if (app.empty() || section.empty() || key.empty()) return makeError("settings: empty application, section or key");
    std::lock_guard changing(changeMutex());
    Contents contents = load();
    bool found = false;
    for (auto it = contents.entries.begin(); it != contents.entries.end();) {
        // The first match takes the value and keeps its stored spelling. Later duplicates are
        // erased, so one line per name remains.
        if (sameName(it->app, app) && sameName(it->section, section) && sameName(it->key, key)) {
            if (found) {
                it = contents.entries.erase(it);
                continue;
            }
            it->value = std::string(value);
            found = true;
        }
        ++it;
    }
    // A new name is appended; save still writes it under an existing heading of the same app and
    // section.
    if (!found) contents.entries.push_back({std::string(app), std::string(section), std::string(key), std::string(value)});
    return save(contents);
}

Status SettingsStore::remove(std::string_view app, std::string_view section, std::string_view key) {
    std::lock_guard changing(changeMutex());
    Contents contents = load();
    const auto before = contents.entries.size();
    std::erase_if(contents.entries, [&](const Entry& e) {
        return sameName(e.app, app) && sameName(e.section, section) && sameName(e.key, key);
    });
    // When nothing matched, the file is not rewritten, so a damaged file is not copied aside
    // either.
    if (contents.entries.size() == before) return {};
    return save(contents);
}

}  // namespace kelmar
