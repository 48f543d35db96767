/*
 * Model of the environment settings screen: open copies the block's options into the view, hides
 * and clears the layout boxes of bins no material uses, clamps the delay and waiting counters, and
 * fills the timer grid, the message grid and the print preview. Clicks then change only the view
 * and the two counters, and each returns at once while the screen is closed. saveAndClose writes
 * those values back into the settings block in a fixed order, packs them, sets the print heading,
 * puts the main screen in front and writes the owned texts to the store. The option groups list
 * doubles as the set of options the save writes besides the layout range.
 */
#include "screens/environment_screen.h"

#include <algorithm>

#include "config/settings_block.h"
#include "core/plant_points.h"
#include "core/settings_names.h"
#include "core/format.h"
#include "platform/diag_log.h"
#include "records/print_line.h"
#include "screens/dialogs/confirm_dialog.h"

namespace kelmar {
namespace {

// The ScreenNo value given back to the main screen on close.
constexpr int kMainScreen = 1;
// The print delay counter steps 3..13 and wraps, e.g. 13 steps to 3.
constexpr int kDelayFirst = 3, kDelayLast = 13;        // tenths of a second
constexpr int kWaitingFirst = 5, kWaitingLast = 20;    // minutes
constexpr int kSpacingFirst = 1, kSpacingLast = 5;
// Options 2..5 hold the four groups' spacing, 6..73 the layout check boxes.
constexpr int kFirstLayoutOption = 2, kLastLayoutOption = 73;

/// Timer grid row (1..4) to the timer it edits.
constexpr int kTimerOfRow[kTimerEntryRows + 1] = {0, 17, 1, 2, 20};

// open asks this for bins 1..5 as the gravel bins and 6..10 as the sand bins.
bool binInUse(const Plant& plant, int bin) {
    for (const MaterialSlot& slot : plant.materialSlots) {
        if (slot.BinNo == bin) return true;
    }
    return false;
}

}  // namespace

// Built once on the first call and shared afterwards; a choice without a value is a check box
// (-1). Groups marked false are hidden, yet saveAndClose still writes their options.
const std::vector<OptionGroup>& optionGroups() {
    static const std::vector<OptionGroup> groups{
        {"IB(벨트콘) Time 적용시점", {{"골재방출시", 77, 0}, {"골재방출완료시", 77, 1}}},
        {"알람 Message Skip여부", {{"미계", 78}, {"과계", 79}, {"소리음", 80}}},
        {"계량%표시", {{"표시", 92}}},
        {"재료선계량", {{"사용", 81}}},
        {"골재선방출", {{"사용", 82}}},
        {"수분보정방식", {{"곱셈", 74, 0}, {"나눗셈", 74, 1}}},
        {"계량Zero허용범위알람", {{"알람 SKIP", 83}}},
        {"강제완료(알람Key강제완료)", {{"알람 Key 강제완료", 85}}},
        {"프린트 출력형식 설정", {{"계량", 86, 0}, {"설정,계량", 86, 1}, {"설정,계량,오차", 86, 2}}},
        {"화    면    변    경", {{"Order(위), Bar(아래)", 91}, {"화면 좌.우 변경", 90}}},
        {"Car Total출력여부", {{"안함", 87, 0}, {"출력", 87, 1}}},
        {"미계/과계시 허용범위에 포함되면 알람 Clear", {{"알람 자동 Clear", 84}}},
        {"TIME 출력형식설정", {{"[시:분] 출력", 94, 0}, {"[시:분:초] 출력", 94, 1}}},
        {"첫 Title 출력시 Zero 출력여부", {{"출력 안함.", 99, 0}, {"출력 함.", 99, 1}}},
        {"골재입도적용방식", {{"개별", 75, 0}, {"비율", 75, 1}}, false},
        {"모래입도적용방식", {{"개별", 76, 0}, {"비율", 76, 1}}, false},
        {"보정공식 선택", {{"일반공식", 96, 0}, {"업체공식", 96, 1}}, false},
        {"", {{"개별", 93}}, false},
    };
    return groups;
}

EnvironmentScreen::EnvironmentScreen(Plant& plant, MainScreenView& main, MimicModel& mimic, SettingsStore& store)
    : plant_(plant), main_(main), mimic_(mimic), store_(store) {}

void EnvironmentScreen::open() {
    // Each open starts from a fresh view, dropping edits not saved before.
    view_ = EnvironmentScreenView{};
    view_.open = true;
    // Options 1 and 88 are set in the block itself, before the copy, so the view and the block
    // agree on them.
    plant_.settings.Options[1] = 1;
    plant_.settings.Options[88] = 0;
    for (int i = 1; i <= kOptionCount; ++i) view_.options[static_cast<std::size_t>(i)] = plant_.settings.Options[i];
    // The layout boxes of bins not in use are hidden and cleared.
    for (int i = 6; i <= 13; ++i) view_.boxVisible[static_cast<std::size_t>(i)] = i != 7;  // "DATE" is always printed
    for (int i = 1; i <= 5; ++i) {
        const bool gravel = binInUse(plant_, i);
        const bool sand = binInUse(plant_, 5 + i);
        // Moisture boxes 14..18 follow gravel bins 1..5 and 19..23 sand bins 1..5; each bin also
        // governs its five-box grading row.
        view_.boxVisible[static_cast<std::size_t>(13 + i)] = gravel;
        view_.boxVisible[static_cast<std::size_t>(18 + i)] = sand;
        for (int c = 1; c <= 5; ++c) {
            view_.boxVisible[static_cast<std::size_t>(24 + 5 * (i - 1) + (c - 1))] = gravel;
            view_.boxVisible[static_cast<std::size_t>(49 + 5 * (i - 1) + (c - 1))] = sand;
        }
    }
    // Clearing starts at 14, so hidden box 7 keeps its stored value while hidden moisture and
    // grading boxes are set to 0 and so are saved as 0.
    for (int i = 14; i <= kLastLayoutOption; ++i) {
        if (!view_.boxVisible[static_cast<std::size_t>(i)]) view_.options[static_cast<std::size_t>(i)] = 0;
    }
    // Seconds to rounded tenths, e.g. 0.64 s gives 6.4+0.5 = 6.9, so 6; 2.0 s gives 20, clamped to
    // 13.
    delayTenths_ = std::clamp(static_cast<int>(plant_.settings.limit(Limit::PrintIntervalS) * 10.0f + 0.5f), kDelayFirst, kDelayLast);
    // Rounded to whole minutes and clamped to 5..20.
    waitingMinutes_ = std::clamp(static_cast<int>(plant_.settings.limit(Limit::OrderWaitingMin) + 0.5f), kWaitingFirst, kWaitingLast);
    view_.closeWhenEmpty = plant_.limit(Limit::CloseWhenEmpty) == 1;
    view_.idleAmpsText = formatNumber(plant_.limit(Limit::MixerIdleA), "0");
    view_.idleSettleText = formatNumber(plant_.limit(Limit::MixerIdleSettleS), "0");
    // The labels, grids and preview are filled only after the options and counters are set,
    // because they read them.
    showLabels();
    fillTimers();
    fillMessages();
    rebuildPreview();
    box_.close();
    // With ScreenNo set, the keypad goes to this screen.
    plant_.ScreenNo = kEnvironmentScreen;
    plant_.FocusSlot = 0;
}

void EnvironmentScreen::showLabels() {
    view_.delayText = formatNumber(delayTenths_ / 10.0, "0.0");
    // Minutes right-aligned to two columns, then the unit suffix.
    view_.waitingText = alignRight(formatNumber(waitingMinutes_, "0"), 2) + "분";
}

void EnvironmentScreen::fillTimers() {
    GridView& g = view_.timers;
    // Column 0 holds the output, column 1 its name, column 2 the value; rows 1..4 are editable,
    // rows 5 and 6 fixed labels.
    g.resize(kTimerGridRows, 3);
    g.at(1, 1) = "출하벨 Time";
    g.at(2, 0) = "Y1BF, X160";
    g.at(3, 0) = "Y1BE, X161";
    g.at(2, 1) = plant_.settings.Texts[nameText(2)];
    g.at(3, 1) = plant_.settings.Texts[nameText(3)];
    g.at(4, 0) = "미계안정Time";
    g.at(5, 0) = "Y1BD      ";
    g.at(5, 1) = "일반 비상정지";
    g.at(6, 0) = "Y1BC      ";
    g.at(6, 1) = "PLC 전체 정지";
    for (int r = 1; r <= kTimerEntryRows; ++r) {
        // Each editable row shows its mapped timer with one decimal, right-aligned to 5.
        g.at(r, 2) = alignRight(formatNumber(plant_.settings.Timers[kTimerOfRow[r]], "0.0"), 5);
    }
}

void EnvironmentScreen::fillMessages() {
    GridView& g = view_.messages;
    g.resize(kMessageGridRows, 2);
    // Messages 1..8, each numbered in column 0.
    for (int n = 1; n <= 8; ++n) {
        g.at(n, 0) = std::to_string(n);
        g.at(n, 1) = plant_.settings.Messages[n];
    }
}

void EnvironmentScreen::clickChoice(int option, int value) {
    if (!view_.open || option < 1 || option > kOptionCount) return;
    int& o = view_.options[static_cast<std::size_t>(option)];
    if (value < 0) {
        // A hidden layout box ignores a toggle, but a click with a value still stores it.
        if (option >= 6 && option <= kLastLayoutOption && !view_.boxVisible[static_cast<std::size_t>(option)]) return;
        // Any value other than 1 toggles to 1.
        o = o == 1 ? 0 : 1;
    } else {
        o = value;
    }
    // Only layout options and the time format change the preview, so other options skip the
    // rebuild.
    if (option >= 6 && option <= kLastLayoutOption) rebuildPreview();
    if (option == 94) rebuildPreview();  // the time column's width follows its format
}

void EnvironmentScreen::clickSpacing(int group) {
    if (!view_.open || group < 1 || group > 4) return;
    int& o = view_.options[static_cast<std::size_t>(1 + group)];
    // Group g edits option g+1 and cycles 1..5; a value out of range, e.g. 0 or 9, restarts at 1.
    o = o >= kSpacingLast || o < kSpacingFirst ? kSpacingFirst : o + 1;
    rebuildPreview();
}

void EnvironmentScreen::clickDelay() {
    if (!view_.open) return;
    // Wraps from 13 back to 3, e.g. 0.6 s steps to 0.7 s.
    delayTenths_ = delayTenths_ >= kDelayLast ? kDelayFirst : delayTenths_ + 1;
    showLabels();
}

void EnvironmentScreen::clickWaiting() {
    if (!view_.open) return;
    // Wraps from 20 minutes back to 5.
    waitingMinutes_ = waitingMinutes_ >= kWaitingLast ? kWaitingFirst : waitingMinutes_ + 1;
    showLabels();
}

Status EnvironmentScreen::saveAndClose() {
    // A closed screen returns a default Status and changes nothing.
    if (!view_.open) return {};
    // escapeKey runs before any value is read from the view.
    escapeKey();
    if (box_.isOpen()) box_.close();
    main_.labels["lblStatus"].text.clear();
    main_.previousValue.text = kPreviousValueCaption;
    SettingsBlock& s = plant_.settings;

    // 1, 2: the layout boxes and labels, then the option groups.
    for (int i = kFirstLayoutOption; i <= kLastLayoutOption; ++i) s.Options[i] = view_.options[static_cast<std::size_t>(i)];
    // Options named by a group are written; options outside 2..73 and outside the groups keep the
    // block's values.
    for (const OptionGroup& g : optionGroups()) {
        for (const OptionChoice& c : g.choices) s.Options[c.option] = view_.options[static_cast<std::size_t>(c.option)];
    }
    // 3: one moisture and grading table for all: the second copies follow the first.
    if (s.Options[93] == 0) {
        s.Texts[28] = s.Texts[19];
        s.Texts[29] = s.Texts[20];
        s.Texts[30] = s.Texts[21];
        plant_.aggregates.GravelGradingCopy = plant_.aggregates.GravelGrading;
        plant_.aggregates.SandGradingCopy = plant_.aggregates.SandGrading;
    }
    // 4: print delay and waiting time.
    s.limit(Limit::PrintIntervalS) = static_cast<float>(delayTenths_ / 10.0);
    s.limit(Limit::OrderWaitingMin) = static_cast<float>(waitingMinutes_);
    // The mixer door's close when empty.
    s.limit(Limit::CloseWhenEmpty) = view_.closeWhenEmpty ? 1.0f : 0.0f;
    s.limit(Limit::MixerIdleA) = static_cast<float>(val(view_.idleAmpsText));
    s.limit(Limit::MixerIdleSettleS) = static_cast<float>(val(view_.idleSettleText));
    // 5: the mimic's panels by option 91.
    mimic_.placePanels();
    // 6: the timers from the grid.
    for (int r = 1; r <= kTimerEntryRows; ++r) s.Timers[kTimerOfRow[r]] = static_cast<float>(val(view_.timers.at(r, 2)));
    // 7: the texts, and the print line's heading for the new layout.
    packTimers(plant_);
    packOptions(plant_);
    packLimits(plant_);
    titleSet(plant_);

    // The screen is closed before the write, so a failed write still leaves the main screen in
    // front.
    view_.open = false;
    plant_.ScreenNo = kMainScreen;
    plant_.FocusSlot = 0;
    // The block reaches table S at the end of work as always; the texts this screen owns
    // are written now too, so a restart without a proper end keeps them.
    Status written = saveSettingTexts(plant_, {1, 3, 4, 11, 12, 28, 29, 30});
    // A failed write is logged and returned; the values in memory stay in force.
    if (!written) diag().write("settings", "closing the environment screen: settings not written: " + written.error().message);
    return written;
}

}  // namespace kelmar
