#pragma once
// The kelmar-report program: a report of the data folder written as the printer's
// text, a spreadsheet file or a PDF, by a program that only reads the folder and may
// run while the plant controller works.
//
//   kelmar-report --data-dir DIR --date YYYY-MM-DD --kind KIND --format text|csv|pdf [--out FILE]
//                 [--plant-name NAME]
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/plant.h"
#include "core/result.h"
#include "reports/report.h"

namespace kelmar {

enum class ReportFormat { Text, Csv, Pdf };

struct ReportCommand {
    std::filesystem::path dataDir;
    std::string date;  // "yyyymmdd"
    ReportKind kind = ReportKind::DayTotal;
    ReportFormat format = ReportFormat::Text;
    std::optional<std::filesystem::path> out;
    std::string plantName = kDefaultPlantName;  // --plant-name, the PDF's page header
    bool help = false;                          // --help: the usage on the output, nothing else
};

/// The arguments after the program name; an error names the first wrong one.
Result<ReportCommand> parseReportCommand(const std::vector<std::string>& args);

/// A date "YYYY-MM-DD" of the calendar as "yyyymmdd"; nullopt for anything else.
std::optional<std::string> reportDateOf(const std::string& text);

/// Draws the report as a PDF document (the Qt side supplies it).
using PdfRenderer = std::function<Result<std::string>(const Report& report, const std::string& plantName)>;

/// The whole program: 0 when the report was written, 2 with one line on `err` for a
/// wrong argument, an unreadable folder, a damaged month database or a failed write.
int runReportCommand(const std::vector<std::string>& args, const PdfRenderer& pdf, std::ostream& out,
                     std::ostream& err);

}  // namespace kelmar
