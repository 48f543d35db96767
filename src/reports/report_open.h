#pragma once
// Opening the month database of a report date for reading only, and building the
// report from it. Nothing is created, repaired or changed here: a month without a file
// gives an empty report, and a damaged file gives an empty report that says so (the
// screen then has the store repair it, keeping the damaged copy).
#include <string>

#include "core/plant.h"
#include "platform/read_only_database.h"
#include "reports/report.h"

namespace kelmar {

enum class MonthFileState { Read, Missing, Damaged, Unreadable };

struct OpenedReport {
    Report report;
    MonthFileState state = MonthFileState::Read;
    std::string monthPath;
};

/// Builds the report of `kind` for `date` from the month database under
/// layout.DataPath. Safe beside a working plant, in this program or another: the
/// reader takes no write lock and creates no file, not even the side files of SQLite's
/// write-ahead log (see report_open.cpp).
OpenedReport openReport(const Plant& layout, ReportKind kind, const std::string& date);

/// The message the screen shows for an empty report of a missing or damaged month.
std::string monthFileMessage(MonthFileState state);

}  // namespace kelmar
