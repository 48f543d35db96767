#pragma once
// The figures the dashboard shows, read from the central database's tables and views
// (plants, batches, batch_materials, daily_production, hourly_production,
// material_consumption, dosing_accuracy, mirror_status). Every value is bound as a
// parameter; the dates are checked by the caller (`parseDay`).
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "fleet-server/pg.h"

namespace kelmar::fleet_server {

/// A date "yyyy-mm-dd" between 2001-01-01 and 2099-12-31 that exists on the calendar
/// (the plant's own date dialog allows the same years); nullopt otherwise.
std::optional<std::string> parseDay(const std::string& text);

/// The pattern ("0", "0.0" or "0.00") that shows every one of `values` (numeric texts as
/// the database gives them) with the decimals the plant stored it with.
std::string patternFor(const std::vector<std::string>& values);

/// The Korean name of a material class ("aggregate" -> "골재", ...).
std::string className(const std::string& materialClass);

struct DosingAlarm {
    std::string materialClass;
    double worstPct = 0;
    double tolerancePct = 0;
};

struct PlantToday {
    std::string code, name;
    std::string m3;   // numeric text
    long batches = 0;
    std::string lastBatch;            // "yyyy-mm-dd hh:mm:ss" of the newest batch, "" if none
    std::optional<double> contactAgeS;  // since the mirror's last round; none if never
    long outboxPending = 0;
    std::vector<DosingAlarm> alarms;  // classes with a weighing outside C94 on the day
};

struct HourlySeries {
    std::string plant;
    double m3[24] = {};
};

struct Overview {
    std::string day;
    std::vector<PlantToday> plants;
    std::vector<HourlySeries> hourly;
};

/// Every plant's day, without the dosing alarms (`readDosingAlarms`, per plant, so that
/// the server can keep those of plants that stored nothing new).
Result<Overview> readOverview(PgConnection& conn, const std::string& day);

/// One plant's material classes with a weighing outside C94 on the day: read by the
/// primary key's (plant, work_date) range, never a scan of the month.
Result<std::vector<DosingAlarm>> readDosingAlarms(PgConnection& conn, const std::string& plant, const std::string& day);

struct MaterialCell {
    int bin = 0;
    std::string binName, materialClass;
    std::string setKg, weighedKg, errorPct;  // numeric texts; errorPct "" when nothing was set
    bool outside = false;                    // outside the C94 tolerance of its class
};

struct BatchLine {
    int serial = 0;
    std::string time;  // "hh:mm:ss"
    int designCode = 0;
    std::string designName, m3;
    int truck = 0, batchNo = 0;
    std::optional<int> batchOf;
    bool handEntered = false;
    std::vector<MaterialCell> materials;
};

struct BinColumn {
    int bin = 0;
    std::string name, materialClass;
};

struct DayConsumption {
    std::string day;  // "dd"
    std::string m3;
    std::vector<std::string> weighedKg;  // per column of `bins`, "" when none
};

struct ClassAccuracy {
    std::string materialClass;
    long weighings = 0;
    double meanAbsPct = 0, worstPct = 0, insideShare = 0, tolerancePct = 0;
    std::vector<std::optional<double>> dailyInsideShare;  // per day of `days`
};

struct PlantPage {
    std::string code, name, day;
    std::vector<BinColumn> bins;  // the bins weighed on the day, in bin order
    std::vector<BatchLine> batches;
    double hourlyM3[24] = {};
    std::vector<BinColumn> monthBins;
    std::vector<DayConsumption> month;
    std::vector<std::string> accuracyDays;  // the 30 days up to `day`, "mm-dd"
    std::vector<ClassAccuracy> accuracy;
};

/// nullopt when there is no such plant.
Result<std::optional<PlantPage>> readPlantPage(PgConnection& conn, const std::string& code, const std::string& day);

/// What changes when a plant stores a batch: one text per read, cheap (today's rows by
/// the date index, the plants' mirror rounds).
Result<std::string> readChangeStamp(PgConnection& conn);

}  // namespace kelmar::fleet_server
