// Consumption per mix design (on the day, or in the month up to it) and per day of the
// month: consecutive batches with the same key form a group, and a last row "누계"
// carries the sums over every group. Every bin is summed, whatever block it is in.
#include "core/format.h"
#include "reports/report_parts.h"

namespace kelmar::report_parts {

namespace {

struct Group {
    std::string key;   // "0025" or the day "05"
    std::string name;  // the design name of the group's first batch
    BinSums sums;
    bool anyHand = false;
};

std::string keyOf(const StoredBatch& b, bool perDay) {
    if (perDay) return b.WkD.size() >= 2 ? b.WkD.substr(b.WkD.size() - 2) : b.WkD;
    return formatNumber(b.SN, "0000");
}

std::string valuesPart(const std::vector<MaterialColumn>& materials, const BinSums& sums) {
    std::string out = alignRight(formatNumber(sums.m3, "0.00"), "@@@@@@@@");
    for (const MaterialColumn& m : materials) out += alignRight(weightText(sums.weighed[m.bin], m.pnt), "@@@@@@@@@");
    return out + "\n";
}

}  // namespace

// The trimmed design name cut to 11 characters, padded to 11.
std::string nameField(const std::string& name) {
    std::size_t first = name.find_first_not_of(' ');
    std::size_t last = name.find_last_not_of(' ');
    std::string trimmed = first == std::string::npos ? "" : name.substr(first, last - first + 1);
    std::string out;
    int count = 0;
    for (std::size_t i = 0; i < trimmed.size() && count < 11; ++count) {
        std::size_t next = i + 1;
        while (next < trimmed.size() && (static_cast<unsigned char>(trimmed[next]) & 0xC0) == 0x80) ++next;
        out += trimmed.substr(i, next - i);
        i = next;
    }
    return out + std::string(static_cast<std::size_t>(11 - count), ' ');
}

void buildGroups(const Plant& layout, const std::vector<StoredBatch>& batches, Report& report) {
    const bool perDay = report.kind == ReportKind::ByDay;
    const std::vector<MaterialColumn> materials = materialColumns(layout);
    if (perDay) {
        report.columns = {"날짜", "㎥"};
        report.numeric = {false, true};
    } else {
        report.columns = {"코드", "규  격", "㎥"};
        report.numeric = {false, false, true};
    }
    addMaterialCaptions(report, materials);

    std::vector<Group> groups;
    BinSums all;
    for (const StoredBatch& b : batches) {
        const std::string key = keyOf(b, perDay);
        if (groups.empty() || groups.back().key != key) groups.push_back(Group{key, b.Na, {}, false});
        groups.back().sums.add(b);
        all.add(b);
        if (b.Sp1 == 1) {
            groups.back().anyHand = true;
            ++report.handEnteredBatches;
            report.handEnteredM3 += b.M3;
        }
    }

    const char* title = report.kind == ReportKind::ByDesignDay    ? "   일일 규격별 재료소비량["
                        : report.kind == ReportKind::ByDesignMonth ? "   월 규격별 재료소비량["
                                                                   : "   월 재료소비량[";
    std::string dashes = perDay ? "  ----------------" : "  ----------------------------";
    std::string heading = perDay ? "   일자       ㎥  " : "   코드     규격          ㎥  ";
    for (const MaterialColumn& m : materials) {
        dashes += "---------";
        heading += alignRight(m.name, "@@@@@@@@@");
    }
    dashes += "-\n";
    report.print.pageHead = {std::string(title) + dashedDate(report.date) + "]\n", dashes, heading + "\n", dashes};

    for (const Group& g : groups) {
        ReportRow row;
        row.handEntered = g.anyHand;
        row.cells = perDay ? std::vector<std::string>{g.key, formatNumber(g.sums.m3, "0.00")}
                           : std::vector<std::string>{g.key, g.name, formatNumber(g.sums.m3, "0.00")};
        addMaterialCells(row, materials, g.sums);
        report.rows.push_back(std::move(row));

        const std::string lead = perDay ? "   " + alignRight(g.key, "@@") + "    "
                                        : " " + alignRight(g.key, "@@@@@") + "  " + nameField(g.name) + "  ";
        report.print.body.push_back(ReportLine{lead + valuesPart(materials, g.sums), 0});
    }

    ReportRow total;
    total.total = true;
    total.cells = perDay ? std::vector<std::string>{"누계", formatNumber(all.m3, "0.00")}
                         : std::vector<std::string>{"누계", "", formatNumber(all.m3, "0.00")};
    addMaterialCells(total, materials, all);
    report.rows.push_back(std::move(total));

    // "   누계" stands where the code (or the day) and the name stand on the group lines.
    const std::string totalLead = perDay ? "   누계    " : "   누계" + std::string(16, ' ');
    report.print.foot = {dashes, totalLead + valuesPart(materials, all), dashes};
    report.print.feedToPageEnd = true;
}

}  // namespace kelmar::report_parts
