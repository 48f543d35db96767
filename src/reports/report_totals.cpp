// Day and month totals. Every bin in use is totalled in its slot's column: a material
// in any bin counts, not only those of the first blocks' usual bins. Batches typed in by
// hand are counted apart in their own row and in a note under the printed totals, so
// that a total never passes them off as weighed.
#include <algorithm>

#include "core/format.h"
#include "records/print_layout.h"
#include "reports/report_parts.h"

namespace kelmar::report_parts {

namespace {

constexpr int kTotalWidth = 10;

// Writes text so that it ends just before character position `end` (0-based), growing
// the line when needed; a text wider than the room before it is cut on the left.
void putEndingAt(std::string& line, int end, const std::string& text) {
    if (end <= 0) return;
    if (static_cast<int>(line.size()) < end) line.resize(static_cast<std::size_t>(end), ' ');
    const int length = static_cast<int>(text.size());
    const int start = std::max(0, end - length);
    line.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start),
                 text.substr(static_cast<std::size_t>(length - (end - start))));
}

std::string trimmedRight(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// The two printed lines of one total: the caption, the m³ and the even slots on the
// first, the odd slots on the second; each value right-aligned in ten places ending where
// its own column ends.
std::vector<std::string> totalLines(const Plant& layout, const char* caption, const BinSums& sums) {
    std::string first, second;
    int position = 0;
    int slot = 0;
    int afterCaption = 0;
    bool volumeShown = false;
    for (const PrintColumn& c : printColumns(layout)) {
        const int start = position + c.gap;
        position = start + c.width;
        switch (c.kind) {
            case PrintColumnKind::Date:
                putEndingAt(first, start + 7, caption);
                afterCaption = start + 7;
                break;
            case PrintColumnKind::Volume:
                putEndingAt(first, position, alignRight(formatNumber(sums.m3, "0.00"), kTotalWidth - 2));
                volumeShown = true;
                break;
            case PrintColumnKind::Material: {
                ++slot;
                const std::string value = alignRight(weightText(sums.weighed[c.bin], c.pnt), kTotalWidth);
                putEndingAt(slot % 2 == 0 ? first : second, position, value);
                break;
            }
            case PrintColumnKind::Unit:
            case PrintColumnKind::Time:
            case PrintColumnKind::BatchNo:
            case PrintColumnKind::DesignNo:
            case PrintColumnKind::Type:
            case PrintColumnKind::TruckNo:
            case PrintColumnKind::GravelMoisture:
            case PrintColumnKind::SandMoisture:
            case PrintColumnKind::GravelGrading:
            case PrintColumnKind::SandGrading: break;
        }
    }
    // Without a volume column on paper the m³ still belongs to the total: it follows the caption.
    if (!volumeShown) putEndingAt(second, afterCaption + 1 + kTotalWidth - 2, formatNumber(sums.m3, "0.00"));
    return {trimmedRight(first) + "\n", trimmedRight(second) + "\n"};
}

std::string handNote(const BinSums& hand) {
    return "  (수기입력 " + formatNumber(hand.batches, "0") + " Batch, " + formatNumber(hand.m3, "0.00") +
           " ㎥ 포함)\n";
}

void addTotal(const Plant& layout, const std::vector<MaterialColumn>& materials,
              const std::vector<StoredBatch>& batches, const char* rowCaption, const char* printCaption,
              Report& report) {
    BinSums all, hand;
    for (const StoredBatch& b : batches) {
        all.add(b);
        if (b.Sp1 == 1) hand.add(b);
    }
    ReportRow row;
    row.total = true;
    row.cells = {rowCaption, formatNumber(all.m3, "0.00"), formatNumber(all.batches, "0")};
    addMaterialCells(row, materials, all);
    report.rows.push_back(std::move(row));
    if (hand.batches > 0) {
        ReportRow handRow;
        handRow.handEntered = true;
        handRow.cells = {std::string(rowCaption) + " 수기", formatNumber(hand.m3, "0.00"), formatNumber(hand.batches, "0")};
        addMaterialCells(handRow, materials, hand);
        report.rows.push_back(std::move(handRow));
    }

    for (std::string& line : totalLines(layout, printCaption, all)) report.print.body.push_back(ReportLine{line, 0});
    if (hand.batches > 0) report.print.body.push_back(ReportLine{handNote(hand), 0});
}

}  // namespace

void buildTotals(const Plant& layout, const std::vector<StoredBatch>& day, const std::vector<StoredBatch>* month,
                 Report& report) {
    const std::vector<MaterialColumn> materials = materialColumns(layout);
    report.columns = {month != nullptr ? "TOTAL" : "", "㎥", "Batch"};
    report.numeric = {false, true, true};
    addMaterialCaptions(report, materials);

    report.print.pageHead = {layout.TitleLine + "\n"};
    report.print.body.push_back(ReportLine{"\n", 0});
    addTotal(layout, materials, day, "D.To", "D.TOTAL", report);
    if (month != nullptr) addTotal(layout, materials, *month, "M.To", "M.TOTAL", report);
    report.print.feedToPageEnd = true;

    for (const StoredBatch& b : month != nullptr ? *month : day) {
        if (b.Sp1 == 1) {
            ++report.handEnteredBatches;
            report.handEnteredM3 += b.M3;
        }
    }
}

}  // namespace kelmar::report_parts
