#pragma once
// The fleet reports: the report kinds of a plant's own report screen, read from the central
// database for one plant or for every plant side by side, and the dosing accuracy of each
// plant and material class against the tolerances of ASTM C94. Figures come from the
// views of the central schema (daily_production, material_consumption, dosing_accuracy),
// so that any reporting tool shows the same numbers.
//
//   kelmar-report --fleet --db CONNINFO --date YYYY-MM-DD --kind KIND [--plant CODE]
//                 [--format text|csv] [--out FILE]
//   kelmar-report --fleet --db CONNINFO --migrate     creates or brings up to date the
//                                                      central schema (an owner's login)
#include <iosfwd>
#include <string>
#include <vector>

#include "core/result.h"
#include "fleet/pg_connection.h"

namespace kelmar::fleet {

struct FleetReportCommand {
    std::string conninfo;
    std::string date;   // "yyyy-mm-dd"
    std::string kind;   // day-total, month-total, batches, by-design-day, by-design-month, by-day, designs, dosing-accuracy
    std::string plant;  // empty: every plant
    bool csv = false;
    std::string out;    // empty: standard output
    bool migrate = false;  // --migrate: apply the schema's migrations instead of a report
};

/// The report kinds --fleet knows, in the order of the report screen, then dosing accuracy.
const std::vector<std::string>& fleetReportKinds();

/// The arguments of kelmar-report (with --fleet among them); an error names the first wrong one.
Result<FleetReportCommand> parseFleetReportCommand(const std::vector<std::string>& args);

/// The report's title line, column names and rows, every value as the database wrote it.
struct FleetTable {
    std::string title;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

/// Reads one report from the central database.
Result<FleetTable> readFleetReport(PgConnection& db, const FleetReportCommand& command);

/// The table as aligned text or as CSV (fields with a comma, quote or line end quoted).
std::string renderFleetTable(const FleetTable& table, bool csv);

/// The whole of `kelmar-report --fleet`: 0 when written, 2 with one line on `err` otherwise.
int runFleetReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kelmar::fleet
