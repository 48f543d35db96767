/*
 * Runs the kelmar-report program from start to finish. It parses the arguments into a
 * ReportCommand and makes a scratch folder for this run. It then loads the layout from the data
 * folder and opens the report for the date. Finally it turns the report into printer text, CSV, or
 * a PDF from the supplied renderer, and writes the bytes to --out or to the output stream. Every
 * failure writes one line to err and returns 2, while --help prints the usage and returns 0. The
 * scratch folder is removed when the function returns.
 */
#include "reports/report_command.h"

#include <unistd.h>

#include <cstdlib>

#include <fstream>
#include <ostream>

#include "core/format.h"
#include "platform/diag_log.h"
#include "reports/report_csv.h"
#include "reports/report_layout.h"
#include "reports/report_open.h"
#include "reports/report_printout.h"

namespace kelmar {
namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: kelmar-report --data-dir DIR --date YYYY-MM-DD --kind "
    "day-total|month-total|batches|by-design-day|by-design-month|by-day|designs --format text|csv|pdf [--out FILE] [--plant-name NAME] | --help | --version";

// This tool only reads: a damaged month stays as it is until kelmar's report screen
// opens it, which keeps the damaged copy aside and rebuilds the file.
constexpr const char* kDamagedMonthNote =
    "생산 Data 파일이 손상되어 읽지 못했습니다 (이 프로그램은 파일을 고치지 않고 그대로 둡니다; "
    "kelmar의 출력 화면에서 열면 손상된 파일을 보관하고 복구합니다)";

bool digits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A scratch folder of this run, outside the data folder, removed at the end.
class ScratchFolder {
public:
    // mkdtemp creates the folder and fills in the XXXXXX in place. If it fails, path_ stays empty,
    // which runReportCommand checks before going on.
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "kelmar-report-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    // Removal errors are caught in ec, so a folder that cannot be removed never makes the
    // destructor throw.
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

}  // namespace

std::optional<std::string> reportDateOf(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const std::string y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
    if (!digits(y) || !digits(m) || !digits(d)) return std::nullopt;
    // digits() has already passed, so stoi cannot throw, and the 4 and 2 digit fields cannot
    // overflow an int.
    const int year = std::stoi(y), month = std::stoi(m), day = std::stoi(d);
    if (year < 1 || month < 1 || month > 12 || day < 1) return std::nullopt;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // For example, 2024-02-29 is accepted as 2024 is leap, while 2023-02-29 and 1900-02-29 give
    // nullopt, since 1900 is a multiple of 100 but not of 400.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = month == 2 && leap ? 29 : kDays[month - 1];
    if (day > last) return std::nullopt;
    return y + m + d;
}

Result<ReportCommand> parseReportCommand(const std::vector<std::string>& args) {
    ReportCommand command;
    bool haveDir = false, haveDate = false, haveKind = false, haveFormat = false;
    // Every option except help consumes the next argument as its value. A repeated option
    // overrides the earlier one.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        // Help returns at once: arguments after it are never checked, but a wrong argument before
        // it has already returned an error.
        if (name == "--help" || name == "-h") {
            command.help = true;
            return command;
        }
        // For example, "--date" as the last argument fails here, before its name is even looked
        // up.
        if (i + 1 >= args.size()) return makeError("missing value after " + name);
        const std::string& value = args[++i];
        if (name == "--data-dir") {
            command.dataDir = value;
            haveDir = true;
        } else if (name == "--date") {
            auto date = reportDateOf(value);
            if (!date) return makeError("bad date \"" + value + "\" (YYYY-MM-DD)");
            command.date = *date;
            haveDate = true;
        } else if (name == "--kind") {
            auto kind = reportKindNamed(value);
            if (!kind) return makeError("unknown kind \"" + value + "\"");
            command.kind = *kind;
            haveKind = true;
        } else if (name == "--format") {
            if (value == "text") {
                command.format = ReportFormat::Text;
            } else if (value == "csv") {
                command.format = ReportFormat::Csv;
            } else if (value == "pdf") {
                command.format = ReportFormat::Pdf;
            } else {
                return makeError("unknown format \"" + value + "\"");
            }
            haveFormat = true;
        } else if (name == "--out") {
            command.out = value;
        } else if (name == "--plant-name") {
            command.plantName = value;
        } else {
            return makeError("unknown argument \"" + name + "\"");
        }
    }
    // Only --out and --plant-name may be left out. The others have defaults in ReportCommand, but
    // those defaults are never used without the option.
    if (!haveDir || !haveDate || !haveKind || !haveFormat) return makeError("missing argument");
    return command;
}

int runReportCommand(const std::vector<std::string>& args, const PdfRenderer& pdf, std::ostream& out,
                     std::ostream& err) {
    auto command = parseReportCommand(args);
    if (!command) {
        err << "kelmar-report: " << command.error().message << "; " << kUsage << "\n";
        return 2;
    }
    if (command->help) {
        out << kUsage << "\n";
        return 0;
    }
    // The failures of this run are told on the error stream; no log file is written.
    diag().setDirectory({});

    ScratchFolder scratch;
    if (scratch.path().empty()) {
        err << "kelmar-report: cannot make a scratch folder\n";
        return 2;
    }
    auto layout = loadReportLayout(command->dataDir, scratch.path());
    if (!layout) {
        err << "kelmar-report: " << layout.error().message << "\n";
        return 2;
    }
    const OpenedReport opened = openReport(*layout, command->kind, command->date);
    // A damaged file gets the fixed note on leaving the file alone; an unreadable one shows the
    // report's own message. Any other state goes on to output the report.
    if (opened.state == MonthFileState::Damaged || opened.state == MonthFileState::Unreadable) {
        const std::string what = opened.state == MonthFileState::Damaged ? kDamagedMonthNote : opened.report.message;
        err << "kelmar-report: " << opened.monthPath << ": " << what << "\n";
        return 2;
    }

    std::string bytes;
    switch (command->format) {
        case ReportFormat::Text: bytes = printedText(*layout, opened.report); break;
        case ReportFormat::Csv: bytes = reportCsv(opened.report); break;
        case ReportFormat::Pdf: {
            // main leaves the renderer empty when it is built without PDF support.
            if (!pdf) {
                err << "kelmar-report: this build has no PDF output\n";
                return 2;
            }
            auto document = pdf(opened.report, command->plantName);
            if (!document) {
                err << "kelmar-report: " << document.error().message << "\n";
                return 2;
            }
            bytes = std::move(*document);
            break;
        }
    }
    if (command->out) {
        // Binary mode writes the PDF bytes and the CSV's CRLF line ends unchanged; trunc replaces
        // any earlier file.
        std::ofstream file(*command->out, std::ios::binary | std::ios::trunc);
        file << bytes;
        file.close();
        // The stream is closed before the check, so a failure while flushing the last bytes also
        // counts as a failed write.
        if (!file) {
            err << "kelmar-report: cannot write " << command->out->string() << "\n";
            return 2;
        }
    } else {
        out << bytes;
        out.flush();
    }
    return 0;
}

}  // namespace kelmar
