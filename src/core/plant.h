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
    float FuSc = 0;
    int Enkg = 0;
    int Pnt = 0;
    int SoJa = 0;
    double Span = 0;
    float ZeroG = 0;

    // Dosing (dosing parameter database, table Sc).
    float AnTm = 0;
    float ZeroRange = 0;
    float DTm = 0;
    float DAnTm = 0;
    float D2M = 0;
    float D2Tm = 0;
    float VIB = 0;
    float GraphRatio = 0;
    int AimSet = 0;  // 1: feeding aims at the set point (column ST1 "AIM"); 0: stops at the lower limit

    // Composition.
    int BinCount = 0;
    OneBased<int, kBinsPerScale> BinList{};

    // Live sequencing state.
    float ZeroOffset = 0;
    Step step = Step::Idle;
    Step SavedStep = Step::Idle;
    BitRow SavedOutputs{};
    int CurBatch = 0;
    int BatchTotal = 0;
    int CurBin = 0;
    int CurBinNo = 0;
    float CurMige = 0, CurNak = 0, CurJOn = 0, CurJOff = 0;
    float CurOver = 0, CurUnder = 0;
    double StepClock = 0;
    int Activity = 0;
    int ModeAlarm = 0;
    int ZeroAlarm = 0;
    int AutoNak = 0;
    float ShownSet = 0;
    float FeedCloseKg = 0;  // weight when the fine feed last shut: what lands after it is the free fall
    int DoneLatch = 0;
    int OutRow = 0;
};

struct BinRecord {
    int BnSe = 0;
    int BnSc = 0;
    float DesignQty = 0;
    float OverRange = 0;
    float UnderRange = 0;
    float PlusTol = 0;
    float MinusTol = 0;
};

struct MaterialSlot {
    int BinNo = 0;
    std::string Name;
};

/// One row of dosing values, one value per bin.
struct DosingStep {
    OneBased<float, kBinCount> Mige{};
    OneBased<float, kBinCount> Nak{};
    OneBased<float, kBinCount> NakAuto{};
    OneBased<float, kBinCount> JOn{};
    OneBased<float, kBinCount> JOff{};
    OneBased<float, kBinCount> StepWeight{};

    bool operator==(const DosingStep&) const = default;
};

struct PanelBits {
    OneBased<BitRow, 8> In{};
    OneBased<BitRow, 8> InPrev{};
    OneBased<BitRow, 5> Key{};
    OneBased<BitRow, 5> KeyPrev{};
    OneBased<BitRow, 5> Lamp{};

    int& lamp(kelmar::Lamp p) { return Lamp[rowOf(p)][bitOf(p)]; }
    int lamp(kelmar::Lamp p) const { return Lamp[rowOf(p)][bitOf(p)]; }
    int input(kelmar::In p) const { return In[rowOf(p)][bitOf(p)]; }
};

using BinValues = OneBased<float, kBinCount>;

struct BatchRecord {
    BinValues DesignPerM3{};
    BinValues CorrPerM3{};
    BinValues SetKg{};
    BinValues SetKgB{};
    BinValues ActKg{};
    BinValues AuxKg{};
    std::string PrD;
    std::string PTm;
    OneBased<std::string, 5> TimeTexts{};
    double SN = 0;
    std::string Tp;
    std::string Na;
    float M3 = 0;
    float CN = 0;
    std::string MOS, LpG, LpS;
    std::string MOS2, LpG2, LpS2;
    std::string CCt;
    std::string SVal, AVal;
    int CwaGo = 0;
    // Order texts carried with the header (site name, spare texts) and the
    // copy of limit 7; they travel from record to record unused by the sequences.
    std::string Site;
    std::string OrderText2;
    float LimitCopy = 0;
};

struct OrderEntry {
    double SN = 0;
    std::string Na;
    float M3 = 0;
    float CarNo = 0;
    std::string Site;
    std::string Started;

    bool empty() const { return SN <= 0; }
};

struct AmmeterChannel {
    std::string Name;
    float Zero = 0;
    int FullAmp = 0;
    double Factor = 0;
    float FullCount = 0;
    int Limit = 0;
    int Source = 0;
    int AlarmBit = 0;
    int Kind = 0;
    float Raw = 0;
    float Amps = 0;
    int DialStep = 0;    // major division of the channel's mimic dial
    int DialMarker = 0;  // value of the dial's second pointer
};

struct SettingsBlock {
    OneBased<std::string, kSettingTexts> Texts{};
    OneBased<float, kTimerCount> Timers{};
    OneBased<int, kSmallIntCount> SmallInts{};
    OneBased<float, kLimitCount> Limits{};
    OneBased<int, kOptionCount> Options{};
    OneBased<int, kExtraIntCount> ExtraInts{};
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
    OutKind kind = OutKind::PrintPiece;
    std::string text;
};

/// A row of the in-memory design table, cells as text in the order
/// SN, Sp1, Na, MTm, Wr, Capa, SoJa.
struct DesignRow {
    std::string SN, Sp1, Na, MTm, Wr, Capa, SoJa;
};

