#include "fleet/fleet_report.h"

#include "fleet/migrator.h"

#include <fstream>
#include <ostream>

namespace kelmar::fleet {

namespace {

// $1 the date, $2 the plant or NULL for every plant. Numbers are turned into text by the
// database (to_char), so every program reading these views shows the same digits.
struct KindQuery {
    const char* kind;
    const char* title;
    const char* sql;
};

const KindQuery kQueries[] = {
    {"day-total", "Day total",
     "SELECT plant, batches, to_char(m3, 'FM999999990.00') AS m3, to_char(last_stored_at, 'HH24:MI:SS') AS last_batch "
     "FROM daily_production WHERE work_date = $1::date AND ($2::text IS NULL OR plant = $2) ORDER BY plant"},
    {"month-total", "Month total",
     "SELECT plant, to_char(work_date, 'YYYY-MM-DD') AS day, batches, to_char(m3, 'FM999999990.00') AS m3, "
     "to_char(sum(m3) OVER (PARTITION BY plant ORDER BY work_date), 'FM999999990.00') AS month_m3 "
     "FROM daily_production WHERE work_date >= date_trunc('month', $1::date)::date AND work_date <= $1::date "
     "AND ($2::text IS NULL OR plant = $2) ORDER BY plant, work_date"},
    {"batches", "Batches",
     "SELECT plant, serial, to_char(stored_at, 'HH24:MI:SS') AS time, design_code, design_name, "
     "to_char(m3, 'FM990.00') AS m3, truck, batch_no, CASE WHEN hand_entered THEN 'hand' ELSE '' END AS entry, "
     "coalesce(to_char(mixing_s, 'FM9990'), '') AS mixing_s FROM batches "
     "WHERE work_date = $1::date AND ($2::text IS NULL OR plant = $2) ORDER BY plant, serial"},
    {"by-design-day", "By design, day",
     "SELECT plant, design_code, design_name, count(*) AS batches, to_char(sum(m3), 'FM999999990.00') AS m3 "
     "FROM batches WHERE work_date = $1::date AND ($2::text IS NULL OR plant = $2) "
     "GROUP BY plant, design_code, design_name ORDER BY plant, design_code"},
    {"by-design-month", "By design, month",
     "SELECT plant, design_code, design_name, count(*) AS batches, to_char(sum(m3), 'FM999999990.00') AS m3 "
     "FROM batches WHERE work_date >= date_trunc('month', $1::date)::date AND work_date <= $1::date "
     "AND ($2::text IS NULL OR plant = $2) GROUP BY plant, design_code, design_name ORDER BY plant, design_code"},
    {"by-day", "Materials by day",
     "SELECT plant, to_char(work_date, 'YYYY-MM-DD') AS day, material_class, bin_name, "
     "to_char(sum(set_kg), 'FM9999999990.0') AS set_kg, to_char(sum(weighed_kg), 'FM9999999990.0') AS weighed_kg "
     "FROM material_consumption WHERE work_date >= date_trunc('month', $1::date)::date AND work_date <= $1::date "
     "AND ($2::text IS NULL OR plant = $2) GROUP BY plant, work_date, material_class, bin_name "
     "ORDER BY plant, work_date, material_class, bin_name"},
    {"designs", "Designs in use",
     "SELECT DISTINCT ON (plant, code) plant, code, name, to_char(changed_at, 'YYYY-MM-DD HH24:MI') AS changed "
     "FROM designs WHERE changed_at < $1::date + 1 AND ($2::text IS NULL OR plant = $2) "
     "ORDER BY plant, code, changed_at DESC"},
    {"dosing-accuracy", "Dosing accuracy (month to date; ASTM C94 tolerances)",
     "SELECT a.plant, a.material_class, sum(a.weighings) AS weighings, "
     "to_char(sum(a.mean_abs_error_pct * a.weighings) / sum(a.weighings), 'FM990.00') AS mean_error_pct, "
     "to_char(max(a.worst_error_pct), 'FM99990.00') AS worst_error_pct, "
     "to_char(100 * sum(a.inside_c94_share * a.weighings) / sum(a.weighings), 'FM990.0') AS inside_c94_pct, "
     "to_char(t.tolerance_pct, 'FM90.0') AS tolerance_pct "
     "FROM dosing_accuracy a JOIN c94_tolerance t USING (material_class) "
     "WHERE a.work_date >= date_trunc('month', $1::date)::date AND a.work_date <= $1::date "
     "AND ($2::text IS NULL OR a.plant = $2) GROUP BY a.plant, a.material_class, t.tolerance_pct "
     "ORDER BY a.plant, a.material_class"},
};

const char* kUsage =
    "usage: kelmar-report --fleet --db CONNINFO --date YYYY-MM-DD --kind KIND [--plant CODE] "
    "[--format text|csv] [--out FILE]\n"
    "       kelmar-report --fleet --db CONNINFO --migrate\n";

bool isDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// Display width of UTF-8 text: Hangul and other wide characters count two.
std::size_t widthOf(const std::string& text) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        width += length >= 3 ? 2 : 1;
        i += length;
    }
    return width;
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

const std::vector<std::string>& fleetReportKinds() {
    static const std::vector<std::string> kinds = [] {
        std::vector<std::string> all;
        for (const KindQuery& q : kQueries) all.emplace_back(q.kind);
        return all;
    }();
    return kinds;
}

Result<FleetReportCommand> parseFleetReportCommand(const std::vector<std::string>& args) {
    FleetReportCommand command;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--fleet") continue;
        if (name == "--migrate") {
            command.migrate = true;
            continue;
        }
        if (i + 1 >= args.size()) return makeError(name + " needs a value");
        const std::string& value = args[++i];
        if (name == "--db") {
            command.conninfo = value;
        } else if (name == "--date") {
            if (!isDate(value)) return makeError("--date takes YYYY-MM-DD");
            command.date = value;
        } else if (name == "--kind") {
            bool known = false;
            for (const std::string& k : fleetReportKinds()) known = known || k == value;
            if (!known) return makeError("unknown kind \"" + value + "\"");
            command.kind = value;
        } else if (name == "--plant") {
            command.plant = value;
        } else if (name == "--format") {
            if (value != "text" && value != "csv") return makeError("--fleet writes text or csv");
            command.csv = value == "csv";
        } else if (name == "--out") {
            command.out = value;
        } else {
            return makeError("unknown argument \"" + name + "\"");
        }
    }
    if (command.conninfo.empty()) return makeError("missing argument");
    if (!command.migrate && (command.date.empty() || command.kind.empty())) return makeError("missing argument");
    return command;
}

