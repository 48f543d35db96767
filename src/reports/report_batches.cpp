// The batch list of a day, rebuilt from the stored columns into the lines the batch
// printout gave for each batch, and the design list. Batches typed in by hand are
// marked on the screen and on paper (by the printout's own hand-entry mark), and
// counted apart on the bottom line.
#include "core/format.h"
#include "records/print_line.h"
#include "reports/report_parts.h"

namespace kelmar::report_parts {

namespace {

constexpr const char* kHandMark = "수기";

// A truck's last batch carries the same digit first and last in CCt ("33": 3 of 3).
bool lastOfTruck(const std::string& cct) { return !cct.empty() && cct.front() == cct.back(); }

std::string timeText(const std::string& ptm) {
    if (ptm.size() < 6) return ptm;
    return ptm.substr(0, 2) + ":" + ptm.substr(2, 2) + ":" + ptm.substr(4, 2);
}

// A weighed batch is printed from the finished record, a hand-entered one from the
// delivery's print record, as each was printed when it was made: the batch printout
// marks the latter itself.
void loadRecord(Plant& scratch, const StoredBatch& b) {
    BatchRecord& r = b.Sp1 == 1 ? scratch.printRecord : scratch.finished[1];
    r = BatchRecord{};
    r.PrD = b.PrD;
    r.PTm = b.PTm;
    r.SN = b.SN;
    r.Tp = b.Tp;
    r.Na = b.Na;
    r.M3 = static_cast<float>(b.M3);
    r.CN = static_cast<float>(b.CN);
    r.CCt = b.CCt;
    // Every bin's stored fields: a material in a high admixture bin is printed too.
    if (b.Sp1 == 1) {
        r.MOS2 = b.MOS;
        r.LpG2 = b.LpG;
        r.LpS2 = b.LpS;
        r.SetKgB = b.set;
        r.AuxKg = b.weighed;
    } else {
        r.MOS = b.MOS;
        r.LpG = b.LpG;
        r.LpS = b.LpS;
        r.SetKg = b.set;
        r.ActKg = b.weighed;
    }
    scratch.BatchNo = b.BN;
}

}  // namespace

void buildBatchList(const Plant& layout, const std::vector<StoredBatch>& batches, Report& report) {
    const std::vector<MaterialColumn> materials = materialColumns(layout);
    report.columns = {"Point", "시간", "B.NO", "S.NO", "규  격", "C.NO", "㎥"};
    report.numeric = {true, false, true, true, false, true, true};
    addMaterialCaptions(report, materials);
    report.columns.push_back("구분");
    report.numeric.push_back(false);

    report.print.pageHead = {layout.TitleLine + "\n"};
    report.print.zeroLineOnFirstPage = layout.option(Option::PrintZeroLine) == 1;

    // The lines are built by the batch printout itself, on a copy of the plant.
    Plant scratch = layout;
    scratch.OutQueue.clear();
    const int setLines = layout.option(Option::PrintValues);
    BinSums all, hand, truck;
    bool first = true;

    for (const StoredBatch& b : batches) {
        const int point = static_cast<int>(intFloor(b.TN + 0.5));
        const bool byHand = b.Sp1 == 1;
        const PrintSelector selector = byHand ? PrintSelector::Delivery : PrintSelector::FinishedBatch;
        all.add(b);
        if (byHand) hand.add(b);
        truck.add(b);
        loadRecord(scratch, b);

        auto add = [&](PrintLineKind kind) {
            report.print.body.push_back(ReportLine{printLineText(scratch, kind, selector), point});
        };
        if (setLines > 0) add(PrintLineKind::SetValues);
        // The first line of the list stands under the day's heading and carries the date.
        scratch.HeadingJustPrinted = first;
        first = false;
        add(PrintLineKind::WeighedValues);
        if (setLines == 2) add(PrintLineKind::Tolerance);
        if (lastOfTruck(b.CCt)) {
            if (layout.option(Option::PrintTruckTotal) == 1) {
                // The sums since the previous truck total, in the totals record of the selector.
                BatchRecord& totals = byHand ? scratch.deliveryTotals : scratch.finished[3];
                totals = BatchRecord{};
                totals.M3 = static_cast<float>(truck.m3);
                for (int bin = 1; bin <= kBinCount; ++bin) {
                    (byHand ? totals.AuxKg : totals.ActKg)[bin] = static_cast<float>(truck.weighed[bin]);
                }
                add(PrintLineKind::TruckTotal);
            }
            truck = BinSums{};
        }

        ReportRow row;
        row.handEntered = byHand;
        row.cells = {formatNumber(point, "0"),        timeText(b.PTm), formatNumber(b.BN, "0"),
                     formatNumber(b.SN, "0"),         b.Na,            formatNumber(decimalOf(static_cast<float>(b.CN)), "0"),
                     formatNumber(b.M3, "0.00")};
        BinSums one;
        one.add(b);
        addMaterialCells(row, materials, one);
        row.cells.push_back(byHand ? kHandMark : "");
        report.rows.push_back(std::move(row));
    }

    ReportRow bottom;
    bottom.total = true;
    bottom.cells = {"합계", "", formatNumber(all.batches, "0"), "", "", "", formatNumber(all.m3, "0.00")};
    addMaterialCells(bottom, materials, all);
    bottom.cells.push_back(hand.batches > 0 ? kHandMark + std::string(" ") + formatNumber(hand.batches, "0") : "");
    report.rows.push_back(std::move(bottom));
    report.handEnteredBatches = hand.batches;
    report.handEnteredM3 = hand.m3;
}

void buildDesignList(const Plant& layout, Report& report) {
    const std::vector<MaterialColumn> materials = materialColumns(layout);
    report.columns = {"코드", "규  격"};
    report.numeric = {false, false};
    addMaterialCaptions(report, materials);

    std::string heading = "   코드     규격            ";
    std::string dashes = "  ----------------------------";
    for (const MaterialColumn& m : materials) {
        heading += alignRight(m.name, "@@@@@@@@@");
        dashes += "---------";
    }
    dashes += "-\n";
    report.print.pageHead = {"   배합Data List[" + dashedDate(report.date) + "]\n", dashes, heading + "\n", dashes};
    for (const DesignRow& d : layout.designTable) {
        ReportRow row;
        const std::string code = formatNumber(val(d.SN), "0000");
        row.cells = {code, d.Na};
        std::string line = " " + alignRight(code, "@@@@@") + "  " + nameField(d.Na) + "          ";
        for (const MaterialColumn& m : materials) {
            const std::string q = weightText(packedValue(d.SoJa, m.bin, 5), m.pnt);
            row.cells.push_back(q);
            line += alignRight(q, "@@@@@@@@@");
        }
        report.rows.push_back(std::move(row));
        report.print.body.push_back(ReportLine{line + "\n", 0});
    }
    report.print.feedToPageEnd = true;
}

}  // namespace kelmar::report_parts
