#pragma once
// The whole state of the plant: process-wide tables that every subsystem
// reads and changes in place between two scans. Everything starts at 0 or
// empty; the loaders fill it at start-up. One thread only, so no locking.
#include <array>
#include <random>
#include <string>
#include <vector>

#include "core/one_based.h"
#include "core/plant_points.h"
#include "core/settings_names.h"
#include "core/step.h"

namespace kelmar {

inline constexpr int kScaleRows = 16;
inline constexpr int kScaleCountDefault = 8;
inline constexpr int kBinCount = 35;
inline constexpr int kDosingRows = 6;
inline constexpr int kBinsPerScale = 7;
inline constexpr int kAmmeterCount = 16;
inline constexpr int kOutputRows = 32;
inline constexpr int kPlannedRows = 30;
inline constexpr int kFinishedRows = 5;
inline constexpr int kOrderRows = 4;
inline constexpr int kReceivedRows = 3;
inline constexpr int kSettingTexts = 57;
inline constexpr int kTimerCount = 20;
inline constexpr int kSmallIntCount = 15;
inline constexpr int kLimitCount = 15;
inline constexpr int kOptionCount = 100;
inline constexpr int kExtraIntCount = 30;

/// Weight of bits 1..8 of a byte: 1, 2, 4, … 128.
inline constexpr std::array<int, 9> kBitWeight{0, 1, 2, 4, 8, 16, 32, 64, 128};

/// Output image row that carries a scale's outputs: scales 1..8 use rows 8..1,
/// scales 9..12 rows 12..9, scales 13..16 rows 20..17.
constexpr int outRowOfScale(int scale) {
    if (scale >= 1 && scale <= 8) return 9 - scale;
    if (scale >= 9 && scale <= 12) return 21 - scale;
    if (scale >= 13 && scale <= 16) return 33 - scale;
    return 0;
}

/// Eight output or input bits; bit 1 is the least significant.
using BitRow = OneBased<int, 8>;

struct ScaleRecord {
    // Calibration (calibration database, table Sc).
    float FuSc = 0;    // full-scale capacity, kg; 0 or less: the scale is not calibrated
    int Enkg = 0;      // display division in units of the last decimal (weight shown in multiples of it); 0 counts as 1
    int Pnt = 0;       // decimal places of the weight: 0, 1 or 2 (any other value counts as 2)
    int SoJa = 0;      // material kind: 1 gravel, 2 sand, 3 cement, 4 water, any other value admixture
    double Span = 0;   // kg per analogue count
    float ZeroG = 0;   // analogue count at zero load

    // Dosing (dosing parameter database, table Sc).
    float AnTm = 0;        // weighing settle time, s
    float ZeroRange = 0;   // zero tolerance, kg (stored in column ZeroG of the dosing table)
    float DTm = 0;         // discharge delay, s, before the discharge gate opens
    float DAnTm = 0;       // discharge settle time, s
    float D2M = 0;         // split discharge: weight, kg, at or below which the first discharge stops; 0: no split
    float D2Tm = 0;        // split discharge: pause, s, before the second discharge
    float VIB = 0;         // weight, kg, at or below which the vibrator / air-blow output comes on while discharging
    float GraphRatio = 0;  // gain applied to the weight for the bar graph only (column Sp1); 0 counts as 1
    int AimSet = 0;  // 1: feeding aims at the set point (column ST1 "AIM"); 0: stops at the lower limit

    // Composition.
    int BinCount = 0;                    // number of bins feeding this scale (entries of BinList in use)
    /// The bins feeding this scale, numbered within the kind's block (1..5, admixture 1..15), in weighing
    /// order; unused entries 0.
    OneBased<int, kBinsPerScale> BinList{};