Result<FleetTable> readFleetReport(PgConnection& db, const FleetReportCommand& command) {
    const KindQuery* query = nullptr;
    for (const KindQuery& q : kQueries) {
        if (command.kind == q.kind) query = &q;
    }
    if (query == nullptr) return makeError("unknown kind \"" + command.kind + "\"");
    auto rows = db.exec(query->sql, {command.date, command.plant.empty() ? PgParam() : PgParam(command.plant)});
    if (!rows) return rows.error();
    FleetTable table;
    table.title = std::string(query->title) + " " + command.date + " - " +
                  (command.plant.empty() ? std::string("all plants") : "plant " + command.plant);
    table.columns = rows->columns;
    for (std::size_t r = 0; r < rows->rows.size(); ++r) {
        std::vector<std::string> row;
        for (std::size_t c = 0; c < rows->columns.size(); ++c) row.push_back(rows->text(r, c));
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::string renderFleetTable(const FleetTable& table, bool csv) {
    std::string text;
    if (csv) {
        for (std::size_t c = 0; c < table.columns.size(); ++c) text += (c ? "," : "") + csvField(table.columns[c]);
        text += "\r\n";
        for (const auto& row : table.rows) {
            for (std::size_t c = 0; c < row.size(); ++c) text += (c ? "," : "") + csvField(row[c]);
            text += "\r\n";
        }
        return text;
    }
    std::vector<std::size_t> widths(table.columns.size());
    for (std::size_t c = 0; c < table.columns.size(); ++c) widths[c] = widthOf(table.columns[c]);
    for (const auto& row : table.rows) {
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], widthOf(row[c]));
    }
    auto line = [&](const std::vector<std::string>& cells) {
        std::string out;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c) out += "  ";
            out += cells[c];
            if (c + 1 < cells.size()) out += std::string(widths[c] - widthOf(cells[c]), ' ');
        }
        return out + "\n";
    };
    text += table.title + "\n";
    text += line(table.columns);
    for (const auto& row : table.rows) text += line(row);
    if (table.rows.empty()) text += "(no batches)\n";
    return text;
}

int runFleetReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    auto command = parseFleetReportCommand(args);
    if (!command) {
        err << "kelmar-report: " << command.error().message << "\n" << kUsage;
        return 2;
    }
    if (Status checked = checkConninfo(command->conninfo); !checked) {
        err << "kelmar-report: " << checked.error().message << "\n";
        return 2;
    }
    auto db = PgConnection::connect(command->conninfo);
    if (!db) {
        err << "kelmar-report: " << db.error().message << "\n";
        return 2;
    }
    if (command->migrate) {
        auto reached = migrate(*db);
        if (!reached) {
            err << "kelmar-report: " << reached.error().message << "\n";
            return 2;
        }
        out << "central schema at version " << *reached << "\n";
        return 0;
    }
    auto table = readFleetReport(*db, *command);
    if (!table) {
        err << "kelmar-report: " << table.error().message << "\n";
        return 2;
    }
    const std::string text = renderFleetTable(*table, command->csv);
    if (command->out.empty()) {
        out << text;
        return 0;
    }
    std::ofstream file(command->out, std::ios::binary);
    file << text;
    if (!file.flush()) {
        err << "kelmar-report: cannot write " << command->out << "\n";
        return 2;
    }
    return 0;
}

}  // namespace kelmar::fleet
