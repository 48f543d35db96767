#pragma once
// The production store: one row of table S per stored batch, one database file per
// month ("Year2026/MzSvD12.Mdb" under the data folder), each month's file made by
// copying the empty template "MzSvD.Mdb". Automatic batches and hand-entered
// deliveries are written here; the day totals are read back from here.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/plant.h"
#include "core/result.h"
#include "platform/database.h"

namespace kelmar {

/// File name of the empty production template in the data folder.
inline constexpr const char* kProductionTemplate = "MzSvD.Mdb";

/// Table S with its "Primary" index on (WkD, TN), as the template and every month
/// database hold it. Used by the writers, the day totals and the production reports.
const DbSchema& productionSchema();

/// The template "MzSvD.Mdb" in the plant's data folder.
std::filesystem::path productionTemplatePath(const Plant& plant);
std::filesystem::path productionTemplatePath(const std::filesystem::path& dataFolder);

/// The month database of a date "yyyymmdd": data folder, "Year" + yyyy, "MzSvD" + mm + ".Mdb".
/// Used by the writers, the day totals and the reports; fails for a text that is not
/// eight digits, so that a bad date can never point outside the data folder.
Result<std::filesystem::path> monthDatabasePath(const Plant& plant, std::string_view date);
/// The same under a data folder; used by the batch writer, which holds no plant.
Result<std::filesystem::path> monthDatabasePath(const std::filesystem::path& dataFolder, std::string_view date);

/// The folder of the text logs of a date's year: data folder, "Data", "Data" + yyyy.
/// Used by the batch log writer.
Result<std::filesystem::path> logFolderPath(const Plant& plant, std::string_view date);
Result<std::filesystem::path> logFolderPath(const std::filesystem::path& dataFolder, std::string_view date);

/// Called at start-up once WorkDate is set, and after the operator changes the working
/// date. Creates, each only when missing and in this order, the "Data" folder, the
/// date's log folder and year folder, then makes the month database from the template.
/// Every step runs even when an earlier one failed; the first failure is returned.
Status prepareWorkDateStore(const Plant& plant, std::string_view date);

/// Called by the reports before they open a month, and by the writers and the day
/// totals before every operation: makes the date's year folder and month database
/// when they are missing. A missing template is first created empty, so that a lost
/// template never costs a month of production.
Status ensureMonthDatabase(const Plant& plant, std::string_view date);
Status ensureMonthDatabase(const std::filesystem::path& dataFolder, std::string_view date);

/// Used by the writers: the month database of a date, made from the template first when
/// it is missing.
Result<Database> openMonthDatabase(const std::filesystem::path& dataFolder, std::string_view date);

/// The row SaveBatchRecord stores for Finished[1] under the day counters, without its
/// key. Set values of 0 or less are cleared together with their weighed values in the
/// record first. Used by the end of batch to put the batch's durable entry together.
DbRow batchRow(Plant& plant);

/// Stores row under (date, serial): a missing row is added with the columns set on
/// creation, an existing one has its columns replaced. Storing the same row again
/// changes nothing, so an entry may be stored a second time after a crash. Used by the
/// writers and by the batch writer's thread.
Status storeBatchRow(Database& db, const std::string& date, double serial, const DbRow& row);

/// Writes the mixing seconds ("HCo", whole seconds as text) into the row (date, serial);
/// a row that is not there is left alone. Used by the batch writer when the door opened.
Status storeMixingSeconds(Database& db, const std::string& date, double serial, const std::string& seconds);

/// Called once per finished batch by the end of batch, after the day counters were
/// advanced: stores Finished[1] under (WorkDate, DaySerial). Set values of 0 or less
/// are cleared together with their weighed values in the record first; a second write
/// with the same key replaces the row's contents.
Status saveBatchRecord(Plant& plant);

/// Called by the hand entry of deliveries once per batch, after DaySerial was advanced:
/// stores record (the print record of the delivery) under (WorkDate, DaySerial) with
/// Sp1 = 1, the set values from SetKgB, the weighed values from AuxKg, the interval in
/// whole seconds in HCo and the moisture and grading texts from the record's copies
/// (MOS2, LpG2, LpS2).
Status saveManualRecord(Plant& plant, BatchRecord& record, double intervalS);

/// Called at start-up and after the working date changes: recomputes DayVolume,
/// DaySerial and BatchNo of WorkDate from its month database; a day without
/// production also starts the printout on a fresh page.
Status wkNugeRead(Plant& plant);

/// The packed text of 35 five-character fields, one per bin, of a value column:
/// "00000" for a bin not in use, otherwise the value in the pattern of its scale's
/// decimals ("00000", "000.0", "00.00"). A value too wide for its field is written with
/// fewer decimals (or as the largest value the field holds) and the event is logged.
/// Used by the writers for SVal and AVal.
std::string packBinValues(const Plant& plant, const BinValues& values);

}  // namespace kelmar
