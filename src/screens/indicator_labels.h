#pragma once
// Names of the main screen's indicator lamps. Which signal a site wires to which
// indicator input is the site's own business, so the names live in a small text
// file in the data folder that the site edits: one lamp a line, "N name", N from
// 0 to 65, UTF-8. Blank lines and lines starting with '#' are skipped. A lamp
// without a line shows its number only, and so does every lamp when there is no
// file. A line that cannot be read is skipped and logged with its line number;
// the lamps it does not name keep their numbers.
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/views.h"

namespace kelmar {

/// The file's name in the data folder.
inline constexpr const char* kIndicatorLabelFile = "MzLamp.Txt";
/// Lamps 0..65.
inline constexpr int kIndicatorLamps = static_cast<int>(std::tuple_size_v<IndicatorNames>);

/// What a label text gave: the names by lamp (empty where none) and one note per
/// line skipped ("line 7: ...").
struct IndicatorLabels {
    IndicatorNames names{};
    std::vector<std::string> skipped;
};

/// Reads the text of a label file. Used by `loadIndicatorLabels` and by tests.
IndicatorLabels parseIndicatorLabels(std::string_view text);

/// Reads the label file at start-up; a missing or unreadable file gives no names.
/// Every skipped line and an unreadable file are written to the diagnostic log.
std::shared_ptr<const IndicatorNames> loadIndicatorLabels(const std::filesystem::path& file);

}  // namespace kelmar
