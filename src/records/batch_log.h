#pragma once
// The daily text log: one line per automatic batch, appended to
// "Data/Data" + yyyy + "/" + mmdd + ".Txt" in the data folder (yyyy and mmdd from the
// working date). It is the plant's second record of production beside the month
// database, so an append that fails is never dropped silently: it is recorded in the
// diagnostic log and returned to the caller.
#include <filesystem>
#include <string>

#include "core/plant.h"
#include "core/result.h"
#include "platform/clock.h"

namespace kelmar {

/// The log file of a working date "yyyymmdd". Used by the batch log writer and by
/// whoever reads a day's log back; fails for a text that is not eight digits.
Result<std::filesystem::path> batchLogPath(const Plant& plant, const std::string& workDate);

/// The log line of the finished batch finished[1] with the day counters DaySerial and
/// BatchNo, without the time stamp and the line end. Used by writeBatchLog.
std::string batchLogLine(const Plant& plant);

/// Appends "hhmmss" (the clock's time), a blank, batchLogLine and a line end to the log
/// file of WorkDate, creating its folder when missing; the line goes out in one write
/// and is flushed to the disk. Called by the end of batch right after the batch row
/// was stored.
Status writeBatchLog(const Plant& plant, const Clock& clock);

}  // namespace kelmar
