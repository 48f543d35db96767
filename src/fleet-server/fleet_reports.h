#pragma once
// The plant's report kinds over the central database, for one plant or for every plant
// side by side, built as the same `Report` the plant's report screen and kelmar-report
// fill, so that the CSV (reports/report_csv) and the PDF (ui/report_pdf) come out the
// same way; and the dosing-accuracy report, which the plant does not have.
#include <optional>
#include <string>

#include "core/result.h"
#include "fleet-server/pg.h"
#include "reports/report.h"

namespace kelmar::fleet_server {

/// The report kinds the dashboard offers by name: the plant's ("day-total", "month-total",
/// "batches", "by-design-day", "by-design-month", "by-day") and "accuracy".
bool isFleetReportName(const std::string& name);

/// `plant` empty: every plant (the first column names the plant). `day` "yyyy-mm-dd".
Result<Report> buildFleetReport(PgConnection& conn, const std::string& kindName, const std::string& plant,
                                const std::string& day);

}  // namespace kelmar::fleet_server
