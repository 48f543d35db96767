#pragma once
// The calibration screen: a scale's span (kg per count) and zero count are found
// from two weighings, the empty scale and a known test weight, and stored in the
// calibration database. Before the first calibration of a board a feasibility check
// with N kg tells whether the load cell's 4095 counts can cover the scale's full
// capacity; calibration entries are taken only while its judgement reads "가능".
// The screen also prints the calibration sheet, one line per print tick, and lets
// the operator change the calibration access code. Its slump panel shows the slump
// meter's scaling and sets the mixing graph's range (settings 3 and 4 of text 25).
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "core/plant.h"
#include "core/views.h"
#include "core/scan_time.h"
#include "screens/dialogs/code_dialog.h"
#include "screens/key_map.h"
#include "screens/numeric_entry.h"

namespace kelmar {

class SettingsStore;

inline constexpr int kCalibrationScreen = 7;
/// `FocusSlot` of the zero point and test point entry boxes.
inline constexpr int kSlotZeroEntry = 1;
inline constexpr int kSlotTestEntry = 2;
/// `FocusSlot` of the slump panel's entry boxes: the mixing graph's lower and upper limit
/// (slump settings 3 and 4).
inline constexpr int kSlotSlumpLowEntry = 4;
inline constexpr int kSlotSlumpHighEntry = 5;

inline constexpr const char* kJudgementPossible = "가능";
inline constexpr const char* kJudgementImpossible = "불가";
/// Counts the load cell may rise over the full capacity; above it the board cannot
/// cover the scale (the rest of the 4095 counts is the zero count and headroom).
inline constexpr double kFeasibleFullScaleCounts = 3610;
/// Height of the screen's weight bar, twips.
inline constexpr int kCalibrationBarTwips = 9390;
/// The test loads of the feasibility check, in the order a click steps through them.
inline constexpr std::array<int, 6> kTestLoadsKg{20, 1, 2, 4, 5, 10};

/// One row of the scale table: "사용소자", "Full Scale", "첫달림", "현 Span 값", "최소값", "최대값".
inline constexpr int kCalibrationTableColumns = 6;

struct CalibrationView {
    bool open = false;
    int leftTwips = 0;  // 19200 when option 90 puts the main screen on the right half
    GridView table;     // rows 0..ScaleCount-1 for scales 1..ScaleCount

    int scale = 0;               // the selected scale
    std::string scaleText;       // "Scale 01"
    std::string binsText;        // "[G12]"
    std::string editedSpan;      // 13 decimals
    std::string theoreticalSpan; // 13 decimals
    std::string rangeHint;       // "a<= X <= b"
    std::string testLoad;        // N
    std::array<int, 5> barMarks{};

    // Feasibility check.
    std::string emptyCount, loadedCount, measuredSpan, fullScaleCount, judgement;
    bool skip = false;

    // Captured points.
    std::string zeroCount, zeroKg, testCount, testKg;
    std::string setMarkerKg;  // the bar graph's set-point marker

    // Live values, every scan.
    std::string liveCount, liveWeight, liveMinimum, liveMaximum, pureAd, feasibilityWeight;
    int barTopTwips = kCalibrationBarTwips;

    // The entry box of the zero or test point (FocusSlot 1 or 2), digits only.
    bool entryOpen = false;
    int entrySlot = 0;
    std::string entryText;

    bool printing = false;

    // The slump panel ("슬럼프분동"): slump settings 1..4 ("0") and the slump factor as
    // its labels show them; settings 3 and 4 may differ from the plant's until OK.
    bool slumpShown = false;
    std::array<std::string, 4> slumpSettings;
    std::string slumpFactor;
    std::string slumpLive, slumpRaw;  // the slump ("0.0") and the meter's raw count, every scan
};

class CalibrationModel : public KeypadScreen {
public:
    /// Built once by the application; every reference outlives the model. `store`
    /// keeps the access codes, `code` is the dialog that asks for a new one.
    CalibrationModel(Plant& plant, const ScanTime& time, SettingsStore& store, CodeDialog& code,
                     MainScreenView& main);
    CalibrationModel(const CalibrationModel&) = delete;
    CalibrationModel& operator=(const CalibrationModel&) = delete;

    /// Opened by the main screen once the access code was accepted: the scale table
    /// filled, scale 1 selected, test load 20, nothing captured; `ScreenNo` 7.
    void open();
    /// The end command (F8, the window's close button, Esc): `ScreenNo` back to 1.
    void close();
    /// Where the zero offsets go after a confirmed calibration, beside setting text 22: the
    /// settings writer that stores every change of them ("SpanEd"). Without one only
    /// text 22 changes.
    void setZeroOffsetsWriter(std::function<void(const std::string& text)> hand) { handZeroOffsets_ = std::move(hand); }
    /// Called once the screen has closed: the main screen clears its status caption.
    void setOnClose(std::function<void()> closed) { onClose_ = std::move(closed); }
    bool isOpen() const { return view_.open; }

