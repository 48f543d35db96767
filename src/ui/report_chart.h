#pragma once
// The report's picture of the day: a bar chart of m³ per hour of the report date, or
// per day of the month for the month reports. The same chart stands beside the table on
// the report screen and on the first page of the PDF.
#include <QFont>
#include <QStringList>
#include <vector>

#include "reports/report.h"

class QChart;

namespace kelmar::ui {

/// Every how many categories an axis of `labels` can show a label whole on a plot
/// `plotWidth` pixels wide in `font`: 1 when all fit, else 2, 3, ...
int chartLabelStep(const QStringList& labels, double plotWidth, const QFont& font);
/// The labels with all but every `step`-th (from the first) left blank.
QStringList chartLabelsEvery(const QStringList& labels, int step);

/// A new chart (owned by the caller) of the bars. `dark` gives the screen's colours,
/// otherwise the paper's.
QChart* makeReportChart(const std::vector<ChartBar>& bars, bool perDay, bool dark);

}  // namespace kelmar::ui