/// Discharge, loading and mixing sequence state, all 0 at start and after the
/// sequencer reset.
struct MixerState {
    int LoadCycle = 0;
    int AfterCycle = 0;
    int MixerPhase = 0;
    int BellTimerOn = 0;
    double LoadClock = 0, AfterClock = 0, MixClock = 0, BellClock = 0, IbClock = 0, HoldClock = 0;
    double MixSecond = 0;
    int LoadBatchNo = 0;
    int MixBatchNo = 0;
    int LastOrderBatch = 0;
    int OrderDone = 0;
    double MixTime = 0;
    double MixStart = 0;
    int LoadSeen = 0;       // the mixer current was above its idle level since the door opened
    double IdleSince = -1;  // clock stamp since which the current stays at idle; -1 while it does not
};

/// Moisture and grading of the aggregates, entered on the mimic and used by
/// planning. Only G1, G2 and S1, S2 take part in the corrections.
struct AggregateCorrection {
    OneBased<float, 5> GravelMoisture{};
    OneBased<float, 5> SandMoisture{};
    OneBased<float, 5> GravelMoistureUsed{};
    OneBased<float, 5> SandMoistureUsed{};
    OneBased<OneBased<float, 5>, 5> GravelGrading{};  // (g, s): % of gravel bin g counting as sand of bin s
    OneBased<OneBased<float, 5>, 5> SandGrading{};    // (s, g): % of sand bin s counting as gravel of bin g
    int GradingGravelCount = 2;                        // fixed at 2 by the plant
    int GradingSandCount = 2;
    // Second copies of the grading tables (setting texts 29 and 30).
    OneBased<OneBased<float, 5>, 5> GravelGradingCopy{};
    OneBased<OneBased<float, 5>, 5> SandGradingCopy{};
};

/// One stored slump reference row as text cells: SN, HCo, SeQ, P11, P12, P21, P22.
struct SlumpRef {
    std::string SN, HCo, SeQ, P11, P12, P21, P22;
};

/// The program's single uniform generator in [0, 1). The plant never seeds it,
/// so every run draws the same sequence, as the original panel did.
class UniformRandom {
public:
    double next() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
    void discard(int count) {
        for (int i = 0; i < count; ++i) (void)next();
    }

private:
    std::mt19937_64 engine_{20261212u};
};

struct Plant {
    Plant();

    // Scales, bins and material slots.
    OneBased<ScaleRecord, kScaleRows> scales{};
    int ScaleCount = kScaleCountDefault;
    OneBased<BinRecord, kBinCount> bins{};
    OneBased<std::string, kBinCount> binNames{};
    std::vector<MaterialSlot> materialSlots;  // slot k is materialSlots[k - 1]; see material()
    int GsScaleCount = 0;
    int MaterialCount = 0;
    std::string BinOrder;
    OneBased<DosingStep, kDosingRows> dosingSteps{};

    // Digital I/O.
    OneBased<BitRow, kOutputRows> outputImage{};
    PanelBits panel{};

    // Acquisition (one scan's values; entry 17 of RawCount is the slump meter).
    OneBased<int, 17> RawCount{};
    OneBased<double, kScaleRows> Weights{};
    double Slump = 0;
    OneBased<double, kAmmeterCount> AmmeterRaw{};

    // Batch records and orders.
    OneBased<BatchRecord, kPlannedRows> planned{};
    OneBased<BatchRecord, kPlannedRows> discharged{};
    OneBased<BatchRecord, kFinishedRows> finished{};
    OneBased<OrderEntry, kOrderRows> orders{};
    OneBased<OrderEntry, kReceivedRows> receivedOrders{};
    std::vector<DesignRow> designTable;  // rows 1..n are designTable[0..n-1]; the header is not kept
    AggregateCorrection aggregates{};
    UniformRandom random{};

    OneBased<AmmeterChannel, kAmmeterCount> ammeters{};
    SettingsBlock settings{};

    // Flags and queues.
    std::string AlarmQueue;
    std::vector<OutItem> OutQueue;
    int GsPhase = 0;
    bool OperatorGo = false;
    bool NextOrderPending = false;
    bool LastBatch = false;
    bool AwaitTruck = false;
    bool ShippingLinkOn = false;
    bool FirstCwaStart = false;
    bool ShowGross = false;
    MixerState mixer{};
    OneBased<OneBased<float, 100>, 3> SlumpCurves{};

    // Day counters of the production store and the printer's line count.
    double DaySerial = 0;
    int BatchNo = 0;
    double DayVolume = 0;
    double StoredSerial = 0;
    int PrintLineCount = 0;

    // Scalars.
    std::string DataPath;
    std::string WorkDate;
    int IoEnabled = 0;
    int ScreenNo = 0;
    int FocusSlot = 0;  // the control of the screen in front that has the focus (0: none that the keypad serves)
    double MixerRunSeconds = 0;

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
    bool HeadingJustPrinted = false;
    std::string TitleLine;
    std::string ZeroLine;

    // Hand-entered deliveries: the batch being stored and printed, and the delivery's
    // running totals for its truck total line.
    BatchRecord printRecord{};
    BatchRecord deliveryTotals{};
};

}  // namespace kelmar