    // Live sequencing state.
    float ZeroOffset = 0;   // kg taken off the converted weight; raised by ZERO and auto zero, kept in setting text 22
    Step step = Step::Idle;       // state of the scale's weighing / discharge sequence (see Step)
    Step SavedStep = Step::Idle;  // step saved while the scale waits in a forced-completion pause (3.3 or 14.1)
    BitRow SavedOutputs{};        // the scale's output bits saved at a forced completion, restored after the answer
    bool ResumeAwaited = false;   // "ALARM GO" resumes this C.W.A scale's forced discharge once the mixer door is shut
    int CurBatch = 0;    // batch (1..30) of the current order this scale is weighing or discharging
    /// Planning found the scale still busy with the previous order's last batch (a C.W.A
    /// scale discharging it) and set its batch counter to 1 all the same: until the scale
    /// begins a batch, CurBatch names a batch of the new order it has not begun.
    bool PreviousOrder = false;
    int BatchTotal = 0;  // number of batches of the current order, set by order planning
    int CurBin = 0;      // position in BinList of the bin being weighed; 1 at the start of a batch
    int CurBinNo = 0;    // bin number (1..35) being weighed
    float CurMige = 0, CurNak = 0, CurJOn = 0, CurJOff = 0;  // that bin's Mige, Nak (kg), JOn, JOff (s), dosing row 1
    float CurOver = 0, CurUnder = 0;  // that bin's OverRange and UnderRange, % of its set point
    double StepClock = 0;  // clock stamp (s since midnight) of the scale's last timed transition
    int Activity = 0;      // 0 idle, 1 feeding, 2 weighed, 3 discharging
    int ModeAlarm = 0;     // -1 while the manual-mode alarm has been raised for the current start, else 0
    int ZeroAlarm = 0;     // -1 while the zero alarm has been raised for the current start, else 0
    int AutoNak = 0;       // 1: learn the free fall of this scale's bins (digit of setting text 39)
    float ShownSet = 0;    // set value shown for the scale on the mimic, kg; above 0: the scale has work in the batch
    float FeedCloseKg = 0;  // weight when the fine feed last shut: what lands after it is the free fall
    int DoneLatch = 0;     // -1 once the scale reached step 15 in the current round (option 81), else 0
    int OutRow = 0;        // output image row carrying this scale's outputs (see outRowOfScale)
};

/// One bin, indexed by bin number 1..35.
struct BinRecord {
    int BnSe = 0;            // 1 or more: the bin is in use (above 1: its set points are not rounded); 0: not used
    int BnSc = 0;            // number of the scale this bin feeds
    float DesignQty = 0;     // kg per m³ of this bin in the mix being run (after planning's corrections)
    float OverRange = 0;     // over-weigh range, % of the bin's set point (setting text 15)
    float UnderRange = 0;    // under-weigh range, % of the bin's set point (setting text 16)
    float PlusTol = 0;       // plus tolerance (setting text 17); follows OverRange at every start
    float MinusTol = 0;      // minus tolerance (setting text 18); follows UnderRange at every start
};

/// One material in use; slots run by scale number, then bin number.
struct MaterialSlot {
    int BinNo = 0;     // bin number 1..35 of this slot
    std::string Name;  // display name of the bin ("G1", "AD3", …)
};

/// One row of dosing values, one value per bin.
struct DosingStep {
    OneBased<float, kBinCount> Mige{};        // fine-feed amount, kg
    OneBased<float, kBinCount> Nak{};         // free-fall amount, kg; free-fall learning changes it in row 1
    OneBased<float, kBinCount> NakAuto{};     // second free-fall value (column ST2); dosing screen only, no sequence
    OneBased<float, kBinCount> JOn{};         // jog on time, s
    OneBased<float, kBinCount> JOff{};        // jog off time, s
    OneBased<float, kBinCount> StepWeight{};  // weight from which this row applies (column ST1); dosing screen only

