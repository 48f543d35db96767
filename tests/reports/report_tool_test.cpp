// kelmar-report as a program: its errors, its outputs and the data folder it must leave
// exactly as it found it.
#ifdef KELMAR_REPORT_PROGRAM
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "core/format.h"
#include "reports/report_open.h"
#include "reports/report_fixture.h"
#include "support/golden.h"

namespace kelmar {
namespace {

namespace fs = std::filesystem;
using test::kReportDate;
using test::ReportMonth;

// `status` stays -1 when the pipe cannot be opened or the program does not exit normally.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program through the shell, reading stdout from the pipe until the end and sending
// stderr to a file in the scratch folder, which each run overwrites.
ProgramRun run(const std::string& arguments, const fs::path& scratch) {
    const fs::path errFile = scratch / "stderr.txt";
    const std::string command = std::string(KELMAR_REPORT_PROGRAM) + " " + arguments + " 2>" + errFile.string();
    ProgramRun r;
    FILE* pipe = ::popen(command.c_str(), "r");
    // With no pipe, the run reports status -1 and empty output.
    if (pipe == nullptr) return r;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    const int wait = ::pclose(pipe);
    // A program ended by a signal reports -1, so it cannot pass as a status check.
    r.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    // The stderr file is read only after `pclose` has waited for the program, so it holds
    // everything the program wrote.
    std::ifstream in(errFile);
    r.err.assign(std::istreambuf_iterator<char>(in), {});
    return r;
}

// A missing file reads as an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file of the folder with its size, modification time and contents.
std::map<std::string, std::string> fingerprint(const fs::path& folder) {
    std::map<std::string, std::string> files;
    // The walk is recursive and includes folders, whose mode and time are recorded without
    // contents.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat info {};
        ::stat(entry.path().c_str(), &info);
        // Mode and nanosecond modification time catch a file rewritten with the same bytes.
        std::string mark = std::to_string(info.st_mode) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
                           std::to_string(info.st_mtim.tv_nsec);
        // A changed hash shows changed contents, and map keys show files added or removed when two
        // fingerprints are compared.
        if (entry.is_regular_file()) mark += " " + std::to_string(std::hash<std::string>{}(readFile(entry.path())));
        files[fs::relative(entry.path(), folder).string()] = mark;
    }
    return files;
}

// Each test gets a fresh fixture month and a scratch folder for the program's outputs and stderr.
class ReportTool : public ::testing::Test {
protected:
    ReportTool() {
        // The plant's own files, as the plant controller leaves them.
        const fs::path data = month.folder.path();
        // The scratch folder sits beside the data folder, so outputs never change the folder being
        // fingerprinted.
        scratch = data.parent_path() / (data.filename().string() + "-out");
        fs::create_directories(scratch);
        // The diagnostic log of the fixture's writers lives in the folder: out of the way.
        fs::remove_all(data / "diag");
    }
    // The error_code form keeps a failed removal from throwing out of the destructor.
    ~ReportTool() override {
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }
    std::string dataArg() const { return "--data-dir " + month.folder.path().string(); }

