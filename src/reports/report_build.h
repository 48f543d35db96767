#pragma once
// Building the reports. The builders read only: a copy of the plant for the layout
// (material slots, scale decimals, print options, the design table and the batch
// heading) and an open read-only connection to the month database of the date.
#include <string>

#include "core/plant.h"
#include "platform/read_only_database.h"
#include "reports/report.h"

namespace kelmar {

/// One report of `kind` for `date` ("yyyymmdd"). `db` is the date's month database, or
/// nullptr when there is none (the report is then empty with zero totals). A failing
/// query leaves the report empty with a message. Called on the report worker thread and
/// by kelmar-report.
Report buildReport(const Plant& layout, ReadOnlyDatabase* db, ReportKind kind, const std::string& date);

}  // namespace kelmar
