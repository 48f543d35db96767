#pragma once
// What the two operator screens show, as plain data. The controller writes
// these; the widgets draw them and never hold plant state of their own.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/one_based.h"
#include "core/plant.h"

namespace kelmar {

/// Colours as the plant documents give them: &HBBGGRR.
using Colour = std::uint32_t;
constexpr Colour rgb(int r, int g, int b) {
    return static_cast<Colour>((b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF));
}
inline constexpr Colour kRed = rgb(255, 0, 0);
inline constexpr Colour kGrey = rgb(128, 128, 128);
inline constexpr Colour kYellow = rgb(255, 255, 0);
inline constexpr Colour kBlue = rgb(0, 0, 255);
inline constexpr Colour kWhite = rgb(255, 255, 255);
inline constexpr Colour kBlack = rgb(0, 0, 0);

struct LabelView {
    std::string text;
    Colour foreColour = kBlack;
    Colour backColour = kWhite;
    bool visible = true;

    bool operator==(const LabelView&) const = default;
};

/// A grid of text cells, rows and columns from 0 as the grid control numbers them.
struct GridView {
    int rows = 0;
    int cols = 0;
    std::vector<std::vector<std::string>> cells;

    void resize(int r, int c) {
        rows = r;
        cols = c;
        cells.assign(static_cast<std::size_t>(r), std::vector<std::string>(static_cast<std::size_t>(c)));
    }
    std::string& at(int r, int c) { return cells.at(static_cast<std::size_t>(r)).at(static_cast<std::size_t>(c)); }
    const std::string& at(int r, int c) const {
        return cells.at(static_cast<std::size_t>(r)).at(static_cast<std::size_t>(c));
    }
};

/// Per-scale content of the plant mimic.
struct MimicScaleView {
    LabelView weight;       // the live weight by the scale's decimals
    LabelView number;       // scale number label: the step, or the gross weight
    LabelView setValue;     // the set value ("@@@@@")
    LabelView rate;         // rate text
    LabelView lastError;    // worst per-bin error of the last batch the scale weighed ("-0.4%")
    LabelView toleranceMarker;
    int barTopTwips = 4575; // bar graph: 0 full, 4575 empty
    int setBarTopTwips = 4575;
    bool feeding = false;
    bool discharging = false;
    // The material the set value belongs to: the kind letter at load, the first
    // planned material once an order is planned, the bin being weighed while the
    // scale weighs. The gauge shows it above the set value and under the weight,
    // so both names always agree. Planning also writes the position in the bin
    // list of the last bin with a quantity (the current-material cell, "0" when
    // none) and the bar gauge's set-point slider with its second pointer (planned
    // quantity × GraphRatio). The target itself goes to setValue.
    LabelView materialName;
    std::string currentMaterial = "0";
    double gaugeValue = 0;
    double gaugeSecondPointer = 0;
    bool feedingWide = false;  // the feeding picture: wide in coarse feed, narrow while jogging
};

/// The truck under the mixer: it drives off to the right when the driver rings the
/// shipping bell and comes back from the edge of the screen to its place.
struct TruckPictureView {
    static constexpr int kHomeLeftTwips = 9900;
    static constexpr int kTurnLeftTwips = 18990;
    int leftTwips = kHomeLeftTwips;
    int dropTwips = 0;        // how far below its place it has rolled while leaving
    int motion = 0;           // 0 standing, 1 leaving to the right, 2 coming back
    LabelView label;          // batch number of the load it takes
    LabelView leavingLabel;   // the label that travels with a leaving truck
};

struct MimicView {
    OneBased<MimicScaleView, kScaleRows> scales{};
    LabelView gsLine;       // "G.S [n] 계량중" …
    LabelView cwaLine;      // "C.W.A [n] 계량중" …
    LabelView alarmMessage; // the alarm message line
    LabelView batchNumber;
    LabelView batchCounter; // "n 회"
    LabelView slump;
    LabelView clock;
    GridView orderGrid;     // the order queue, rows 1..3
    GridView materialGrid;  // the material table of the planned batch: column k is material slot k;
                            // rows 1..4 per m³ as designed, corrected, the aggregate working text, batch 1's set point
    GridView batchSummary;  // batch sizes of the planned order: rows 1..2, column 0 the size, columns 1..2 its count
    std::map<std::string, LabelView> labels;  // further labels by their control name

