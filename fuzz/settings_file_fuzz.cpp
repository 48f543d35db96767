// The per-user settings file as an editor, a full disk or another program may leave it.
// Reading any value must work (a line it cannot read counts as missing); after a value is
// set it reads back exactly, whatever it holds, and the other values still read as before.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "platform/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kelmar::fuzz::useMemoryLog();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::error_code ignored;
    for (const auto& old : std::filesystem::directory_iterator(kelmar::fuzz::scratchFolder(), ignored)) {
        std::filesystem::remove(old.path(), ignored);  // damaged files copied aside by earlier runs
    }
    const auto file = kelmar::fuzz::writeScratch("settings.ini", bytes);
    kelmar::SettingsStore store(file);
    const std::string before = store.get("Kelmar", "QuPanel/Keypad", "Shown", "default");

    // A value that needs every escape the file knows, and the first bytes of the input.
    const std::string value = "a\\b\nc\rd\te=f[g]" + bytes.substr(0, 16);
    if (store.set("Kelmar", "Fuzz", "Value", value)) {
        fuzz_check(store.get("Kelmar", "Fuzz", "Value") == value);
        fuzz_check(store.get("Kelmar", "QuPanel/Keypad", "Shown", "default") == before);
        fuzz_check(kelmar::SettingsStore(file).get("Kelmar", "Fuzz", "Value") == value);
    }
    return 0;
}