    bool operator==(const DosingStep&) const = default;
};

struct PanelBits {
    OneBased<BitRow, 8> In{};      // digital inputs of card ports 64..71 (row r = port 63 + r), read every scan
    OneBased<BitRow, 8> InPrev{};  // In as the keypad dispatch last saw it, for edge detection
    OneBased<BitRow, 5> Key{};     // panel keypad inputs, card ports 96..100 (row r = port 95 + r)
    OneBased<BitRow, 5> KeyPrev{}; // Key as the keypad dispatch last saw it, for edge detection
    OneBased<BitRow, 5> Lamp{};    // keypad lamps written to ports 96..100; some also hold the operator modes they show

    int& lamp(kelmar::Lamp p) { return Lamp[rowOf(p)][bitOf(p)]; }
    int lamp(kelmar::Lamp p) const { return Lamp[rowOf(p)][bitOf(p)]; }
    int input(kelmar::In p) const { return In[rowOf(p)][bitOf(p)]; }
};

using BinValues = OneBased<float, kBinCount>;

/// Where the moisture a batch was planned with came from, for one aggregate bin.
enum class MoistureSource : char {
    Typed = 'T',     // the operator's value (no probe, a probe switched off, or its fallback run out)
    Measured = 'M',  // the probe's average of the bin's last feed
    Fallback = 'F',  // the probe is faulty: its last good value, kept for a few feeds
};

/// The moisture one aggregate bin of a batch was planned with.
struct PlannedMoisture {
    float percent = 0;  // surface moisture, %
    MoistureSource source = MoistureSource::Typed;
};

/// One batch of one order: the order header and six values per bin (bins 1..30 used).
struct BatchRecord {
    BinValues DesignPerM3{};  // quantity per m³ from the mix design, kg/m³
    BinValues CorrPerM3{};    // quantity per m³ after grading, moisture and water corrections, kg/m³
    BinValues SetKg{};        // set point of the batch, kg, rounded to the scale's decimals
    BinValues SetKgB{};       // copy of the set point (finished record; a hand-entered delivery's set point)
    BinValues ActKg{};        // weighed quantity, kg
    BinValues AuxKg{};        // copy of the weighed quantity (finished record, order totals, hand-entered deliveries)
    std::string PrD;          // production date "mm-dd"
    std::string PTm;          // production time "hhmmss"
    OneBased<std::string, 5> TimeTexts{};  // "hhmmss": 1 C.W.A weighing start, 2 its end, 3..5 mixer loading done
    double SN = 0;            // mix design number
    std::string Tp;           // design name as stored in column Tp (same text as Na)
    std::string Na;           // design name
    float M3 = 0;             // volume of this batch, m³ (order totals: the order's volume so far)
    float CN = 0;             // truck number of the order, printed as "C.NO"
    std::string MOS, LpG, LpS;     // moisture, gravel and sand grading texts at planning (setting texts 19..21)
    std::string MOS2, LpG2, LpS2;  // second copies of them; hand-entered deliveries store and print these
    std::string CCt;          // batch number within the order followed by the order's batch count
    std::string SVal, AVal;   // set and weighed values packed into one text each by the store writer
    int CwaGo = 0;            // 1 once the G.S group starts weighing the batch: the C.W.A group may follow
    int GsGone = 0;           // 1 once the G.S group has discharged the batch (Discharged): the C.W.A group may discharge it
    // Order texts carried with the header (site name, spare texts) and the
    // copy of limit 7; they travel from record to record unused by the sequences.
    std::string Site;         // site name of the order
    std::string OrderText2;   // spare order text
    float LimitCopy = 0;      // limit 7 at planning time
    // Aggregate bins 1..10 (G1..G5, S1..S5): the moisture the batch was planned with,
    // measured or typed; stored beside the batch's row in "BatchMoisture".
    OneBased<PlannedMoisture, 10> Moisture{};
};

/// One row of the order queue (row 1 is the head order) or of the last list the shipping office sent.
struct OrderEntry {
    double SN = 0;         // mix design number; 0 or less: the row is empty
    std::string Na;        // design name
    float M3 = 0;          // ordered volume, m³
    float CarNo = 0;       // truck number
    std::string Site;      // site name
    std::string Started;   // "1" once weighing of the head order has been started; empty otherwise

