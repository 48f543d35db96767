/*
 * Converts, loads and stores the ammeter channels in plant.ammeters[1..kAmmeterCount], each kept
 * as one fixed-place text in column Na keyed by Co. packAmmeter and unpackAmmeter are the two
 * directions of that text. loadAmmeters resets every channel to its defaults, then reads each row
 * or adds it; saveAmmeters updates or adds each row; both run in one transaction that returns at
 * the first failure. copyChannelOneToSlumpMeter copies channel 1 into the slump meter settings, so
 * it only sees stored values after loadAmmeters.
 */
#include "calibration/ammeter_store.h"

#include "platform/mzslpm_schema.h"
#include "platform/packed_writer.h"
#include "core/format.h"
#include "platform/database.h"

namespace kelmar {
namespace {

constexpr float kFullCountDefault = 2000;

// Fields are read by start and width, the start counted from 1 as the layout in unpackAmmeter
// shows: zero at 1 for 5 characters, full current from 6 for 4.
double number(std::string_view text, int first, int count) { return val(characters(text, first, count)); }
// Goes through roundWith with the pattern "0" before the cast instead of truncating the parsed
// number.
int whole(std::string_view text, int first, int count) {
    return static_cast<int>(roundWith(number(text, first, count), "0"));
}

DbValue key(int n) { return static_cast<long long>(n); }

}  // namespace

void setAmmeterDefaults(AmmeterChannel& channel, int n) {
    channel.Name = " ";
    channel.Zero = 360;
    channel.FullAmp = 200;
    channel.DialStep = 40;
    channel.Limit = 150;
    channel.DialMarker = 40;
    channel.FullCount = kFullCountDefault;
    // Factor is FullAmp / FullCount: 200 A over 2000 counts gives 0.1 A per count, the same value
    // unpackAmmeter recomputes from these fields.
    channel.Factor = 200.0 / 2000.0;
    channel.Kind = 0;
    channel.Source = n;
    channel.AlarmBit = 0;
}

std::string packAmmeter(const AmmeterChannel& c, int n) {
    const std::string what = std::string(kSettingsDbName) + " Am channel " + std::to_string(n) + " ";
    // The fields take 5+4+4+4+2+2+2+5+4 = 32 characters and the eight reserve zeros fill 33..40,
    // so the name starts at 41 where unpackAmmeter reads it; changing any width moves every later
    // start.
    return packField(c.Zero, "00000", 5, what + "zero") + packField(c.FullAmp, "0000", 4, what + "full current") +
           packField(c.DialStep, "0000", 4, what + "dial step") + packField(c.Limit, "0000", 4, what + "limit") +
           packField(c.Kind, "00", 2, what + "kind") + packField(c.Source, "00", 2, what + "source") +
           packField(c.AlarmBit, "00", 2, what + "alarm bit") +
           packField(c.FullCount, "00000", 5, what + "full count") +
           packField(c.DialMarker, "0000", 4, what + "dial marker") + "00000000" + c.Name;
}

void unpackAmmeter(std::string_view text, AmmeterChannel& c) {
    c.Zero = static_cast<float>(number(text, 1, 5));
    c.FullAmp = whole(text, 6, 4);
    c.DialStep = whole(text, 10, 4);
    c.Limit = whole(text, 14, 4);
    c.Kind = whole(text, 18, 2);
    c.Source = whole(text, 20, 2);
    c.AlarmBit = whole(text, 22, 2);
    c.FullCount = static_cast<float>(number(text, 24, 5));
    // A count of 0 would make every current a division by zero.
    if (c.FullCount == 0) c.FullCount = kFullCountDefault;
    c.DialMarker = whole(text, 29, 4);
    c.Name = charactersFrom(text, 41);
    // Computed after the FullCount fallback, so a stored 0 yields FullAmp / 2000 instead of a
    // division by zero.
    c.Factor = c.FullAmp / static_cast<double>(c.FullCount);
}

Status loadAmmeters(Plant& plant) {
    // Defaults come first: a channel with no row keeps them and the row added for it carries
    // exactly these values; channels after a failed read also stay at their defaults.
    for (int n = 1; n <= kAmmeterCount; ++n) setAmmeterDefaults(plant.ammeters[n], n);
    auto db = Database::open(settingsDbPath(plant), settingsDbSchema());
    if (!db) return db.error();
    return db->transaction([&plant](Database& d) -> Status {
        for (int n = 1; n <= kAmmeterCount; ++n) {
            auto found = d.seek(kAmmeterTable, {key(n)});
            if (!found) return found.error();
            if (found->has_value()) {
                unpackAmmeter((*found)->text("Na"), plant.ammeters[n]);
            } else if (auto added =
                           d.add(kAmmeterTable, DbRow{{"Co", key(n)}, {"Na", packAmmeter(plant.ammeters[n], n)}});
                       !added) {
                return added;
            }
        }
        return {};
    });
}

Status saveAmmeters(const Plant& plant) {
    auto db = Database::open(settingsDbPath(plant), settingsDbSchema());
    if (!db) return db.error();
    return db->transaction([&plant](Database& d) -> Status {
        for (int n = 1; n <= kAmmeterCount; ++n) {
            const std::string text = packAmmeter(plant.ammeters[n], n);
            auto found = d.seek(kAmmeterTable, {key(n)});
            if (!found) return found.error();
            // Updating only Na leaves the row's other columns as they were; a channel with no row
            // yet gets both Co and Na.
            Status written = found->has_value() ? d.update(kAmmeterTable, {key(n)}, DbRow{{"Na", text}})
                                                : d.add(kAmmeterTable, DbRow{{"Co", key(n)}, {"Na", text}});
            if (!written) return written;
        }
        return {};
    });
}

void copyChannelOneToSlumpMeter(Plant& plant) {
    const AmmeterChannel& one = plant.ammeters[1];
    plant.settings.SlumpSettings[1] = one.Zero;
    plant.settings.SlumpSettings[2] = static_cast<float>(one.FullAmp);
    plant.settings.SlumpFactor = one.Factor;
}

}  // namespace kelmar