    // Current channels: the current label ("0.0") and dial of each channel, and its overload lamp.
    OneBased<LabelView, kAmmeterCount> currentLabels{};
    OneBased<double, kAmmeterCount> dialAmps{};
    OneBased<bool, kAmmeterCount> overloadLamps{};
    // Lamps of the plant picture by lamp point number, and the indicator picture
    // that follows special input 3.
    OneBased<bool, 44> plantLamps{};
    bool indicatorPicture = false;

    // Laid out when the mimic loads (screens/mimic_model.h), then written by the
    // sequences, end of batch and the production store.
    LabelView mixerLine;     // the mixer's state under the two group lines: "MIXER 공" at load
    LabelView dayVolume;     // today's volume, "0.00"
    LabelView dayBatches;    // today's batch count, "0"
    GridView timeGrid;       // rows 1 belt and 2 mixing: column 1 the time ("@@@"), column 2 the elapsed seconds
    GridView truckGrid;      // row 1: the order last finished, in the order grid's columns
    GridView scaleSlotGrid;  // column per scale: row 1 its slot numbers, row 3 its bin numbers, two digits each
    LabelView slumpDesign;   // design of the batch being mixed: number "0000" then the design name in brackets; empty at load
    LabelView slumpClass;    // its volume class
    LabelView slumpCode;     // its code, "0000000000"

    // Written by the discharge and mixing sequences.
    LabelView intermediateBinCount;   // batch number of the load that filled the intermediate bin
    bool intermediateBinFull = false; // the bin-full picture
    bool mixingEndPicture = false;    // from the end of mixing until the door opens
    int mixerBlade = 1;               // which of the four blade pictures shows (1..4) while the mixer turns
    TruckPictureView truck;
};

/// Names of the main screen's indicator lamps 0..65 (empty: the lamp shows its number).
using IndicatorNames = std::array<std::string, 66>;
/// The command labels of the main screen's bottom bar and the mimic, one name each.
/// Their colour is their state: red on or awaited, grey off.
enum class Command : int {
    WeighingStart,   // "계량시작"
    DischargeStart,  // "방출시작"
    Automatic,       // " 자동 반자동"
    AutoZero,        // "AUTO ZERO"
    ContinuousWork,  // "연속작업"
    Zero,            // "ZERO"
    ZeroReset,       // " ZERO RESET"
    AlarmGo,         // "ALARM GO"
    AGoReset,        // "A' GO RESET"
    BuzzerReset,     // "BZ. RESET"
    ShippingBell,    // "출하벨 A/M"
    ShippingOrder,   // "출하지령"
};
inline constexpr int kCommandCount = 12;

/// The caption a command label shows.
const char* commandCaption(Command command);
/// The command whose caption is `caption`; nothing for any other text (the windows
/// name their controls by caption).
std::optional<Command> commandOfCaption(std::string_view caption);

/// The command labels, indexed by `Command`.
class CommandLabels {
public:
    LabelView& operator[](Command c) { return labels_[static_cast<std::size_t>(c)]; }
    const LabelView& operator[](Command c) const { return labels_[static_cast<std::size_t>(c)]; }

private:
    std::array<LabelView, kCommandCount> labels_{};
};

/// Content of the main screen: command labels of the bottom bar and the batch summary.
struct MainScreenView {
    CommandLabels commands;
    LabelView alarmLine;
    GridView batchSummary;
    std::map<std::string, LabelView> labels;

    // Indicator lamps 0..65, driven by the indicator inputs, and the indicator
    // picture that follows special input 4.
    std::array<bool, 66> indicatorLamps{};
    bool indicatorPicture = false;
    // Read once at start from the site's lamp label file; shared, never changed.
    std::shared_ptr<const IndicatorNames> indicatorNames;

    LabelView previousValue{"기존값"};  // the cell text an open entry box replaces
    LabelView screenLabel;              // focus slot and screen number, "00" each
    LabelView printLine;                // the printer's line counter
    std::array<LabelView, 3> mixerRunTime{};  // accumulated mixer running time: hours, minutes, seconds ("00")
};

}  // namespace kelmar
