#pragma once
// The daily text log: one line per automatic batch, appended to
// "Data/Data" + yyyy + "/" + mmdd + ".Txt" in the data folder (yyyy and mmdd from the
// working date). It is the plant's second record of production beside the month
// database, so an append that fails is never dropped silently: it is recorded in the
// diagnostic log and returned to the caller.
//
// The file is written in code page 949 with CR LF line ends, as the plant's other files
// and tools have them, and its fixed columns are counted in that code page's bytes (a
// Korean design name takes two bytes a character). Logs written earlier in UTF-8 are
// still read.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/format.h"
#include "core/plant.h"
#include "core/result.h"

namespace kelmar {

/// The log file of a working date "yyyymmdd". Used by the batch log writer and by
/// whoever reads a day's log back; fails for a text that is not eight digits.
Result<std::filesystem::path> batchLogPath(const Plant& plant, const std::string& workDate);
Result<std::filesystem::path> batchLogPath(const std::filesystem::path& dataFolder, const std::string& workDate);

/// The log line of the finished batch finished[1] with the day counters DaySerial and
/// BatchNo, without the time stamp and the line end, in UTF-8; the design name is cut
/// and padded to 11 bytes of code page 949. Used by writeBatchLog.
std::string batchLogLine(const Plant& plant);

/// "hhmmss" (the time `now`), a blank and batchLogLine, in code page 949: the bytes the
/// log file receives before the line end. Used by the end of batch for the batch's
/// durable entry and by writeBatchLog.
std::string batchLogBytes(const Plant& plant, const DateTime& now);

/// Appends line (code page 949 bytes, without line end) and CR LF to the log file of
/// workDate, creating its folder when missing; the line goes out in one write and is
/// flushed to the disk. Used by the batch writer.
Status appendLogLine(const std::filesystem::path& dataFolder, const std::string& workDate, std::string_view line);

/// Appends batchLogBytes to the log file of WorkDate (appendLogLine). Called where a
/// batch is logged at once, without the batch writer.
Status writeBatchLog(const Plant& plant, const DateTime& now);

/// Every line of a day's log as code page 949 bytes without the line end, whether the
/// file was written in code page 949 or, by earlier versions, in UTF-8 (each line is
/// taken as UTF-8 when it is valid UTF-8 and converted). A missing file has no lines.
Result<std::vector<std::string>> readLogLines(const std::filesystem::path& path);
/// The lines of a day log's bytes as readLogLines gives them. Used by readLogLines.
std::vector<std::string> splitLogLines(std::string_view text);

/// The numbers of one log line (as readLogLines gives it), read from their byte columns.
struct LoggedBatch {
    double serial = 0;
    int batchNo = 0;
    double volumeM3 = 0;
    double truck = 0;
    double design = 0;
};

/// The batch a log line stands for; nothing for a line that is not a batch line.
std::optional<LoggedBatch> parseLogLine(std::string_view line);

}  // namespace kelmar
