// The dosing sheet: the same-for-all bin values and the scale values as the
// screen shows them, one line per tick of the print timer.
#include "core/format.h"
#include "screens/dosing_screen.h"

namespace kelmar {
namespace {

std::string lastChars(const std::string& text, std::size_t n) { return text.size() <= n ? text : text.substr(text.size() - n); }

std::string dashes(int count) { return std::string(static_cast<std::size_t>(count), '-'); }

/// "yyyy-mm-dd" of a working date "yyyymmdd".
std::string dashedDate(const std::string& workDate) {
    if (workDate.size() < 8) return workDate;
    return workDate.substr(0, 4) + "-" + workDate.substr(4, 2) + "-" + workDate.substr(6, 2);
}

const char* const kBinCaptions[] = {"     미    계   |", "     낙 차 량   |", "     낙 차 량 * |", "   조깅 On Time |",
                                    "   조깅Off Time |", "    과계량범위  |", "    미계량범위  |"};

struct ScaleLine {
    const char* caption;
    int gridRow;  // the scale grid row the value and its unit come from
};
// The vibrator line takes its own unit (kg) and the graph ratio its own (배), each from
// the row the value stands on.
const ScaleLine kScaleLines[] = {{"   계량안정Time |", 2}, {"     Zero 범위  |", 3}, {"     방출 Time  |", 4},
                                 {"   방출안정Time |", 5}, {"    VIB / AIR   |", 8}, {"   그래프증록율 |", 9}};

}  // namespace

std::vector<std::string> DosingScreen::sheet() const {
    const int m = materialCount();
    const int n = plant_.ScaleCount;
    std::vector<std::string> lines;
    lines.push_back("  동하중 설정 Data 출력[" + dashedDate(plant_.WorkDate) + "]");
    lines.push_back("  *** Bin 동하중 ***[전체동일 적용]");

    const std::string s1 = "  ---------------" + dashes(6 * (m + 1));
    std::string header = "     항    목   |";
    for (int c = 1; c <= m; ++c) header += " " + lastChars(plant_.materialSlots[static_cast<std::size_t>(c - 1)].Name, 3) + " " + " |";
    header += "  단위";
    lines.insert(lines.end(), {s1, header, s1});

    // The sheet always shows the same-for-all row, whichever weight step the screen shows.
    for (int r = 1; r <= kBinLastCursorRow; ++r) {
        std::string line = kBinCaptions[r - 1];
        for (int c = 1; c <= m; ++c) line += binCell(r, c, 1) + "|";
        line += "   " + view_.binGrid.at(r, kBinGridCols - 1);
        lines.push_back(line);
    }

    lines.push_back(s1);
    lines.insert(lines.end(), 4, std::string());
    lines.push_back("  *** Scale 동하중 ***");
    const std::string s2 = "  ---------------" + dashes(10 * n) + "--------";
    std::string scaleHeader = "     항    목   |";
    for (int s = 1; s <= n; ++s) scaleHeader += " SCale" + formatNumber(s, "00") + " |";
    scaleHeader += "  단위";
    lines.insert(lines.end(), {s2, scaleHeader, s2});
    for (const ScaleLine& l : kScaleLines) {
        std::string line = l.caption;
        for (int s = 1; s <= n; ++s) line += "  " + scaleCell(l.gridRow, s) + "  |";
        line += "   " + std::string(scaleRowSpecs()[static_cast<std::size_t>(l.gridRow - 1)].unit);
        lines.push_back(line);
    }
    // A plant that lets some scale aim at the set point says which on its sheet; the
    // sheet of a plant that does not stays as it always was.
    bool anyAims = false;
    for (int s = 1; s <= n; ++s) anyAims = anyAims || plant_.scales[s].AimSet == 1;
    if (anyAims) {
        std::string line = "   설정치 조준  |";
        for (int s = 1; s <= n; ++s) line += std::string("  ") + (plant_.scales[s].AimSet == 1 ? "   ON" : "  OFF") + "  |";
        lines.push_back(line);
    }
    lines.push_back(s2);
    return lines;
}

bool DosingScreen::print() {
    if (!view_.open) return false;
    const bool started = printout_.start(sheet());
    view_.printing = printout_.printing();
    return started;
}

void DosingScreen::printTick() {
    printout_.tick(plant_);
    view_.printing = printout_.printing();
}

void DosingScreen::printPoll(double nowSeconds) {
    printout_.poll(plant_, nowSeconds);
    view_.printing = printout_.printing();
}

}  // namespace kelmar
