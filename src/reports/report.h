#pragma once
// The production reports: what the month databases hold for a chosen date, as a table
// for the screen, as the lines the line printer gets, and as the figures of the day's
// chart. A report is built in one go from a read-only connection and then only read,
// so it can be built on a worker thread and handed over whole.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelmar {

/// The name on an exported PDF's page header unless another is given.
inline constexpr const char* kDefaultPlantName = "레미콘 계량제어 시스템";

/// The report kinds as the report screen numbers its option buttons (F1..F7 and the
/// design list).
enum class ReportKind {
    Title = 0,          // "Title (F1)": nothing shown, the batch heading printed
    DayTotal = 1,       // "D.Total (F2)"
    MonthTotal = 2,     // "M.Total (F3)": the day and the month up to it
    Batches = 3,        // "생산DataList (F4)"
    ByDesignDay = 4,    // "일 규격별 (F5)"
    ByDesignMonth = 5,  // "월 규격별 (F6)"
    ByDay = 6,          // "월 재료량 (F7)"
    Designs = 7,        // "배합List"
};
inline constexpr int kReportKindCount = 8;

/// The option button's caption. Used by the screen.
std::string_view reportCaption(ReportKind kind);

/// The kind's name on the kelmar-report command line ("day-total", ...); nullopt for a
/// name that is not one. The title has no name there: it is no report of stored data.
std::optional<ReportKind> reportKindNamed(std::string_view name);
std::string_view reportKindName(ReportKind kind);

/// A kind whose figures run over the month up to the date (the chart then shows days).
bool isMonthReport(ReportKind kind);

/// One row of the report table. `cells` are the texts shown, one per column;
/// `values` the same figures as numbers for the numeric columns (NaN elsewhere).
struct ReportRow {
    std::vector<std::string> cells;
    bool handEntered = false;  // a batch typed in by hand, not weighed (batch list)
    bool total = false;        // a total row ("D.To", "누계", the list's bottom line)
};

/// One printed line: the text with its line feed, and the point number (TN) of the
/// batch it belongs to in the batch list (0 for other lines), for the partial print.
struct ReportLine {
    std::string text;
    int point = 0;
};

/// One bar of the chart: m³ made in an hour of the day or on a day of the month.
struct ChartBar {
    std::string label;  // "08" for 08:00-08:59, "05" for the 5th
    double m3 = 0;
};

/// What the printer gets, in the pieces the print timer paces: `pageHead` at the top of
/// every page, `body` one line per tick, `foot` after the last body line.
struct ReportPrint {
    std::vector<std::string> pageHead;
    std::vector<ReportLine> body;
    std::vector<std::string> foot;
    bool zeroLineOnFirstPage = false;  // the batch list under option 99
    bool feedToPageEnd = false;        // the totals and the grouped reports end their page
};

struct Report {
    ReportKind kind = ReportKind::Title;
    std::string date;                 // "yyyymmdd"
    std::vector<std::string> columns;  // column captions, material names included
    std::vector<bool> numeric;         // per column: holds a number
    std::vector<ReportRow> rows;
    ReportPrint print;
    std::vector<ChartBar> chart;
    int handEnteredBatches = 0;  // batches typed in by hand among those reported
    double handEnteredM3 = 0;
    std::string message;  // why the report is empty, for the screen ("" when it is not)
};

/// "yyyy-mm-dd" of a date "yyyymmdd". Used by titles, headers and exports.
std::string dashedDate(const std::string& date);

}  // namespace kelmar
