#include "reports/report_csv.h"
#include "core/format.h"

namespace kelmar {

namespace {

// A field with a separator, a quote or a line break is quoted, its quotes doubled.
std::string field(const std::string& raw) {
    const std::string text = trimmed(raw);
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

void appendRecord(std::string& out, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out += ',';
        out += field(cells[i]);
    }
    out += "\r\n";
}

}  // namespace

std::string reportCsv(const Report& report) {
    std::string out = "\xEF\xBB\xBF";
    appendRecord(out, report.columns);
    for (const ReportRow& row : report.rows) appendRecord(out, row.cells);
    return out;
}

}  // namespace kelmar
