#pragma once
// The operator's side of the alarm queue: the message line, lamps and labels
// that show the first pending entry, the three answers of the bottom bar and
// keypad ("ALARM GO", "A' GO RESET", "BZ. RESET"), and the lamp reset that
// follows every removal. Only the first entry is ever shown or answered; the
// sequence that raised an entry waits at its own place until the entry is gone.
#include <string>

#include "core/alarm_queue.h"
#include "core/plant.h"
#include "core/views.h"
#include "io/acquisition.h"
#include "io/io_image.h"
#include "core/scan_time.h"

namespace kelmar {

/// Captions of the three answer labels on the main screen's bottom bar.

/// Name of bin `bin` as the alarm texts spell it: "G" 1..5, "S" 1..5, "C" 1..5,
/// "W" 1..5, "AD" from bin 21 on. Used by the message table.
std::string alarmBinName(int bin);

/// The operator text of an entry (Korean, exactly as the plant shows it); empty
/// for an entry nobody raises. Used by the display refresh and by tests.
std::string alarmMessage(const AlarmEntry& entry);

class Alarms {
public:
    /// Built once by the application; every reference outlives the alarms.
    Alarms(Plant& plant, const ScanTime& time, IoImage& io, Acquisition& acquisition, MimicView& mimic,
           MainScreenView& mainScreen);

    /// Second step of every scan, also while the card is off: shows the first
    /// entry's text, opens its answer labels and sets the alarm and buzzer lamps,
    /// or clears them when the queue is empty.
    void refreshDisplay();

    /// "ALARM GO" (label click or key 1.1): goes on past the first entry. Does
    /// nothing unless an entry is shown and the label is open.
    void alarmGo();

    /// "A' GO RESET" (label click or keys 1.3 + 1.1): ends the interrupted action
    /// of a forced completion or takes an out-of-range zero. Only entries of codes
    /// 03, 04 and 05 are answered.
    void aGoReset();

    /// "BZ. RESET" (label click or key 1.3): silences the buzzer of the first entry;
    /// the entry itself stays.
    void bzReset();

    /// Removes a scale's over- or under-weigh entry whose weight came back within
    /// tolerance (option 84), wherever it stands; the lamps are reset only when it
    /// was the one shown. Called by the weighing sequencer in its alarm waits, and
    /// for the alarm of a stalled discharge once the scale has left its discharge.
    /// Returns whether an entry was removed.
    bool takeBackWeighAlarm(int scale, int bin, int code);

    /// Removes the shipping-bell alarm wherever it stands and resets the lamps.
    /// Called when the truck driver presses the shipping bell.
    bool removeBellAlarm();

    /// Lamp reset after a removal: alarm and buzzer lamps off, "ALARM GO" and
    /// "BZ. RESET" grey and, after an answer of the operator, "A' GO RESET" grey too.
    void lampReset(bool answeredByOperator);

private:
    bool answerOpen(Command label) const;
    void resumeForcedWeighing(int scale);
    void settleForcedWeighing(int scale);
    void completeForcedDischarge(int scale);
    void resumeForcedDischarge(int scale);
    bool stalledDischarge(int scale) const;
    void endStalledDischarge(int scale);
    void setLabel(Command label, bool open);

    Plant& plant_;
    const ScanTime& time_;
    IoImage& io_;
    Acquisition& acquisition_;
    MimicView& mimic_;
    MainScreenView& mainScreen_;
};

}  // namespace kelmar
