#pragma once
// Names of the settings the plant code reads: options, limits, timers and
// setting texts. Each value is the entry's number in the settings block, so
// the stored texts keep their layout; code outside the settings block reads
// them only through these names (`plant.option(Option::MoistureDivide)`,
// `plant.settings.text(SettingText::ZeroOffsets)`).
namespace kelmar {

/// Options 1..100 (setting text 12, one character each, 0 or 1 unless said).
enum class Option : int {
    PrintSpacingOrders = 2,      // blanks before each order column of the print line (0..9)
    PrintSpacingMoisture = 3,    // blanks before each moisture column (0..9)
    PrintSpacingGrading = 4,     // blanks before each grading column (0..9)
    PrintSpacingMaterials = 5,   // blanks before each material column (0..9)
    PrintUnit = 6,               // print column "호기"
    PrintDate = 7,               // print column "DATE" (set at every start)
    PrintTime = 8,               // print column "TIME"
    PrintBatchNo = 9,            // print column "B.NO"
    PrintDesignNo = 10,          // print column "S.NO"
    PrintType = 11,              // print column "TYPE"
    PrintTruckNo = 12,           // print column "C.NO"
    PrintVolume = 13,            // print column "M3"
    PrintGravelMoisture1 = 14,   // print columns "MOG1".."MOG5": 14..18
    PrintSandMoisture1 = 19,     // print columns "MOS1".."MOS5": 19..23
    PrintGravelGrading11 = 24,   // print columns "G1S1".."G5S5": 24 + 5(row − 1) + (column − 1)
    PrintSandGrading11 = 49,     // print columns "S1G1".."S5G5": 49 + 5(row − 1) + (column − 1)
    MoistureDivide = 74,         // moisture correction: 1 division, 0 multiplication
    GravelGradingRatio = 75,     // gravel grading entered as a ratio (set to 0 at every start)
    SandGradingRatio = 76,       // sand grading entered as a ratio (set to 0 at every start)
    LoadAfterGsDone = 77,        // the belt time starts when the G.S group is done, not at its discharge
    NoUnderAlarm = 78,           // an under-weigh raises no alarm
    NoOverAlarm = 79,            // an over-weigh raises no alarm
    SilentWeighAlarms = 80,      // over- and under-weigh alarms do not sound the buzzer
    ScalesOnTheirOwn = 81,       // every scale goes on to its next batch by itself
    EarlyGsDischarge = 82,       // G.S may discharge while the mixer is still being loaded
    NoZeroCheck = 83,            // no zero-range check before the first bin of a batch
    AlarmClearsItself = 84,      // an over- or under-weigh alarm goes when the weight comes back
    ForcedCompletes = 85,        // "ALARM GO" on a forced scale completes it
    PrintValues = 86,            // batch print: 0 weighed, 1 set and weighed, 2 also the error
    PrintTruckTotal = 87,        // the truck total line is printed
    SpareLamp = 89,              // the plant's spare lamp picture is shown (0 at every start)
    ScreensOnRight = 90,         // the main screen opens on the right half, the mimic on the left
    MimicOrdersBelow = 91,       // the mimic's order panel at the bottom, the bar gauges at the top
    RateText = 92,               // the weighing progress in percent is shown
    SeparateSecondCopies = 93,   // the moisture and grading second copies kept apart (0 at every start)
    PrintSeconds = 94,           // the print line's time carries seconds
    DosingWeightSteps = 95,      // dosing by weight steps (0 at every start)
    PrintZeroLine = 99,          // the first heading of a day carries the zero line
};

/// The option `offset` places after `first` (a column of the moisture and grading
/// print options).
constexpr Option optionAfter(Option first, int offset) { return static_cast<Option>(static_cast<int>(first) + offset); }

/// Plant timings 1..15 (setting text 11).
enum class Limit : int {
    BeltS = 1,         // belt conveyor (intermediate bin) time, s
    DoorOpenS = 2,     // mixer door open time, s
    MixingS = 3,       // mixing time when the design gives none, s
    EarlyHoldS = 4,    // aggregate pre-discharge hold, s
    CwaLoadingS = 5,   // intermediate bin gate open time, s
    BinFullS = 6,      // intermediate bin full time, s
    BatchCopy = 7,     // value copied into every planned batch
    WaterShare = 8,    // share of water scale 1 in percent
    OrderWaitingMin = 9,   // waiting time shown on the environment screen, minutes (at least 5)
    // "Close when empty" (reserve limits, all 0 in a data folder written before it
    // existed): the door closes once the mixer current has stayed at or below the idle
    // level for the settle time; the door time stays the latest close.
    CloseWhenEmpty = 10,   // 1: close the door when the mixer is empty
    MixerIdleA = 11,       // idle current of the mixer motor, A
    MixerIdleSettleS = 12, // the current stays at idle this long before the door closes, s
    PrintIntervalS = 15,   // print timer interval: one printed line per tick, s (one decimal)
};

/// Timers 1..20 (setting text 1).
enum class Timer : int {
    SpecialInput1S = 1,  // on-delay of special input 1, s
    SpecialInput2S = 2,  // on-delay of special input 2, s
    TruckCallS = 17,     // truck-call delay after an order, s
    ExtraSettleS = 20,   // extra settle before a weighed value is recorded again, s
};

/// Setting texts 1..57 read or written outside the settings block.
enum class SettingText : int {
    PortAssignments = 13,   // serial links 1..3: port number and port settings
    Moisture = 19,          // aggregate moisture, first copy
    GravelGrading = 20,     // gravel grading, first copy
    SandGrading = 21,       // sand grading, first copy
    ZeroOffsets = 22,       // zero offset of every scale
    InCharge = 23,          // the text the calibration records carry as the person in charge
    Reserve24 = 24,         // reserve; blanked at program end
    SlumpSettings = 25,     // slump meter: zero count, full-scale current, mixing graph's lower and upper limit
    SpareLabel1 = 26,       // caption of the main screen's spare label 1
    SpareLabel2 = 27,       // caption of the main screen's spare label 2
    MoistureUsed = 28,      // aggregate moisture, second copy (what planning applied)
    GravelGradingCopy = 29, // gravel grading, second copy
    SandGradingCopy = 30,   // sand grading, second copy
    AutoNak = 39,           // free-fall learning on (1) or off (0), one digit per scale
};

}  // namespace kelmar