    /// Double click on table row of scale `scale`; scales above `ScaleCount` are ignored.
    void selectScale(int scale);
    /// Click on the test load: 20 → 1 → 2 → 4 → 5 → 10 → 20.
    void stepTestLoad();
    /// Feasibility check: the count of the empty scale, then the count with N kg on it.
    void takeEmptyCount();
    void takeLoadedCount();
    /// The box "분동가능여부 판정 SKIP".
    void setSkip(bool skip);

    /// The entry of the zero point's or the test point's kilograms (only while "가능";
    /// the test point only after the zero point). Returns whether the box opened.
    bool openZeroEntry();
    bool openTestEntry();
    /// Keyboard and keypad into the open box; Enter accepts it.
    bool typeDigit(int digit);
    bool eraseDigit();
    void enterEntry();
    /// F2, Esc in the box, or the focus leaving it: the box closes, nothing captured.
    bool closeEntry();

    /// The OK button: stores the calibration when both points are captured, the
    /// judgement is "가능" and the range up to count 4095 covers the full scale.
    /// Returns whether it was stored.
    bool confirm();

    /// The toggle "슬럼프분동": the slump panel shown (its labels filled) or hidden.
    void toggleSlumpPanel();
    /// A click on the label of slump setting 3 or 4: its entry box opens empty
    /// (`FocusSlot` 4 or 5) and the main screen's "기존값" shows the value it replaces.
    /// Digits, erase and Enter go through the same calls as the points' entries.
    bool openSlumpEntry(int setting);
    /// The panel's OK: when setting 4 lies above setting 3, slump settings 1..4 take the
    /// labels, setting text 25 is packed anew and the mixing graph takes settings 3 and 4
    /// as its range. Nothing is written to a database here (the settings block is saved
    /// at the end of work). Returns whether it was taken.
    bool confirmSlump();
    /// Where OK hands the mixing graph's new range (lower, upper); the mimic wires it.
    void setGraphRangeSink(std::function<void(double lower, double upper)> sink) { graphRange_ = std::move(sink); }

    /// "분동 Password재설정": asks for a new access code (shown as typed).
    void changeCodeButton();

    /// Print button or shift + key 2.4: the calibration sheet, a line per print tick.
    void startPrintout();

    /// Called by the application on every scan while the screen is open: the live
    /// values from this scan's count, and the printout's next line when its interval
    /// (limit 15, s) has passed since the last one.
    void scanTick();

    /// The keypad while the screen is in front (`ScreenNo` 7).
    bool handleKeypad(const PanelBits& panel) override;
    FunctionKeyCaptions functionKeys() const override;

    const CalibrationView& view() const { return view_; }

private:
    std::function<void()> onClose_;
    std::function<void(const std::string&)> handZeroOffsets_;
    void fillTable();
    void fillRow(int scale);
    void refreshRangeHint();
    void clearCaptures();
    bool entriesAllowed() const;
    bool openEntry(int slot);
    void acceptEntry(int slot, const std::string& text);
    double editedSpan() const;
    double quantise(double kg) const;
    std::string weightText(double kg) const;
    void refreshLive();
    static int barTopOf(double weight, double fullScale);
    void printTick();
    void printLine(const std::string& line);
    std::string scaleLine(int scale) const;
    std::string slumpLine() const;
    void fillSlumpLabels();
    void refreshSlumpLive();
    void acceptSlumpEntry(int slot, const std::string& text);

    Plant& plant_;
    const ScanTime& time_;
    SettingsStore& store_;
    CodeDialog& code_;
    MainScreenView& main_;
    std::function<void(double, double)> graphRange_;
    CalibrationView view_;
    NumericEntry entry_;
    int testLoadIndex_ = 0;
    std::optional<int> emptyCount_;
    std::optional<int> zeroCount_, testCount_;
    std::optional<double> zeroKg_, testKg_;
    bool possible_ = false;
    int printStage_ = 0;       // 0: not printing; 1: the heading; 2..: the lines after it
    double lastPrintStamp_ = 0;
};

/// A scale's bins as the table shows them: the kind letter of its `SoJa` followed by
/// the numbers of its bins within their block ("C12", "AD3"). Used by the table and
/// the printout.
std::string scaleMaterialText(const Plant& plant, int scale);

}  // namespace kelmar
