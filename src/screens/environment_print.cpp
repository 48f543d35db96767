// The environment screen's preview of the batch print line and its settings sheet.
#include "core/composition.h"
#include "core/format.h"
#include "platform/cp949.h"
#include "screens/environment_screen.h"

namespace kelmar {
namespace {

// Column widths in twips: 120 per heading character plus 90 of padding, so a 10-character heading
// gets 120*10+90 = 1290; the 690 is the fixed width for a narrow heading in groups 1 to 3.
constexpr int kCharTwips = 120;
constexpr int kColumnPadTwips = 90;
constexpr int kNarrowGroupTwips = 690;

// A zero or negative count gives an empty string, so a spacing option below 1 adds no blanks.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(std::max(0, n)), ' '); }

// Keeps the tail of the text, e.g. " ABCD  " (7 characters) with n = 4 gives "CD  ", and a text no
// longer than n comes back whole.
std::string lastChars(const std::string& text, std::size_t n) { return text.size() <= n ? text : text.substr(text.size() - n); }

// Puts dashes into an eight-digit work date, e.g. "12345678" gives "1234-56-78"; a shorter text
// comes back unchanged and characters after the eighth are dropped.
std::string dashedDate(const std::string& workDate) {
    if (workDate.size() < 8) return workDate;
    return workDate.substr(0, 4) + "-" + workDate.substr(4, 2) + "-" + workDate.substr(6, 2);
}

// Formats by the pattern, right-aligns to width 4 and appends the unit; inside rebuildPreview a
// local flag of the same name hides this function.
std::string seconds(double value, const char* pattern) { return alignRight(formatNumber(value, pattern), 4) + " 초"; }

}  // namespace

// Builds the heading and sample text of the four print-line groups from the options as the
// controls stand (view_, not the saved block), then puts them into the preview's rows 1 and 2 with
// one width per group; slot 0 of each array is unused.
void EnvironmentScreen::rebuildPreview() {
    const auto opt = [this](int i) { return view_.options[static_cast<std::size_t>(i)]; };
    std::array<std::string, 5> head{}, sample{};
    // Group 1: the record columns.
    if (opt(6) == 1) {
        // Option 6 adds a one-character column with no spacing before it.
        head[1] += "A";
        sample[1] += " ";
    }
    // Option 94 chooses hours:minutes:seconds, which widens the TIME heading and sample to eight
    // characters.
    const bool seconds = opt(94) == 1;
    const struct {
        int option;
        const char* heading;
        const char* sample;
    } columns[] = {{7, " DATE", "00-00"},
                   {8, seconds ? "  TIME  " : " TIME", seconds ? "00:00:00" : "00:00"},
                   {9, "B.NO", "0000"},
                   {10, "S.NO", "0000"},
                   {11, "    TYPE   ", "00-00.0-000"},
                   {12, "C.NO", "0000"},
                   {13, " M3 ", "0.00"}};
    // Each ticked column gets opt(2) blanks before it, e.g. spacing 2 with options 7 and 9 ticked
    // gives "   DATE  B.NO" (13 characters).
    for (const auto& c : columns) {
        if (opt(c.option) != 1) continue;
        head[1] += blanks(opt(2)) + c.heading;
        sample[1] += blanks(opt(2)) + c.sample;
    }
    // Group 2: moisture of the gravel bins, then of the sand bins.
    for (int kind = 0; kind < 2; ++kind) {
        for (int i = 1; i <= 5; ++i) {
            // Moisture options run 14..18 for the gravel bins and 19..23 for the sand bins, e.g.
            // sand bin 3 is 14 + 5 + 2 = 21.
            if (opt(14 + 5 * kind + i - 1) != 1) continue;
            head[2] += blanks(opt(3)) + (kind == 0 ? "MOG" : "MOS") + std::to_string(i);
            sample[2] += blanks(opt(3)) + "00.0";
        }
    }
    // Group 3: grading, gravel j against sand i, then sand j against gravel i.
    for (int kind = 0; kind < 2; ++kind) {
        for (int j = 1; j <= 5; ++j) {
            for (int i = 1; i <= 5; ++i) {
                // Gravel-row grading options run 24..48 and sand-row ones 49..73, five per row,
                // e.g. G2S3 is 24 + 5*1 + 2 = 31.
                if (opt((kind == 0 ? 24 : 49) + 5 * (j - 1) + (i - 1)) != 1) continue;
                head[3] += blanks(opt(4)) + (kind == 0 ? "G" : "S") + std::to_string(j) + (kind == 0 ? "S" : "G") +
                           std::to_string(i);
                sample[3] += blanks(opt(4)) + "00.0";
            }
        }
    }
    // Group 4: every material, in slot order.
    for (const MaterialSlot& slot : plant_.materialSlots) {
        // A bin's scale counts for decimals only when it lies in 1..kScaleRows and has Pnt above
        // 0, so the scales table is read only for that range; such a material gets a 5-character
        // heading and sample, others 4.
        const int s = plant_.bins[slot.BinNo].BnSc;
        const bool decimals = s >= 1 && s <= kScaleRows && plant_.scales[s].Pnt > 0;
        head[4] += blanks(opt(5)) + lastChars(" " + slot.Name + "  ", decimals ? 5 : 4);
        sample[4] += blanks(opt(5)) + (decimals ? "000.0" : "0000");
    }
    // Rows 1 and 2, columns 1 to 4 are written here; column 0 gets width 0.
    view_.preview.resize(3, 5);
    view_.previewWidths.assign(5, 0);
    view_.previewWidths[0] = 0;
    for (int g = 1; g <= 4; ++g) {
        view_.preview.at(1, g) = head[static_cast<std::size_t>(g)];
        view_.preview.at(2, g) = sample[static_cast<std::size_t>(g)];
        // The width counts the spacing blanks too, e.g. the 13-character heading above gives
        // 120*13+90 = 1650, while group 2 with only "MOG1" at spacing 0 (4 characters) gets 690;
        // group 4 always uses the formula.
        const int chars = static_cast<int>(head[static_cast<std::size_t>(g)].size());
        view_.previewWidths[static_cast<std::size_t>(g)] =
            g <= 3 && chars <= 4 ? kNarrowGroupTwips : kCharTwips * chars + kColumnPadTwips;
    }
}

// Lines of the settings printout: options and the print delay as the screen shows them (unsaved),
// limits and the outputs 3 and 4 timers from the settings block, and the bell and outputs 1, 2
// timers from the grid's text.
std::vector<std::string> EnvironmentScreen::sheet() const {
    const auto opt = [this](int i) { return view_.options[static_cast<std::size_t>(i)]; };
    const SettingsBlock& s = plant_.settings;
    // An option equal to 1 prints SKIP; any other value prints the other word.
    const auto skip = [&](int o) { return std::string(opt(o) == 1 ? "SKIP" : "발생"); };
    std::vector<std::string> lines{"  환경설정 Data 출력[" + dashedDate(plant_.WorkDate) + "]", ""};
    lines.push_back(std::string("  **** IB TIME 적용시점    : ") + (opt(77) == 1 ? "골재방출 완료 시" : "골재방출 시"));
    lines.push_back("  **** 미계 알람 Message   : " + skip(78));
    lines.push_back("  **** 과계 알람 Message   : " + skip(79));
    lines.push_back("  **** 미계/과계시 소리음  : " + skip(80));
    lines.push_back(std::string("  **** 계량진행 % 표시여부 : ") + (opt(92) == 1 ? "표시" : "표시 안함."));
    lines.push_back(std::string("  **** 미계/과계시 알람") + (opt(84) == 1 ? "(범위안이면 자동 Clear)" : "(알람 Key 입력시 까지)"));
    lines.push_back(std::string("  **** 재료 선계량 : ") + (opt(81) == 1 ? "선계량" : "사용 안함."));
    lines.push_back(std::string("  **** 골재 선방출 : ") + (opt(82) == 1 ? "선방출" : "사용 안함."));
    lines.push_back("  **** 계량시 Zero허용범위 알람 : " + skip(83));
    lines.push_back(std::string("  **** 수분 보정방식 ") + (opt(74) == 1 ? "나눗셈" : "곱셈"));
    const char* values[] = {"  **** 계량치 출력", "  **** 설정치, 계량치 출력", "  **** 설정치, 계량치, 오차 출력"};
    // Option 86 is clamped to 0..2, so a stored value outside the range picks the first or last
    // line.
    lines.push_back(values[std::clamp(opt(86), 0, 2)]);
    const char* limits[] = {"  **** 벨트콘 Time       : ", "  **** 믹서 개 Time      : ", "  **** 믹싱 Time         : ",
                            "  **** 골재선방출 Time   : ", "  **** IB 개 Time        : ", "  **** IB Full 적용 Time : "};
    // Limits 1..6 are printed as whole seconds in the label order above.
    for (int i = 1; i <= 6; ++i) lines.push_back(limits[i - 1] + seconds(s.Limits[i], "0"));
    // The second share is the complement to 100, e.g. 60 prints "60 : 40".
    lines.push_back("  **** 물 비율(W1:W2)    : " + formatNumber(s.limit(Limit::WaterShare), "0") + " : " +
                    formatNumber(100 - s.limit(Limit::WaterShare), "0"));
    // The unsaved counter in tenths, e.g. 6 prints "0.6".
    lines.push_back("  **** 프린트 Delay Time : " + seconds(delayTenths_ / 10.0, "0.0"));
    lines.push_back("  **** 출하벨 Time 설정  : " + seconds(val(view_.timers.at(1, 2)), "0.0"));
    for (int i = 1; i <= 4; ++i) {
        // Outputs 1 and 2 are named on the screen; the timers as the grid shows them.
        const std::string& name = s.Texts[2 + i];
        // Timers of outputs 1 and 2 come from grid rows 2 and 3 so unsaved edits show; outputs 3
        // and 4 read Timers[3] and Timers[4] from the block.
        const double timer = i <= 2 ? val(view_.timers.at(1 + i, 2)) : s.Timers[i];
        // Pads the name to 20 as cp949Length counts it; a longer name gets no padding.
        const int pad = std::max(0, 20 - cp949Length(name));
        lines.push_back("  **** " + name + blanks(pad) + ": " + seconds(timer, "0.0"));
    }
    return lines;
}

bool EnvironmentScreen::print() {
    // A closed screen prints nothing; the result is whatever the printout's start reports.
    if (!view_.open) return false;
    const bool started = printout_.start(sheet());
    view_.printing = printout_.printing();
    return started;
}

void EnvironmentScreen::printTick() {
    // Each print step is followed by copying the printout's state into the view so the screen
    // shows whether it is still printing.
    printout_.tick(plant_);
    view_.printing = printout_.printing();
}

// The plant-thread path of the same step, with the clock's seconds passed to the printout.
void EnvironmentScreen::printPoll(double nowSeconds) {
    printout_.poll(plant_, nowSeconds);
    view_.printing = printout_.printing();
}

}  // namespace kelmar
