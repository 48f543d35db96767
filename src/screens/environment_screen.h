#pragma once
// The environment settings screen ("[환경설정작업]"): the plant's options in their
// groups, the timer grid with the auxiliary outputs' names, the eight stop-banner
// messages and the layout of the batch print line with its live preview, the print
// delay and the waiting time. Options, timers and the layout take effect when the
// screen is saved and closed (F8 or the end button); names and messages at once.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/plant.h"
#include "core/result.h"
#include "core/views.h"
#include "screens/key_map.h"
#include "screens/mimic_model.h"
#include "screens/mimic_view.h"
#include "screens/numeric_entry.h"
#include "screens/sheet_printout.h"

namespace kelmar {

class SettingsStore;

inline constexpr int kEnvironmentScreen = 5;
inline constexpr int kSlotTimerGrid = 3;
inline constexpr int kSlotTimerBox = 5;
inline constexpr const char* kEnvironmentCaption = "[환경설정작업]";
inline constexpr int kAuxNameBytes = 14;
inline constexpr int kTimerGridRows = 7;
inline constexpr int kTimerEntryRows = 4;
inline constexpr int kMessageGridRows = 9;
inline constexpr int kIdleAmpsBelow = 1000;
inline constexpr int kIdleSettleBelow = 100;

/// One choice of an option group: a check box (value -1: ticked stores 1) or an
/// option button that stores `value` in its option.
struct OptionChoice {
    std::string caption;
    int option = 0;
    int value = -1;
};
struct OptionGroup {
    std::string caption;
    std::vector<OptionChoice> choices;
    bool visible = true;
};
/// The option groups in the screen's order, the hidden ones last.
const std::vector<OptionGroup>& optionGroups();

struct EnvironmentScreenView {
    bool open = false;
    std::array<int, kOptionCount + 1> options{};  // the options as the screen's controls stand
    GridView timers;                              // MfA
    int timerRow = 1;
    EntryBoxView timerBox;
    GridView messages;  // MfC
    int messageRow = 1;
    // The name or message being typed (keyboard only): which, and its text.
    enum class TextBox { None, Name, Message, IdleAmps, IdleSettle } textBox = TextBox::None;
    std::string text;
    // The mixer door's "close when empty" (limits 10, 11, 12): the switch, the idle
    // current in A and the seconds it must hold; in force when the screen is saved.
    bool closeWhenEmpty = false;
    std::string idleAmpsText;
    std::string idleSettleText;
    std::string delayText;    // lblTm: print delay, "0.0"
    std::string waitingText;  // lblTm1: waiting time, "@@" + "분"
    // The print layout's check boxes (options 6..73) that are shown: moisture and grading
    // boxes only for the aggregate bins in use.
    std::array<bool, kOptionCount + 1> boxVisible{};
    GridView preview;                        // MfT: headings and a sample line
    std::vector<int> previewWidths;          // twips per column
    bool printing = false;
};

class EnvironmentScreen : public KeypadScreen {
public:
    EnvironmentScreen(Plant& plant, MainScreenView& main, MimicModel& mimic, SettingsStore& store);
    EnvironmentScreen(const EnvironmentScreen&) = delete;
    EnvironmentScreen& operator=(const EnvironmentScreen&) = delete;

    /// F6 or the main screen's button, once the main screen knows it is in front.
    void open();
    /// F8 or the end button: the screen's values into the settings block in their
    /// order, the texts it owns written to table S, the main screen in front. A
    /// write failure is logged and returned; the values in memory apply either way.
    Status saveAndClose();

    /// The keypad while `ScreenNo` is 5: F8, key 3.8 with 0 (print), the timer grid
    /// (reached from the options by a cursor key or Enter).
    bool handleKeypad(const PanelBits& panel) override;
    FunctionKeyCaptions functionKeys() const override {
        return view_.open ? captionsOf({{8, "저장/닫기"}}) : FunctionKeyCaptions{};
    }

    /// Clicks on the controls.
    void clickChoice(int option, int value);  // value -1: a check box
    void clickSpacing(int group);             // 1..4, options 2..5
    void clickDelay();
    void clickWaiting();
    void clickTimerCell(int row);  // column 2
    void rightClickName(int row);  // rows 2, 3
    void clickMessage(int row);    // 1..8
    void clickCloseWhenEmpty();
    void clickIdleAmps();    // the idle current's box: a whole number of A below 1000
    void clickIdleSettle();  // the settle time's box: whole seconds below 100

    /// Keyboard: into the timer box, the name box or the message box.
    bool typeDigit(int digit);
    bool typePoint();
    bool typeText(const std::string& text);
    bool erase();
    void enterKey();
    void escapeKey();
    /// Cursor keys 3.3 / 3.4 in the timer grid; with nothing of the screen in focus
    /// (the options are the mouse's) any cursor key or Enter takes the grid at row 1.
    void cursorKey(PanelKey key);
    void takeTimerGrid();

    /// The print button; a second press while printing does nothing.
    bool print();
    void printTick();
    int printIntervalMs() const { return printTimerMs(plant_); }
    /// The print timer on the plant thread: after each scan, with the clock's seconds.
    void printPoll(double nowSeconds);

    bool isOpen() const { return view_.open; }
    const EnvironmentScreenView& view() const { return view_; }
    /// The auxiliary output name row 2 or 3 of the timer grid stands for: setting text 3, 4.
    static int nameText(int row) { return row + 1; }

private:
    void fillTimers();
    void fillMessages();
    void rebuildPreview();
    void showLabels();
    void openTimerBox(int digit);
    void commitTimerBox();
    void commitText();
    std::vector<std::string> sheet() const;

    Plant& plant_;
    MainScreenView& main_;
    MimicModel& mimic_;
    SettingsStore& store_;
    int delayTenths_ = 6;
    int waitingMinutes_ = 5;
    NumericEntry box_{EntryRules{true, 0, false}};
    SheetPrintout printout_;
    EnvironmentScreenView view_;
};

}  // namespace kelmar