    bool empty() const { return SN <= 0; }
};

/// One mixer or motor current channel.
struct AmmeterChannel {
    std::string Name;    // channel name
    float Zero = 0;      // raw value at zero current
    int FullAmp = 0;     // current at FullCount, A
    double Factor = 0;   // A per raw count: FullAmp / FullCount
    float FullCount = 0; // raw count at FullAmp; 0 is replaced by 2000
    int Limit = 0;       // current, A, from which the channel is in overload
    int Source = 0;      // entry (1..16) of AmmeterRaw this channel reads
    int AlarmBit = 0;    // 1..8: bit of output row 14 set while in overload; 0: none
    int Kind = 0;        // channel kind; picks the colours of the channel's mimic dial
    float Raw = 0;       // last raw value read
    float Amps = 0;      // last current, A
    int DialStep = 0;    // major division of the channel's mimic dial
    int DialMarker = 0;  // value of the dial's second pointer
};

struct SettingsBlock {
    OneBased<std::string, kSettingTexts> Texts{};  // setting texts 1..57 as stored
    OneBased<float, kTimerCount> Timers{};       // timers 1..20, s (five characters each of setting text 1)
    OneBased<int, kSmallIntCount> SmallInts{};   // small integers 1..15 (three characters each of setting text 2)
    OneBased<float, kLimitCount> Limits{};       // limits 1..15 (five characters each of setting text 11)
    OneBased<int, kOptionCount> Options{};       // options 1..100 (one digit each of setting text 12)
    OneBased<int, kExtraIntCount> ExtraInts{};   // 30 further integers; nothing fills or reads them yet
    // Serial links 1..3 from setting text 13: port number and settings text ("9600,n,8,1").
    OneBased<int, 3> PortNo{};
    OneBased<std::string, 3> PortSetting{};
    // Slump meter scaling from setting text 25: raw count at zero, full-scale current,
    // lower and upper limit of the mixing graph; and the amperes per count.
    OneBased<float, 4> SlumpSettings{};
    double SlumpFactor = 0;
    // Per-user values read at start-up: the installation date and the eight stop-banner messages.
    std::string SetupDate;
    OneBased<std::string, 8> Messages{};

