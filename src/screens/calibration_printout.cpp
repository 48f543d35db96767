// The calibration sheet: a heading, one line per scale in use, the slump meter's
// scaling, then the page fed out to 66 lines. The print timer sends one line per
// tick so that the printer queue never holds the whole sheet at once.
#include <algorithm>
#include <string>

#include "core/format.h"
#include "records/print_line.h"
#include "screens/calibration_model.h"

namespace kelmar {
namespace {

// Every dashed rule on the sheet is this many characters long.
constexpr int kSheetWidth = 93;

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

std::string dashes() { return std::string(kSheetWidth, '-'); }

}  // namespace

// Resets the line count so the final feed pads this sheet alone. The stamp is set to now, so the
// heading comes one full print interval after the click, not at once. A second click while a sheet
// is running is ignored.
void CalibrationModel::startPrintout() {
    if (printStage_ != 0) return;  // one sheet at a time
    plant_.PrintLineCount = 0;
    printStage_ = 1;
    view_.printing = true;
    lastPrintStamp_ = time_.seconds;
}

// Each line is counted so the closing feed can fill the page up to kPageLines.
void CalibrationModel::printLine(const std::string& line) {
    queuePrintText(plant_, line + "\n");
    ++plant_.PrintLineCount;
}

void CalibrationModel::printTick() {
    if (printStage_ == 0) return;
    const double now = time_.seconds;
    // One step per interval: with limit 15 at 15 s, a sheet for three scales takes six intervals,
    // about 90 s.
    if (elapsedSeconds(now, lastPrintStamp_) < plant_.limit(Limit::PrintIntervalS)) return;
    lastPrintStamp_ = now;

    // Capped at kScaleRows so that `plant_.scales[s]` stays inside the table.
    const int scales = std::min(plant_.ScaleCount, kScaleRows);
    if (printStage_ == 1) {
        const std::string& d = plant_.WorkDate;
        // Positions past the end of WorkDate give empty parts, so a short date prints an empty
        // field instead of making substr throw.
        auto part = [&d](std::size_t pos, std::size_t n) { return pos < d.size() ? d.substr(pos, n) : std::string(); };
        printLine("  분동 설정값 출력[" + part(0, 4) + "-" + part(4, 2) + "-" + part(6, 2) + "]");
        printLine(dashes());
        printLine("   SCale번호 | 사용소자 | Full Scale값 |  끝달림 |   현 기울기 값  | 최소값 | 최대값 | Zero Lc값");
        printLine(dashes());
    } else if (printStage_ - 1 <= scales) {
        printLine(scaleLine(printStage_ - 1));
    } else if (printStage_ - 1 == scales + 1) {
        printLine(slumpLine());
    } else {
        printLine(dashes());
        // With 3 scales the sheet has 4 + 3 + 1 + 1 = 9 lines, so 57 newlines go out in one block
        // to reach 66.
        if (plant_.PrintLineCount < kPageLines) queuePrintWhole(plant_, std::string(kPageLines - plant_.PrintLineCount, '\n'));
        plant_.PrintLineCount = 0;
        printStage_ = 0;
        view_.printing = false;
        return;
    }
    ++printStage_;
}

// The minimum and maximum are the weights at the zero count and at the top count 4095. For
// example, span 0.5 and zero 400 give 200 and 1847.5. The maximum drops the decimals of a
// one-decimal scale.
std::string CalibrationModel::scaleLine(int s) const {
    const ScaleRecord& scale = plant_.scales[s];
    const double zero = decimalOf(scale.ZeroG);
    const std::string_view minPattern = scale.Pnt == 0 ? "0" : scale.Pnt == 1 ? "0.0" : "0.00";
    const std::string_view maxPattern = scale.Pnt == 0 || scale.Pnt == 1 ? "0" : "0.00";
    return blanks(7) + alignRight(formatNumber(s, "0"), "@@") + blanks(5) +
           alignRight(scaleMaterialText(plant_, s), 9) + blanks(6) +
           alignRight(formatNumber(decimalOf(scale.FuSc), "0"), "@@@@@") + blanks(11) +
           alignRight(formatNumber(scale.Enkg, "0"), "@") + blanks(5) +
           alignRight(formatNumber(scale.Span, "0.0000000000000"), 15) + blanks(3) +
           alignRight(formatNumber(scale.Span * zero, minPattern), "@@@@@@") + blanks(3) +
           alignRight(formatNumber(scale.Span * (4095 - zero), maxPattern), "@@@@@@") + blanks(5) +
           alignRight(formatNumber(zero, "0"), "@@@@");
}

// The slump scaling goes into the scale columns: setting 2 under the full scale, the factor under
// the span, settings 3 and 4 under minimum and maximum, and setting 1 under the zero count.
std::string CalibrationModel::slumpLine() const {
    const SettingsBlock& s = plant_.settings;
    auto setting = [&](int n) { return formatGeneral(decimalOf(s.SlumpSettings[n])); };
    return blanks(5) + "SLUMP" + blanks(20) + alignRight(setting(2), "@@@@") + blanks(17) +
           formatNumber(s.SlumpFactor, "0.0000000000000") + blanks(3) + alignRight(setting(3), "@@@@@@") +
           blanks(3) + alignRight(setting(4), "@@@@@@") + blanks(5) + alignRight(setting(1), "@@@@");
}

}  // namespace kelmar
