#pragma once
// The per-user value store (what the plant's documents call the registry): string values
// under an application, a section and a key, kept in one text file under the user's
// configuration folder. Names match without regard to ASCII case, as registry names do.
//
// The file is INI-like and readable:
//   [QuPanel/SetG]
//   SetupDate=2024-03-05
//   StgMeS1=점심 시간
// Backslash escapes keep every value on one line and the file UTF-8 ("\n", "\r", "\t", "\\",
// "\xHH" for other control characters and for bytes that are not UTF-8; "\=" in keys, "\/"
// and "\]" in names); everything after the first "=" is the value, leading blanks included.
//
// Every set rewrites the whole file through a temporary file, fsync and rename; changes
// from several threads (or several stores of one file) are made one after the other, so
// none is lost. Values the scan changes reach the store through the settings writer's
// thread (settings_writer.h). A missing file reads as defaults; lines that cannot be read
// count as missing (their defaults apply), and before such a damaged file is rewritten it
// is copied aside unchanged to "<file>.damaged-<yyyymmddhhmmss>".
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace kelmar {

class SettingsStore {
public:
    /// Used by the program with defaultPath() and by tests with a file of their own.
    explicit SettingsStore(std::filesystem::path file);

    /// "$XDG_CONFIG_HOME/kelmar/settings.ini", else "~/.config/kelmar/settings.ini".
    static std::filesystem::path defaultPath();

    /// Used by the settings loader at start-up and by screens that show a stored value:
    /// the stored value, or defaultValue when there is none (or the file cannot be read).
    std::string get(std::string_view app, std::string_view section, std::string_view key,
                    std::string_view defaultValue = {}) const;
    /// Used whenever a stored value changes: stores it and writes the file at once.
    Status set(std::string_view app, std::string_view section, std::string_view key, std::string_view value);
    /// Used when a value is to be forgotten; removing a value that is not there succeeds.
    Status remove(std::string_view app, std::string_view section, std::string_view key);

    const std::filesystem::path& file() const { return file_; }

private:
    struct Entry {
        std::string app;
        std::string section;
        std::string key;
        std::string value;
    };
    struct Contents {
        std::vector<Entry> entries;
        bool damaged = false;
    };

    Contents load() const;
    Status save(const Contents& contents) const;

    std::filesystem::path file_;
};

}  // namespace kelmar
