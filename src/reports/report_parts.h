#pragma once
// Shared by the report builders (not used outside src/reports).
#include <string>
#include <vector>

#include "core/plant.h"
#include "reports/report.h"
#include "reports/report_source.h"

namespace kelmar::report_parts {

/// A material column: slot k's bin, name and its scale's decimals.
struct MaterialColumn {
    int bin = 0;
    std::string name;
    int pnt = 0;
};

std::vector<MaterialColumn> materialColumns(const Plant& layout);

/// A weight in the slot's pattern ("0", "0.0", "0.00").
std::string weightText(double value, int pnt);

/// Per-bin sums of a set of batches.
struct BinSums {
    double m3 = 0;
    int batches = 0;
    OneBased<double, kBinCount> weighed{};
    void add(const StoredBatch& b);
};

/// Adds the material columns' captions to the report's columns.
void addMaterialCaptions(Report& report, const std::vector<MaterialColumn>& materials);
/// The material cells of one row.
void addMaterialCells(ReportRow& row, const std::vector<MaterialColumn>& materials, const BinSums& sums);

/// A design name trimmed, cut to 11 characters and padded to 11, as the printed lists show it.
std::string nameField(const std::string& name);

/// Hour "hh" of a stored time "hhmmss" (-1 when it is no time).
int hourOf(const std::string& ptm);

void buildTotals(const Plant& layout, const std::vector<StoredBatch>& day, const std::vector<StoredBatch>* month,
                 Report& report);
void buildGroups(const Plant& layout, const std::vector<StoredBatch>& batches, Report& report);
void buildBatchList(const Plant& layout, const std::vector<StoredBatch>& batches, Report& report);
void buildDesignList(const Plant& layout, Report& report);

/// m³ per hour of the day, or per day of the month, of the batches.
std::vector<ChartBar> chartOf(const std::vector<StoredBatch>& batches, bool perDay);

}  // namespace kelmar::report_parts
