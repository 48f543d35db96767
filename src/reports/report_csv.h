#pragma once
// The report table as a spreadsheet file: UTF-8 with a byte-order mark, so that a
// Korean spreadsheet program reads the names right, one header row with the column
// captions (the material names among them), then the rows as the screen shows them.
#include <string>

#include "reports/report.h"

namespace kelmar {

/// Used by kelmar-report and the report screen's export.
std::string reportCsv(const Report& report);

}  // namespace kelmar
