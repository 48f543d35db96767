#pragma once
// The report as a PDF document: A4, Nanum fonts, every page headed with the plant's
// name, the report date and the page number, the table of the report screen (long
// tables go on over further pages, the header row repeated) and the chart of the day
// on the first page. Drawn with Qt's own PDF writer.
#include <string>

#include "core/result.h"
#include "reports/report.h"

namespace kelmar::ui {

/// The PDF's bytes. Needs a Qt application object (widgets: the chart is a scene item).
/// Used by kelmar-report and the report screen's export.
Result<std::string> renderReportPdf(const Report& report, const std::string& plantName);

}  // namespace kelmar::ui
