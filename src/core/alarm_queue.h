#pragma once
// The queue of pending alarms: one text of 7-character entries, oldest first
// ("SSBBCCF": source, bin, code, buzzer). A sequence that raises an entry waits
// at a fixed place until the operator has answered it; only the first entry is
// shown. The text form is kept because the buzzer reset edits the first entry
// in place and the pending test works on the entry key.
#include <optional>
#include <string>
#include <string_view>

namespace kelmar {

inline constexpr int kAlarmEntryLength = 7;
inline constexpr int kAlarmKeyLength = 6;

// Sources: scale numbers 1..16, plant alarms 17..25.
inline constexpr int kAlarmBeltStopped = 17;
inline constexpr int kAlarmMixerStopped = 18;
inline constexpr int kAlarmShippingBell = 19;
inline constexpr int kAlarmUnknownDesign = 21;
// Planning refused the head order.
inline constexpr int kAlarmCapacityNotPositive = 22;  // the design's mixer capacity is 0 or less
inline constexpr int kAlarmTooManyBatches = 23;       // the order needs more batches than can be planned
inline constexpr int kAlarmNoVolume = 24;             // the order's volume is 0.00 m³ or less
// The card cannot reach the plant (remote I/O whose link is down).
inline constexpr int kAlarmIoLink = 25;
// Faults of the program's own parts that the operator must see and answer with
// "ALARM GO" like the plant's: they never stop weighing by themselves.
inline constexpr int kAlarmRecordsNotStored = 26;   // a finished batch could not be stored yet
inline constexpr int kAlarmDatabaseRepaired = 27;   // a damaged database was set aside and rebuilt
inline constexpr int kAlarmPortOpenFailed = 28;     // bin: the port number, code: the role (links/ports.h)
inline constexpr int kAlarmPrinterFailed = 29;      // the printer port refused the print text
inline constexpr int kAlarmAccessCodeDamaged = 30;  // the stored access code was unreadable; the default applies
inline constexpr int kAlarmWorkerFailed = 31;       // code: the background worker that threw and went on (platform/worker_guard.h)
// 32 is the fleet mirror's (control/plant_faults.h).
inline constexpr int kAlarmMoistureProbe = 33;     // bin: the aggregate bin 1..10; code: kMoistureProbeFault or kMoistureNotApplied
inline constexpr int kMoistureProbeFault = 0;      // the probe reads outside its live range
inline constexpr int kMoistureNotApplied = 1;      // the measured moisture cannot be applied; the typed one was

// Bins of scale alarms that concern no bin, and of the C.W.A discharge manual-mode alarm.
inline constexpr int kAlarmNoBin = 0;
inline constexpr int kAlarmCwaDischargeBin = 31;

// Codes of scale alarms.
inline constexpr int kAlarmManualMode = 0;
inline constexpr int kAlarmOverWeigh = 1;
inline constexpr int kAlarmUnderWeigh = 2;
inline constexpr int kAlarmForcedWeighing = 3;
inline constexpr int kAlarmForcedDischarge = 4;
inline constexpr int kAlarmZeroRange = 5;
inline constexpr int kAlarmZeroCheck = 7;
inline constexpr int kAlarmDischargeStalled = 8;  // the scale has not come back to zero long after its discharge began

struct AlarmEntry {
    int source = 0;
    int bin = 0;
    int code = 0;
    bool buzzer = false;

    /// The six characters that identify the entry while it is pending ("050005").
    std::string key() const;
    /// The seven characters stored in the queue ("0500051").
    std::string text() const;
    /// Reads one stored entry; empty when the text is not 7 characters.
    static std::optional<AlarmEntry> parse(std::string_view text);

    /// Plant alarms (belt, mixer, shipping bell, unknown design) carry no scale;
    /// the display and the answers read them by source.
    bool isPlantAlarm() const { return source >= kAlarmBeltStopped; }
    /// The alarms that keep an order from being planned (unknown design and the
    /// planning refusals) go in front of the queue: the operator must see them first.
    bool goesFirst() const { return source >= kAlarmUnknownDesign && source <= kAlarmNoVolume; }
    bool operator==(const AlarmEntry&) const = default;
};

/// Number of entries waiting. Used by the display refresh and the answers.
int alarmCount(const std::string& queue);

/// The entry at position `index` (1 = the one shown); empty past the end.
/// Used by the display refresh and the three answers.
std::optional<AlarmEntry> alarmAt(const std::string& queue, int index);

/// Position (1-based, in entries) of the entry with this source, bin and code,
/// or 0 when none waits. `bin` empty matches any bin. Used by every raiser and by
/// the removals that act "wherever the entry stands".
int findAlarm(const std::string& queue, int source, std::optional<int> bin, int code);

/// True while an entry with this source, bin and code waits. Used by the raisers
/// before they queue, and by the sequences that wait on their entry.
bool alarmPending(const std::string& queue, int source, int bin, int code);

/// Queues `entry` unless an entry with the same key is pending: at the end, or in
/// front of all others for the alarms that keep an order from being planned.
/// Returns true when the entry was queued. Called by every raiser of an alarm.
bool raiseAlarm(std::string& queue, const AlarmEntry& entry);

/// Removes the entry at position `index` (1-based); nothing past the end. Called
/// by the answers and by the sequences that take their own entry back.
void removeAlarmAt(std::string& queue, int index);

/// Removes the entry with this source, bin and code wherever it stands; returns
/// the position it had (1 = it was the one shown), 0 when none waited.
int removeAlarm(std::string& queue, int source, int bin, int code);

}  // namespace kelmar