    std::string& text(SettingText n) { return Texts[static_cast<int>(n)]; }
    const std::string& text(SettingText n) const { return Texts[static_cast<int>(n)]; }
    float& timer(Timer n) { return Timers[static_cast<int>(n)]; }
    float timer(Timer n) const { return Timers[static_cast<int>(n)]; }
    float& limit(Limit n) { return Limits[static_cast<int>(n)]; }
    float limit(Limit n) const { return Limits[static_cast<int>(n)]; }
    int& option(Option n) { return Options[static_cast<int>(n)]; }
    int option(Option n) const { return Options[static_cast<int>(n)]; }
};

/// Kinds of the scan's queued output; the values are the plant's own.
enum class OutKind : int {
    PrintPiece = 1,     // a piece of a print line, for the printer port
    ShippingFrame = 2,  // a frame for the shipping office
};

/// One queued output of the scan.
struct OutItem {
    OutKind kind = OutKind::PrintPiece;  // where it goes: the printer or the shipping office
    std::string text;                    // the text to send
};

/// A row of the in-memory design table, cells as text in the order
/// SN, Sp1, Na, MTm, Wr, Capa, SoJa.
struct DesignRow {
    /// Design number, season code, name, mixing time (s), water split (1: W1 and W2),
    /// mixer capacity (m³), quantities per m³ of bins 1..35 packed five characters each.
    std::string SN, Sp1, Na, MTm, Wr, Capa, SoJa;
};

/// Discharge, loading and mixing sequence state, all at their start values at start-up and
/// after the sequencer reset (which keeps MixStart, the motor's running-time stamp).
struct MixerState {
    /// Loading cycle phase: 0 idle, 1 belt, 2 awaiting the mixer, 3 loading, 4 C.W.A discharging,
    /// 5 awaiting the empty intermediate bin.
    int LoadCycle = 0;
    /// A cycle moved aside by an early G.S discharge: 0 none, 1 C.W.A discharging, 2 awaiting the empty bin.
    int AfterCycle = 0;
    int MixerPhase = 0;   // 0 idle, 1 mixing, 2 mixed, 3 opening, 4 open, 5 closing
    int BellTimerOn = 0;  // 1 while the truck-call delay after an order's last batch runs
    /// Clock stamps, s since midnight. LoadClock: start of the loading cycle, again when the C.W.A scales begin
    /// emptying into the mixer; AfterClock: the same for the cycle moved aside; MixClock: start of mixing, again
    /// when the door opens; BellClock: start of the truck-call delay; IbClock: start of the G.S discharge into the
    /// intermediate bin (0: not timing); HoldClock: start of the hold of an early G.S discharge.
    double LoadClock = 0, AfterClock = 0, MixClock = 0, BellClock = 0, IbClock = 0, HoldClock = 0;
    /// Last scan a G.S discharge gate was seen open, s since midnight: the belt may still carry
    /// that load until the belt time has passed since. 0: the belt is clear.
    double BeltLoadClock = 0;
    double MixSecond = 0;     // last mixing second sampled into the measured slump curve
    int LoadBatchNo = 0;      // batch number of the loading cycle
    int MixBatchNo = 0;       // batch number in the mixer
    int LastOrderBatch = 0;   // batch number of the order's last batch once loaded; 0 otherwise
    int OrderDone = 0;        // 1 once the loaded batch was the last of its order
    double MixTime = 0;       // mixing time of the batch in the mixer, s (design's MTm, else limit 3)
    double MixStart = 0;      // clock stamp since which the mixer motor runs; 0 while it stands
    int LoadSeen = 0;       // the mixer current was above its idle level since the door opened
    double IdleSince = -1;  // clock stamp since which the current stays at idle; -1 while it does not
};

/// A bin's moisture probe as the operator has it: none fitted, on, or switched off (the
/// typed moisture rules). The probes set None/On at start; the mimic switches it.
enum class ProbeSwitch : char { None, On, Off };

/// A bin's moisture as its probe measured it while the bin fed (control/moisture_probes).
struct MeasuredMoisture {
    bool valid = false;     // planning applies `percent` in place of the typed moisture
    float percent = 0;      // surface moisture, %
    bool fallback = false;  // with valid: the probe is faulty and `percent` is its last good value
    ProbeSwitch probe = ProbeSwitch::None;
};

/// Moisture and grading of the aggregates, entered on the mimic and used by
/// planning. Only G1, G2 and S1, S2 take part in the corrections.
struct AggregateCorrection {
    OneBased<float, 5> GravelMoisture{};      // surface moisture of G1..G5, % (setting text 19)
    OneBased<float, 5> SandMoisture{};        // surface moisture of S1..S5, % (setting text 19)
    OneBased<float, 5> GravelMoistureUsed{};  // G1..G5 moisture the last planning applied, % (setting text 28)
    OneBased<float, 5> SandMoistureUsed{};    // S1..S5 moisture the last planning applied, % (setting text 28)
    OneBased<MeasuredMoisture, 5> GravelMeasured{};  // G1..G5 moisture the probes measured; never stored
    OneBased<MeasuredMoisture, 5> SandMeasured{};    // S1..S5 moisture the probes measured; never stored
    OneBased<OneBased<float, 5>, 5> GravelGrading{};  // (g, s): % of gravel bin g counting as sand of bin s
    OneBased<OneBased<float, 5>, 5> SandGrading{};    // (s, g): % of sand bin s counting as gravel of bin g
    int GradingGravelCount = 2;                        // fixed at 2 by the plant
    int GradingSandCount = 2;                          // sand bins taking part in the corrections; fixed at 2 too
    // Second copies of the grading tables (setting texts 29 and 30).
    OneBased<OneBased<float, 5>, 5> GravelGradingCopy{};
    OneBased<OneBased<float, 5>, 5> SandGradingCopy{};
};

/// One stored slump reference row as text cells: SN, HCo, SeQ, P11, P12, P21, P22.
struct SlumpRef {
    /// Design number, code, volume class 1..7; reference curve 1 in two texts (P11, P12), curve 2 likewise.
    std::string SN, HCo, SeQ, P11, P12, P21, P22;
};

/// The program's single uniform generator in [0, 1). The plant never seeds it; it only
/// skips ahead by counts taken from the clock at start-up, order planning and hand-entered
/// deliveries, so the draws depend on when those happened.
class UniformRandom {
public:
    double next() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
    void discard(int count) {
        for (int i = 0; i < count; ++i) (void)next();
    }

private:
    std::mt19937_64 engine_{20261212u};  // fixed seed
};

struct Plant {
    Plant();

