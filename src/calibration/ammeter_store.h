#pragma once
// The 16 current channels (mixer and other motors) in table Am of "MzSLpM.Mdb": one record
// per channel whose text packs the channel's settings in fixed places, the name last.
#include <string>

#include "core/plant.h"
#include "core/result.h"

namespace kelmar {

/// Defaults of channel n: name " ", zero 360, 200 A at 2000 counts (0.1 A per count),
/// dial step and marker 40, limit 150, kind 0, source n, no alarm output.
void setAmmeterDefaults(AmmeterChannel& channel, int n);

/// The channel as the text stored in column Na: zero "00000", full current, dial step and
/// limit "0000", kind, source and alarm bit "00", full count "00000", dial marker "0000",
/// eight reserve "0"s, then the name as it is.
std::string packAmmeter(const AmmeterChannel& channel, int n);
/// Reads a stored text into the channel (a full count of 0 reads as 2000) and recomputes
/// Factor = FullAmp / FullCount.
void unpackAmmeter(std::string_view text, AmmeterChannel& channel);

/// Called once at start-up, after the settings: defaults, then table Am; a missing channel
/// row is added with the default text.
Status loadAmmeters(Plant& plant);
/// Called when the ammeter settings screen closes: writes all 16 channels to table Am.
Status saveAmmeters(const Plant& plant);

/// Called at start-up after loadAmmeters and whenever channel 1 changes: the slump meter's
/// zero count, full-scale current and factor follow channel 1.
void copyChannelOneToSlumpMeter(Plant& plant);

}  // namespace kelmar
