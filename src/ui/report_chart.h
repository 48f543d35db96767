#pragma once
// The report's picture of the day: a bar chart of m³ per hour of the report date, or
// per day of the month for the month reports. The same chart stands beside the table on
// the report screen and on the first page of the PDF.
#include <vector>

#include "reports/report.h"

class QChart;

namespace kelmar::ui {

/// A new chart (owned by the caller) of the bars. `dark` gives the screen's colours,
/// otherwise the paper's.
QChart* makeReportChart(const std::vector<ChartBar>& bars, bool perDay, bool dark);

}  // namespace kelmar::ui