    // Scales, bins and material slots.
    OneBased<ScaleRecord, kScaleRows> scales{};  // scales 1..16; 1..ScaleCount in use
    int ScaleCount = kScaleCountDefault;  // scales in use (rows 1..ScaleCount), set at start-up
    OneBased<BinRecord, kBinCount> bins{};  // bins 1..35 by bin number
    OneBased<std::string, kBinCount> binNames{};  // display name of bins 1..35: "G1".."G5", "S1".., "AD1".."AD15"
    std::vector<MaterialSlot> materialSlots;  // slot k is materialSlots[k - 1]; see material()
    int GsScaleCount = 0;   // aggregate scales (1..GsScaleCount): those before the first cement scale
    int MaterialCount = 0;  // material slots in use: bins in use that feed a scale 1..ScaleCount
    std::string BinOrder;   // bin numbers of all material slots in slot order, two digits each ("010611")
    OneBased<DosingStep, kDosingRows> dosingSteps{};  // rows 1..6; sequences use row 1, rows 2..6 are the weight steps

    // Digital I/O.
    OneBased<BitRow, kOutputRows> outputImage{};  // output rows 1..32: rows 1..16 to ports 64..79, 17..32 to 128..143
    PanelBits panel{};  // inputs, keypad keys and keypad lamps

    // Acquisition (one scan's values; entry 17 of RawCount is the slump meter).
    OneBased<int, 17> RawCount{};  // analogue count of scales 1..16; 17: raw value of the slump meter channel
    OneBased<double, kScaleRows> Weights{};  // net weight of scales 1..16, kg, rounded to the scale's decimals
    double Slump = 0;  // slump meter reading: current of ammeter channel 1, A, one decimal
    OneBased<double, kAmmeterCount> AmmeterRaw{};  // the 16 raw values of the last ammeter frame

    // Batch records and orders.
    OneBased<BatchRecord, kPlannedRows> planned{};     // batches 1..30 of the head order; G.S actuals are recorded here
    OneBased<BatchRecord, kPlannedRows> discharged{};  // batch n once its G.S group discharged; C.W.A actuals here
    /// 1 the finished batch, 3 the order's totals, 4 header of the batch in the mixer, 5 time copy.
    OneBased<BatchRecord, kFinishedRows> finished{};
    OneBased<OrderEntry, kOrderRows> orders{};  // the order queue; row 1 is the head order
    OneBased<OrderEntry, kReceivedRows> receivedOrders{};  // the three orders of the shipping office's last list
    std::vector<DesignRow> designTable;  // rows 1..n are designTable[0..n-1]; the header is not kept
    AggregateCorrection aggregates{};  // aggregate moisture and grading
    UniformRandom random{};  // the program's random generator