    ReportMonth month;
    fs::path scratch;
};

// Cases: an unknown kind, a day that does not exist, month 13, a date without dashes, an unknown
// format, no format, a folder that does not exist, and a file given as the folder.
TEST_F(ReportTool, WrongArgumentsAndUnreadableFoldersGiveOneLineAndStatusTwo) {
    const std::string file = (month.folder / "Year2026/MzSvD12.Mdb").string();
    const std::string cases[] = {
        dataArg() + " --date 2026-12-12 --kind weekly --format text",
        dataArg() + " --date 2026-02-30 --kind day-total --format text",
        dataArg() + " --date 2026-13-01 --kind day-total --format text",
        dataArg() + " --date 20261212 --kind day-total --format text",
        dataArg() + " --date 2026-12-12 --kind day-total --format xls",
        dataArg() + " --date 2026-12-12 --kind day-total",
        "--data-dir /nonexistent/kelmar --date 2026-12-12 --kind day-total --format csv",
        "--data-dir " + file + " --date 2026-12-12 --kind day-total --format csv",
    };
    for (const std::string& args : cases) {
        SCOPED_TRACE(args);
        const ProgramRun r = run(args, scratch);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty());
        ASSERT_FALSE(r.err.empty());
        // The only newline is the last character, so the error is exactly one line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

TEST_F(ReportTool, EveryKindAndFormatLeavesTheDataFolderAsItWas) {
    {
        // A damaged month is an error, and stays as it is.
        const fs::path damaged = month.folder / "Year2026/MzSvD11.Mdb";
        std::ofstream(damaged, std::ios::binary) << std::string(2048, 'x');
        // The fingerprint is taken with the damaged file in place, so the run must not alter it
        // either.
        const auto withDamaged = fingerprint(month.folder.path());
        // The 30th of November opens November's file, the damaged one.
        const ProgramRun r = run(dataArg() + " --date 2026-11-30 --kind day-total --format text", scratch);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(fingerprint(month.folder.path()), withDamaged);
        // It says what is true: the file is left as it is, not kept aside by a repair.
        EXPECT_NE(r.err.find("손상"), std::string::npos) << r.err;
        // The message must say that the file is left as it is, without the phrase claiming that it
        // is kept.
        EXPECT_NE(r.err.find("고치지 않고 그대로"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("보관됩니다"), std::string::npos) << r.err;
        // Removed so that the fingerprint below covers only the fixture's own files.
        fs::remove(damaged);
    }
    const auto before = fingerprint(month.folder.path());
    // Seven kinds times three formats make 21 runs, each writing its own file in the scratch
    // folder.
    for (const char* kind : {"day-total", "month-total", "batches", "by-design-day", "by-design-month", "by-day", "designs"}) {
        for (const char* format : {"text", "csv", "pdf"}) {
            SCOPED_TRACE(std::string(kind) + " " + format);
            const fs::path out = scratch / (std::string(kind) + "." + format);
            const ProgramRun r = run(dataArg() + " --date 2026-12-12 --kind " + kind + " --format " + format + " --out " +
                                         out.string(),
                                     scratch);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_GT(fs::file_size(out), 0u);
        }
    }
    // A month without a file: an empty report, and still nothing made.
    EXPECT_EQ(run(dataArg() + " --date 2026-10-01 --kind batches --format csv", scratch).status, 0);
    // After every run, the data folder's files, modes, times and contents are unchanged.
    EXPECT_EQ(fingerprint(month.folder.path()), before);
}

TEST_F(ReportTool, TextIsWhatThePrinterGets) {
    const ProgramRun r = run(dataArg() + " --date 2026-12-12 --kind by-design-month --format text", scratch);
    ASSERT_EQ(r.status, 0) << r.err;
    // report_5.txt is the golden file the model test writes for kind index 5, so this also holds
    // `by-design-month` to that index.
    EXPECT_EQ(r.out, readFile(test::goldenPath("report_5.txt")));
}

// The CSV of each kind, read by Python's csv module, holds the screen table's figures.
TEST_F(ReportTool, CsvParsesToTheScreenTable) {
    // Cells are joined with the 0x1F unit separator so that commas and blanks inside cells
    // survive; utf-8-sig drops the byte order mark.
    const fs::path script = scratch / "parse.py";
    std::ofstream(script) << "import csv, sys\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                             "    for row in csv.reader(f):\n"
                             "        print('\\x1f'.join(row))\n";
    // The report date and a day without batches.
    for (const char* date : {"2026-12-12", "2026-12-01"}) {
        // Starts at kind 1, so kind 0 is not exported here.
        for (int k = 1; k < kReportKindCount; ++k) {
            const auto kind = static_cast<ReportKind>(k);
            SCOPED_TRACE(std::string(reportKindName(kind)) + " " + date);
            const fs::path out = scratch / "table.csv";
            const ProgramRun exported = run(dataArg() + " --date " + date + " --kind " + std::string(reportKindName(kind)) +
                                         " --format csv --out " + out.string(),
                                     scratch);
            ASSERT_EQ(exported.status, 0) << exported.err;
            EXPECT_EQ(readFile(out).substr(0, 3), "\xEF\xBB\xBF");
            FILE* pipe = ::popen(("python3 " + script.string() + " " + out.string()).c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            std::string text;
            char buffer[4096];
            std::size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
            // A nonzero close status means Python failed to read the file.
            ASSERT_EQ(::pclose(pipe), 0);

            std::string d = date;
            // Turns YYYY-MM-DD into the YYYYMMDD form that openReport takes.
            const Report screen = openReport(month.plant, kind, d.substr(0, 4) + d.substr(5, 2) + d.substr(8, 2)).report;
            std::istringstream lines(text);
            std::string line;
            std::vector<std::vector<std::string>> rows;
            while (std::getline(lines, line)) {
                std::vector<std::string> cells;
                std::size_t at = 0;
                for (std::size_t next; (next = line.find('\x1f', at)) != std::string::npos; at = next + 1)
                    cells.push_back(line.substr(at, next - at));
                cells.push_back(line.substr(at));
                rows.push_back(cells);
            }
            // One heading row, then one row for each row on the screen.
            ASSERT_EQ(rows.size(), screen.rows.size() + 1);
            EXPECT_EQ(rows[0], screen.columns);
            for (std::size_t i = 0; i < screen.rows.size(); ++i) {
                ASSERT_EQ(rows[i + 1].size(), screen.rows[i].cells.size());
                for (std::size_t c = 0; c < screen.columns.size(); ++c) {
                    const std::string& shown = screen.rows[i].cells[c];
                    const std::string& read = rows[i + 1][c];
                    // Trailing blanks of the screen cell are dropped; an all-blank cell gives
                    // npos, and npos + 1 wraps to 0, so the expected text is empty.
                    EXPECT_EQ(read, shown.substr(0, shown.find_last_not_of(' ') + 1));
                    // A figure reads as the same number in a spreadsheet as on the screen.
                    if (screen.numeric[c] && !read.empty() && (std::isdigit(static_cast<unsigned char>(read[0])) || read[0] == '-')) {
                        EXPECT_DOUBLE_EQ(std::strtod(read.c_str(), nullptr), val(shown));
                    }
                }
            }
        }
    }
}

TEST_F(ReportTool, PdfOpensWithItsHeaderAndTable) {
    for (const char* date : {"2026-12-12", "2026-12-01"}) {
        SCOPED_TRACE(date);
        const fs::path out = scratch / "report.pdf";
        const ProgramRun r = run(dataArg() + " --date " + date + " --kind batches --format pdf --plant-name 한빛레미콘 --out " +
                              out.string(),
                          scratch);
        ASSERT_EQ(r.status, 0) << r.err;
        // The text is read only if pdfinfo accepts the file, and pdftotext writes it to stdout
        // through "-".
        FILE* pipe = ::popen(("pdfinfo " + out.string() + " && pdftotext -layout " + out.string() + " -").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string text;
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
        ASSERT_EQ(::pclose(pipe), 0) << "pdfinfo and pdftotext read the file";
        // pdftotext joins Korean words and gives some blanks as control characters: the
        // blanks are taken out of the text and of the needles.
        std::string joined;
        for (char ch : text) {
            // Blanks and control characters other than newline are dropped; UTF-8 bytes are 0x80
            // or above, so Korean text stays.
            if (ch != ' ' && (ch == '\n' || static_cast<unsigned char>(ch) >= 0x20)) joined += ch;
        }
        // "Pages:1" with the blank removed; the newline keeps 1 from matching 10 or more.
        EXPECT_NE(joined.find("Pages:1\n"), std::string::npos) << text.substr(0, 600);
        // 842 by 595 points is A4 with its long side across.
        EXPECT_NE(joined.find("Pagesize:842x595pts(A4)"), std::string::npos);
        EXPECT_NE(joined.find("한빛레미콘"), std::string::npos);
        EXPECT_NE(joined.find(date), std::string::npos);
        EXPECT_NE(joined.find("1쪽"), std::string::npos);
        EXPECT_NE(joined.find("AD10"), std::string::npos) << "the material names head the table";
        if (std::string(date) == "2026-12-12") {
            EXPECT_NE(joined.find("14.50"), std::string::npos) << "the day's m³ on the bottom line";
            // The design's name, with its blank removed as in the text.
            EXPECT_NE(joined.find("25-24-150고강도"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace kelmar
#endif
