// The old engine's SQL spellings used by the stored queries: the text functions Val, Mid,
// Left, Right, Len and Int with their old meaning, and the statement forms SQLite spells
// differently (DELETE * FROM, Left( and Right( as calls). Texts are counted in characters (UTF-8 code points), not bytes, so Korean
// names cut where the old engine cut them.
#include <cmath>
#include <string>
#include <string_view>

#include "platform/sqlite_support.h"

namespace kelmar {
namespace {

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool matchesWordAt(std::string_view sql, size_t at, std::string_view word) {
    if (at + word.size() > sql.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = sql[at + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return at + word.size() == sql.size() || !isWordChar(sql[at + word.size()]);
}

size_t skipBlanks(std::string_view sql, size_t at) {
    while (at < sql.size() && (sql[at] == ' ' || sql[at] == '\t' || sql[at] == '\r' || sql[at] == '\n')) ++at;
    return at;
}

// Byte offset of code point number index (0-based) of text, or text.size() past the end.
size_t offsetOfCharacter(std::string_view text, long long index) {
    size_t at = 0;
    for (long long n = 0; n < index && at < text.size(); ++n) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return at;
}

long long characterCount(std::string_view text) {
    long long count = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string_view textArgument(sqlite3_value* value) {
    const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return data == nullptr ? std::string_view() : std::string_view(data, static_cast<size_t>(sqlite3_value_bytes(value)));
}

// Whole-number arguments are rounded as the old engine converted them to Long (to even).
long long wholeArgument(sqlite3_value* value) { return static_cast<long long>(std::nearbyint(sqlite3_value_double(value))); }

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    }
    return false;
}

void resultText(sqlite3_context* context, std::string_view text) {
    sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Val(text): the leading decimal number of the text, 0 when there is none; NULL stays NULL so
// that Sum() skips it.
void valFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(context);
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return sqlite3_result_double(context, sqlite3_value_double(argv[0]));
    sqlite3_result_double(context, sqlite::leadingNumber(textArgument(argv[0])));
}

// Mid(text, start[, length]): 1-based; a start past the end gives "", a missing or too long
// length takes the rest; a start below 1 or a negative length is an error, as it always was.
void midFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(context);
    const std::string_view text = textArgument(argv[0]);
    const long long start = wholeArgument(argv[1]);
    if (start < 1) return sqlite3_result_error(context, "Mid: start must be 1 or more", -1);
    long long length = -1;
    if (argc == 3) {
        length = wholeArgument(argv[2]);
        if (length < 0) return sqlite3_result_error(context, "Mid: length must not be negative", -1);
    }
    const size_t from = offsetOfCharacter(text, start - 1);
    const size_t to = length < 0 ? text.size() : from + offsetOfCharacter(text.substr(from), length);
    resultText(context, text.substr(from, to - from));
}

void leftFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(context);
    const std::string_view text = textArgument(argv[0]);
    const long long length = wholeArgument(argv[1]);
    if (length < 0) return sqlite3_result_error(context, "Left: length must not be negative", -1);
    resultText(context, text.substr(0, offsetOfCharacter(text, length)));
}

void rightFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(context);
    const std::string_view text = textArgument(argv[0]);
    const long long length = wholeArgument(argv[1]);
    if (length < 0) return sqlite3_result_error(context, "Right: length must not be negative", -1);
    const long long count = characterCount(text);
    resultText(context, length >= count ? text : text.substr(offsetOfCharacter(text, count - length)));
}

void lenFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(context);
    sqlite3_result_int64(context, characterCount(textArgument(argv[0])));
}

// Int(x): the largest whole number not above x.
void intFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(context);
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_INTEGER) return sqlite3_result_int64(context, sqlite3_value_int64(argv[0]));
    const double value = type == SQLITE_FLOAT ? sqlite3_value_double(argv[0])
                                              : sqlite::leadingNumber(textArgument(argv[0]));
    sqlite3_result_double(context, std::floor(value));
}

}  // namespace

std::string translateJetSql(std::string_view sql) {
    std::string out;
    out.reserve(sql.size());
    size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        // Quoted texts, bracketed names and comments are copied as they stand.
        if (c == '\'' || c == '"' || c == '[' || c == '`') {
            const char close = c == '[' ? ']' : c;
            size_t end = i + 1;
            while (end < sql.size() && sql[end] != close) ++end;
            end = end < sql.size() ? end + 1 : end;
            out.append(sql.substr(i, end - i));
            i = end;
            continue;
        }
        if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const size_t end = sql.find('\n', i);
            const size_t stop = end == std::string_view::npos ? sql.size() : end;
            out.append(sql.substr(i, stop - i));
            i = stop;
            continue;
        }
        if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const size_t end = sql.find("*/", i + 2);
            const size_t stop = end == std::string_view::npos ? sql.size() : end + 2;
            out.append(sql.substr(i, stop - i));
            i = stop;
            continue;
        }
        // "DELETE * FROM t": the old engine's form of "DELETE FROM t".
        if ((i == 0 || !isWordChar(sql[i - 1])) && matchesWordAt(sql, i, "delete")) {
            const size_t star = skipBlanks(sql, i + 6);
            if (star < sql.size() && sql[star] == '*') {
                const size_t from = skipBlanks(sql, star + 1);
                if (matchesWordAt(sql, from, "from")) {
                    out.append(sql.substr(i, 6));
                    out += ' ';
                    i = from;
                    continue;
                }
            }
        }
        // LEFT and RIGHT are join keywords to SQLite; as calls they are quoted to name the
        // functions registered below.
        if (i == 0 || !isWordChar(sql[i - 1])) {
            const std::string_view word = matchesWordAt(sql, i, "left") ? sql.substr(i, 4)
                                          : matchesWordAt(sql, i, "right") ? sql.substr(i, 5)
                                                                           : std::string_view();
            const size_t paren = word.empty() ? 0 : skipBlanks(sql, i + word.size());
            if (!word.empty() && paren < sql.size() && sql[paren] == '(') {
                out += '"';
                out.append(word);
                out += '"';
                i += word.size();
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

namespace sqlite {

int registerJetFunctions(sqlite3* db) {
    struct Function {
        const char* name;
        int argc;
        void (*call)(sqlite3_context*, int, sqlite3_value**);
    };
    static constexpr Function kFunctions[] = {
        {"Val", 1, valFunction},     {"Mid", 2, midFunction},   {"Mid", 3, midFunction},
        {"Left", 2, leftFunction},   {"Right", 2, rightFunction}, {"Len", 1, lenFunction},
        {"Int", 1, intFunction},
    };
    for (const Function& f : kFunctions) {
        const int rc = sqlite3_create_function_v2(db, f.name, f.argc,
                                                  SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                                  f.call, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

}  // namespace sqlite
}  // namespace kelmar
