/*
 * Reads the dashboard's figures from the central PostgreSQL database into the structs of
 * fleet_data.h: readOverview gives every plant's totals and hourly m³ for one day,
 * readDosingAlarms one plant's classes outside tolerance, readPlantPage the full page of one
 * plant, and readChangeStamp a short text that changes when stored batches or plant rows change.
 * Each reader runs its queries in turn on the given connection and returns the first query error
 * unchanged. The day is bound as text and cast to date in SQL, so callers run it through parseDay
 * first. Quantities stay database text so the page shows them as stored; counts and indexes become
 * integers.
 */
#include "fleet-server/fleet_data.h"

#include <algorithm>
#include <map>

#include "core/format.h"

namespace kelmar::fleet_server {

std::optional<std::string> parseDay(const std::string& text) {
    // The shape "dddd-dd-dd" is checked character by character first, so val only ever sees
    // digits.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    const int y = static_cast<int>(val(text.substr(0, 4)));
    const int m = static_cast<int>(val(text.substr(5, 2)));
    const int d = static_cast<int>(val(text.substr(8, 2)));
    if (y < 2001 || y > 2099 || m < 1 || m > 12 || d < 1) return std::nullopt;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int last = m == 2 && y % 4 == 0 ? 29 : days[m - 1];  // 2001..2099: every 4th year leaps
    // "2024-02-30" passes shape, year and month but fails here, since February of a year divisible
    // by 4 ends at 29.
    if (d > last) return std::nullopt;
    return text;
}

std::string patternFor(const std::vector<std::string>& values) {
    int decimals = 0;
    for (const std::string& v : values) {
        const auto point = v.find('.');
        if (point == std::string::npos) continue;
        std::string frac = v.substr(point + 1);
        while (!frac.empty() && frac.back() == '0') frac.pop_back();
        decimals = std::max(decimals, static_cast<int>(std::min<std::size_t>(frac.size(), 2)));
    }
    return decimals == 0 ? "0" : decimals == 1 ? "0.0" : "0.00";
}

std::string className(const std::string& c) {
    if (c == "aggregate") return "골재";
    if (c == "cement") return "시멘트";
    if (c == "water") return "물";
    if (c == "admixture") return "혼화제";
    // A class without a Korean name passes through as its own text.
    return c;
}

namespace {

// The classes in the order the plant weighs and lists them.
int classOrder(const std::string& c) {
    if (c == "aggregate") return 0;
    if (c == "cement") return 1;
    if (c == "water") return 2;
    // Admixture and any other class share the last place; std::sort does not keep their relative
    // order.
    return 3;
}

}  // namespace

Result<Overview> readOverview(PgConnection& conn, const std::string& day) {
    Overview o;
    o.day = day;
    // The inner join keeps only plants with a mirror_status row, and the lateral subquery picks
    // each plant's newest batch of any day, not just the day asked.
    auto rows = conn.query(
        "SELECT p.code, p.name, coalesce(d.m3, 0), coalesce(d.batches, 0),"
        "  to_char(l.stored_at, 'YYYY-MM-DD HH24:MI:SS'), ms.contact_age_s, ms.outbox_pending"
        " FROM plants p"
        " JOIN mirror_status ms ON ms.plant = p.code"
        " LEFT JOIN (SELECT plant, m3, batches FROM daily_production WHERE work_date = $1::date) d"
        "   ON d.plant = p.code"
        " LEFT JOIN LATERAL (SELECT stored_at FROM batches b WHERE b.plant = p.code"
        "   ORDER BY stored_at DESC LIMIT 1) l ON true"
        " ORDER BY p.code",
        {day});
    if (!rows) return rows.error();
    // index maps a plant code to its position in o.plants, the same position its series gets in
    // o.hourly.
    std::map<std::string, std::size_t> index;
    for (std::size_t r = 0; r < rows->size(); ++r) {
        PlantToday p;
        p.code = rows->text(r, 0);
        p.name = rows->text(r, 1);
        p.m3 = rows->text(r, 2);
        p.batches = static_cast<long>(rows->number(r, 3));
        p.lastBatch = rows->text(r, 4);
        // A NULL contact age leaves the optional empty.
        if (!rows->isNull(r, 5)) p.contactAgeS = rows->number(r, 5);
        p.outboxPending = static_cast<long>(rows->number(r, 6));
        index[p.code] = o.plants.size();
        o.plants.push_back(std::move(p));
    }
    auto hourly = conn.query(
        "SELECT plant, extract(hour FROM hour)::int, m3 FROM hourly_production WHERE work_date = $1::date",
        {day});
    if (!hourly) return hourly.error();
    // One zeroed series per plant, in o.plants' order, before any hourly row is read.
    for (const auto& p : o.plants) o.hourly.push_back(HourlySeries{p.code, {}});
    for (std::size_t r = 0; r < hourly->size(); ++r) {
        auto it = index.find(hourly->text(r, 0));
        const int h = static_cast<int>(hourly->number(r, 1));
        // Rows of plants absent from the first query and hours outside 0..23 are skipped; += adds
        // up rows sharing an hour.
        if (it == index.end() || h < 0 || h > 23) continue;
        o.hourly[it->second].m3[h] += hourly->number(r, 2);
    }
    return o;
}

Result<std::vector<DosingAlarm>> readDosingAlarms(PgConnection& conn, const std::string& plant, const std::string& day) {
    // Only weighings whose absolute error exceeds their class's tolerance count; each class gives
    // its largest absolute error. A class without a c94_tolerance row never alarms because of the
    // inner join.
    auto rows = conn.query(
        "SELECT m.material_class, max(abs(m.error_pct)), min(t.tolerance_pct)"
        " FROM batch_materials m JOIN c94_tolerance t USING (material_class)"
        " WHERE m.plant = $1 AND m.work_date = $2::date AND abs(m.error_pct) > t.tolerance_pct"
        " GROUP BY m.material_class",
        {plant, day});
    if (!rows) return rows.error();
    std::vector<DosingAlarm> alarms;
    for (std::size_t r = 0; r < rows->size(); ++r) {
        alarms.push_back(DosingAlarm{rows->text(r, 0), rows->number(r, 1), rows->number(r, 2)});
    }
    // The groups come back in no set order, so they are sorted into the plant's weighing order.
    std::sort(alarms.begin(), alarms.end(), [](const DosingAlarm& a, const DosingAlarm& b) {
        return classOrder(a.materialClass) < classOrder(b.materialClass);
    });
    return alarms;
}

Result<std::optional<PlantPage>> readPlantPage(PgConnection& conn, const std::string& code, const std::string& day) {
    auto plant = conn.query("SELECT code, name FROM plants WHERE code = $1", {code});
    if (!plant) return plant.error();
    // An unknown plant code is an empty optional, not an error.
    if (plant->size() == 0) return std::optional<PlantPage>();
    PlantPage page;
    page.code = plant->text(0, 0);
    page.name = plant->text(0, 1);
    page.day = day;

    auto batches = conn.query(
        "SELECT serial, to_char(stored_at, 'HH24:MI:SS'), design_code, design_name, m3, truck, batch_no,"
        " batch_of, hand_entered FROM batches WHERE plant = $1 AND work_date = $2::date ORDER BY serial",
        {code, day});
    if (!batches) return batches.error();
    // bySerial maps a serial to its index in page.batches so each material row can be attached to
    // its batch.
    std::map<int, std::size_t> bySerial;
    for (std::size_t r = 0; r < batches->size(); ++r) {
        BatchLine b;
        b.serial = static_cast<int>(batches->number(r, 0));
        b.time = batches->text(r, 1);
        b.designCode = static_cast<int>(batches->number(r, 2));
        b.designName = batches->text(r, 3);
        b.m3 = batches->text(r, 4);
        b.truck = static_cast<int>(batches->number(r, 5));
        b.batchNo = static_cast<int>(batches->number(r, 6));
        if (!batches->isNull(r, 7)) b.batchOf = static_cast<int>(batches->number(r, 7));
        // PostgreSQL gives booleans as the text "t" or "f".
        b.handEntered = batches->text(r, 8) == "t";
        bySerial[b.serial] = page.batches.size();
        page.batches.push_back(std::move(b));
    }
    auto materials = conn.query(
        "SELECT m.serial, m.bin, m.bin_name, m.material_class, m.set_kg, m.weighed_kg, m.error_pct,"
        " coalesce(abs(m.error_pct) > t.tolerance_pct, false)"
        " FROM batch_materials m JOIN c94_tolerance t USING (material_class)"
        " WHERE m.plant = $1 AND m.work_date = $2::date ORDER BY m.serial, m.bin",
        {code, day});
    if (!materials) return materials.error();
    std::map<int, BinColumn> bins;
    for (std::size_t r = 0; r < materials->size(); ++r) {
        auto it = bySerial.find(static_cast<int>(materials->number(r, 0)));
        // Material rows whose serial has no batch on that day are skipped.
        if (it == bySerial.end()) continue;
        MaterialCell c;
        c.bin = static_cast<int>(materials->number(r, 1));
        c.binName = materials->text(r, 2);
        c.materialClass = materials->text(r, 3);
        c.setKg = materials->text(r, 4);
        c.weighedKg = materials->text(r, 5);
        c.errorPct = materials->text(r, 6);
        c.outside = materials->text(r, 7) == "t";
        // emplace keeps the first name and class seen for a bin; the std::map orders bins by
        // number, which page.bins inherits.
        bins.emplace(c.bin, BinColumn{c.bin, c.binName, c.materialClass});
        page.batches[it->second].materials.push_back(std::move(c));
    }
    for (auto& [bin, column] : bins) page.bins.push_back(column);

    auto hourly = conn.query(
        "SELECT extract(hour FROM hour)::int, m3 FROM hourly_production WHERE plant = $1 AND work_date = $2::date",
        {code, day});
    if (!hourly) return hourly.error();
    for (std::size_t r = 0; r < hourly->size(); ++r) {
        const int h = static_cast<int>(hourly->number(r, 0));
        if (h >= 0 && h < 24) page.hourlyM3[h] += hourly->number(r, 1);
    }

    // The month up to the day: m³ per day and what each bin weighed.
    auto month = conn.query(
        "SELECT to_char(work_date, 'DD'), m3 FROM daily_production"
        " WHERE plant = $1 AND work_date BETWEEN date_trunc('month', $2::date)::date AND $2::date"
        " ORDER BY work_date",
        {code, day});
    if (!month) return month.error();
    // Grouping by day and bin name gives a bin renamed within the month a separate column; min()
    // picks one bin number and class per group.
    auto consumption = conn.query(
        "SELECT to_char(work_date, 'DD'), min(bin), bin_name, min(material_class), sum(weighed_kg)"
        " FROM batch_materials"
        " WHERE plant = $1 AND work_date BETWEEN date_trunc('month', $2::date)::date AND $2::date"
        " GROUP BY work_date, bin_name ORDER BY work_date",
        {code, day});
    if (!consumption) return consumption.error();
    std::map<std::pair<int, std::string>, std::size_t> monthColumn;
    {
        // Columns are keyed by (bin, name), so they sort by bin number, then name; monthColumn
        // then gives each its index in page.monthBins.
        std::map<std::pair<int, std::string>, BinColumn> seen;
        for (std::size_t r = 0; r < consumption->size(); ++r) {
            const int bin = static_cast<int>(consumption->number(r, 1));
            seen.emplace(std::make_pair(bin, consumption->text(r, 2)),
                         BinColumn{bin, consumption->text(r, 2), consumption->text(r, 3)});
        }
        for (auto& [key, column] : seen) {
            monthColumn[key] = page.monthBins.size();
            page.monthBins.push_back(column);
        }
    }
    std::map<std::string, std::size_t> dayRow;
    for (std::size_t r = 0; r < month->size(); ++r) {
        dayRow[month->text(r, 0)] = page.month.size();
        // Each day starts with one empty text per month column, so a bin that weighed nothing that
        // day shows "".
        page.month.push_back(DayConsumption{month->text(r, 0), month->text(r, 1),
                                            std::vector<std::string>(page.monthBins.size())});
    }
    for (std::size_t r = 0; r < consumption->size(); ++r) {
        auto d = dayRow.find(consumption->text(r, 0));
        // Consumption on a day with no daily_production row is dropped.
        if (d == dayRow.end()) continue;
        const std::size_t c =
            monthColumn[{static_cast<int>(consumption->number(r, 1)), consumption->text(r, 2)}];
        page.month[d->second].weighedKg[c] = consumption->text(r, 4);
    }

    // Dosing accuracy per class over the 30 days up to the day.
    for (int i = 29; i >= 0; --i) page.accuracyDays.push_back("");
    auto days = conn.query(
        "SELECT to_char($1::date - g, 'MM-DD') FROM generate_series(29, 0, -1) g", {day});
    if (!days) return days.error();
    for (std::size_t r = 0; r < days->size() && r < 30; ++r) page.accuracyDays[r] = days->text(r, 0);
    auto accuracy = conn.query(
        "SELECT a.material_class, ($2::date - a.work_date), a.weighings, a.mean_abs_error_pct,"
        " a.worst_error_pct, a.inside_c94_share, t.tolerance_pct"
        " FROM dosing_accuracy a JOIN c94_tolerance t USING (material_class)"
        " WHERE a.plant = $1 AND a.work_date BETWEEN $2::date - 29 AND $2::date",
        {code, day});
    if (!accuracy) return accuracy.error();
    std::map<std::string, ClassAccuracy> classes;
    std::map<std::string, double> absSum;
    for (std::size_t r = 0; r < accuracy->size(); ++r) {
        const std::string cls = accuracy->text(r, 0);
        ClassAccuracy& a = classes[cls];
        // The first row of a class sets its name, its 30 empty day slots and its tolerance.
        if (a.dailyInsideShare.empty()) {
            a.materialClass = cls;
            a.dailyInsideShare.assign(30, std::nullopt);
            a.tolerancePct = accuracy->number(r, 6);
        }
        // ago is how many days before the asked day the row is; slot 29 - ago makes the series run
        // oldest first like accuracyDays.
        const int ago = static_cast<int>(accuracy->number(r, 1));
        const long n = static_cast<long>(accuracy->number(r, 2));
        a.weighings += n;
        // The mean error and inside share are weighted by each day's weighings: 10 at 1.0% and 30
        // at 2.0% give (10 + 60) / 40 = 1.75%.
        absSum[cls] += accuracy->number(r, 3) * static_cast<double>(n);
        a.worstPct = std::max(a.worstPct, accuracy->number(r, 4));
        a.insideShare += accuracy->number(r, 5) * static_cast<double>(n);
        if (ago >= 0 && ago < 30) a.dailyInsideShare[29 - ago] = accuracy->number(r, 5);
    }
    for (auto& [cls, a] : classes) {
        // A class with no weighings keeps 0 for both means rather than dividing by zero.
        if (a.weighings > 0) {
            a.meanAbsPct = absSum[cls] / static_cast<double>(a.weighings);
            a.insideShare /= static_cast<double>(a.weighings);
        }
        page.accuracy.push_back(a);
    }
    std::sort(page.accuracy.begin(), page.accuracy.end(), [](const ClassAccuracy& a, const ClassAccuracy& b) {
        return classOrder(a.materialClass) < classOrder(b.materialClass);
    });
    return std::optional<PlantPage>(std::move(page));
}

Result<std::string> readChangeStamp(PgConnection& conn) {
    // Two aggregates joined by "|": yesterday's and today's batches (count, m³, newest mirror
    // time, mixing seconds) and the plants' newest store time, count and pending outbox. A caller
    // compares stamps to see whether anything needs rereading.
    auto rows = conn.query(
        "SELECT (SELECT count(*) || '/' || coalesce(sum(m3), 0) || '/' || coalesce(max(mirrored_at)::text, '')"
        "          || '/' || coalesce(sum(mixing_s), 0)"
        "        FROM batches WHERE work_date >= current_date - 1),"
        "       (SELECT coalesce(max(last_stored_at)::text, '') || '/' || count(*) || '/' || sum(outbox_pending)"
        "        FROM plants)");
    if (!rows) return rows.error();
    return rows->text(0, 0) + "|" + rows->text(0, 1);
}

}  // namespace kelmar::fleet_server