    OneBased<AmmeterChannel, kAmmeterCount> ammeters{};  // current channels 1..16; channel 1 is the mixer
    SettingsBlock settings{};  // setting texts and the values read from them

    // Flags and queues.
    std::string AlarmQueue;  // pending alarms, 7 characters each, oldest first; only the first is shown
    std::vector<OutItem> OutQueue;  // queued printer and shipping-office output; one entry is sent per scan
    int GsPhase = 0;  // G.S group: 0 idle, 1 weighing, 2 awaiting the discharge start, 3 discharging
    bool OperatorGo = false;        // the operator gave the weighing-start or discharge-start command
    bool NextOrderPending = false;  // an order ended on the C.W.A side while the G.S group was busy
    bool LastBatch = false;         // the batch being finished is the last of its order
    bool AwaitTruck = false;        // the mixer waits for the next truck's shipping bell
    bool ShippingLinkOn = false;    // the shipping-office link is on (per-user value "ChehaOnOff")
    bool FirstCwaStart = false;     // the C.W.A weighing start of the current batch has been stamped
    bool ShowGross = false;         // the mimic shows each scale's gross weight instead of its net weight
    MixerState mixer{};             // loading and mixing sequence state
    /// Curves 1 and 2: slump reference curves; 3: slump measured while mixing; one value per mixing second 1..90.
    OneBased<OneBased<float, 100>, 3> SlumpCurves{};

    // Day counters of the production store and the printer's line count.
    double DaySerial = 0;      // serial of the day's last batch (batches of the day so far)
    int BatchNo = 0;           // batch number of the day's last batch
    double DayVolume = 0;      // volume produced today, m³
    double StoredSerial = 0;   // DaySerial of the last batch handed to the store
    int PrintLineCount = 0;    // lines printed on the current page; 0: the next print starts a page

    // Scalars.
    std::string DataPath;   // data folder holding the databases
    std::string WorkDate;   // working date "yyyymmdd", set at start-up
    int IoEnabled = 0;      // 1: the I/O card is used; otherwise every card access is skipped
    int ScreenNo = 0;       // number of the screen in front (1: main screen)
    int FocusSlot = 0;  // the control of the screen in front that has the focus (0: none that the keypad serves)
    double MixerRunSeconds = 0;  // accumulated mixer running time, s (setting text 14)

    // The stored slump reference curves, in key order (SN, HCo, SeQ).
    std::vector<SlumpRef> slumpRefs;

    /// Material slot k (1..MaterialCount).
    MaterialSlot& material(int slot);
    const MaterialSlot& material(int slot) const;

    /// A timer, limit or option of the settings block.
    float timer(Timer n) const { return settings.timer(n); }
    float limit(Limit n) const { return settings.limit(n); }
    int option(Option n) const { return settings.option(n); }

    /// A named bit of the output image outside the scales' own rows.
    int& out(Out p) { return outputImage[rowOf(p)][bitOf(p)]; }
    int out(Out p) const { return outputImage[rowOf(p)][bitOf(p)]; }

    /// True for scales of the aggregate group (1..GsScaleCount).
    bool isGsScale(int scale) const { return scale >= 1 && scale <= GsScaleCount; }

    // The batch printout. TitleLine and ZeroLine are rebuilt by titleSet whenever the
    // layout options or the bins change; HeadingJustPrinted makes the first weighed line
    // under a heading carry the date.
    bool HeadingJustPrinted = false;  // a heading was printed and no weighed line under it yet
    std::string TitleLine;            // the page heading line
    std::string ZeroLine;             // zero line printed under a heading while the day has no production (option 99)

    // Hand-entered deliveries: the batch being stored and printed, and the delivery's
    // running totals for its truck total line.
    BatchRecord printRecord{};
    BatchRecord deliveryTotals{};
};

}  // namespace kelmar
