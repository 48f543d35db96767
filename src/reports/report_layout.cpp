/*
 * Builds a Plant that describes the plant's layout for reports, reading a data folder without
 * writing to it. The folder must be a readable directory. Each of the three databases that exists
 * is copied into scratch, where the plant's loaders read it. DataPath then points back at the data
 * folder.
 */
#include "reports/report_layout.h"

#include <system_error>

#include "calibration/calibration_store.h"
#include "config/settings_block.h"
#include "core/composition.h"
#include "designs/design_store.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "records/print_line.h"

namespace kelmar {
namespace fs = std::filesystem;

Result<Plant> loadReportLayout(const fs::path& dataFolder, const fs::path& scratch) {
    std::error_code ec;
    if (!fs::is_directory(dataFolder, ec)) return makeError("data folder " + dataFolder.string() + " is not a folder");
    // Listing the folder is the check that it can be read at all.
    fs::directory_iterator listing(dataFolder, ec);
    if (ec) return makeError("data folder " + dataFolder.string() + " cannot be read: " + ec.message());

    for (const char* name : {"MzSLpM.Mdb", "MzFull.Mdb", "MzBhp.Mdb"}) {
        const fs::path source = dataFolder / name;
        // A missing database is skipped, so its loader keeps the plant's defaults.
        if (!fs::exists(source, ec)) continue;
        fs::copy_file(source, scratch / name, fs::copy_options::overwrite_existing, ec);
        if (ec) return makeError("cannot read " + source.string() + ": " + ec.message());
    }

    auto plant = std::make_unique<Plant>();
    // Pointing DataPath at scratch makes the loaders open the copies, not the originals.
    plant->DataPath = scratch.string();
    SystemClock clock;
    SettingsStore store(scratch / "settings.ini");
    // Each loader runs on its own; a missing file leaves the plant's defaults.
    (void)loadSettings(*plant, store, clock);
    (void)loadBinSetup(*plant, clock.now());
    (void)loadScaleCalibration(*plant, clock.now());
    composePlant(*plant);
    (void)mfBRead(*plant);
    titleSet(*plant);
    // Set only after every loader and composePlant have run against the copies.
    plant->DataPath = dataFolder.string();
    return std::move(*plant);
}

}  // namespace kelmar
