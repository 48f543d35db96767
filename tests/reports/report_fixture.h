#pragma once
// A month of production for the report tests, stored by the production store's own
// writers on the typical plant, with two more materials in bins that the old totals left
// out (S4 in bin 9, AD10 in bin 30), hand-entered deliveries, a day after the report date
// and two designs; the plant's layout is stored in the data folder as well.
#include <string>

#include "calibration/calibration_store.h"
#include "config/settings_block.h"
#include "core/composition.h"
#include "designs/design_store.h"
#include "platform/clock.h"
#include "records/print_line.h"
#include "records/production_store.h"
#include "records/print_plant.h"
#include "sim/sim_config.h"
#include "support/scratch_data_folder.h"

namespace kelmar::test {

inline constexpr const char* kReportDate = "20261212";

class ReportMonth {
public:
    ReportMonth() {
        // The typical plant, with S4 in bin 9 and AD10 in bin 30, and W2 beside W1.
        configureTypicalPlant(plant);
        plant.bins[9].BnSe = 1;
        plant.bins[9].BnSc = 4;
        plant.bins[17].BnSe = 1;
        plant.bins[17].BnSc = 6;
        plant.bins[30].BnSe = 1;
        plant.bins[30].BnSc = 8;
        composePlant(plant);
        setOptions(plant, kShippedOptions);
        plant.settings.Options[86] = 2;
        plant.settings.Options[87] = 1;
        plant.DataPath = folder.path().string();

        // The layout stored in the data folder as the plant keeps it, so that a program
        // reading the folder finds the same plant.
        VirtualClock clock;
        (void)loadBinSetup(plant, clock.now());
        (void)loadScaleCalibration(plant, clock.now());
        packOptions(plant);
        (void)saveSettings(plant);
        (void)saveDesign(plant, clock.now(), DesignFields{25, "25-18-120", 40, 0, 3, "0",
                                                    designQuantities({{1, 800}, {6, 550}, {9, 35}, {11, 310}, {12, 44.5f}, {16, 160}, {30, 1.25f}})});
        (void)saveDesign(plant, clock.now(), DesignFields{31, "25-24-150 고강도", 45, 0, 3, "0",
                                                    designQuantities({{1, 790}, {6, 600}, {11, 350}, {16, 170}})});
        (void)mfBRead(plant);
        titleSet(plant);

        // The 5th: an order of three batches of design 25, then a hand-entered delivery of two.
        day("20261205", "12-05");
        order(25, "25-18-120", 3, 2.0f, 8, 0);
        delivery(31, "25-24-150 고강도", 2, 1.5f, 13);
        // The report date: two orders of two designs and a hand-entered delivery.
        day(kReportDate, "12-12");
        order(31, "25-24-150 고강도", 2, 3.0f, 7, 1);
        order(25, "25-18-120", 3, 2.5f, 9, 2);
        delivery(25, "25-18-120", 1, 1.0f, 15);
        // After the report date: never in a report of the 12th.
        day("20261213", "12-13");
        order(25, "25-18-120", 1, 3.0f, 10, 0);
        plant.WorkDate = kReportDate;
    }

    ScratchDataFolder folder;
    Plant plant;

private:
    static std::string designQuantities(std::initializer_list<std::pair<int, float>> values) {
        std::string text;
        for (int b = 1; b <= 35; ++b) text += "00000";
        for (const auto& [bin, qty] : values) text = setPackedField(text, bin, 5, alignRight(formatGeneral(qty), 5));
        return text;
    }

    void day(const std::string& date, const std::string& prd) {
        plant.WorkDate = date;
        plant.DaySerial = 0;
        plant.BatchNo = 0;
        prd_ = prd;
    }

    void fill(BatchRecord& r, double sn, const std::string& name, float m3, int hour, int minute, int i, int n, float drift,
              BinValues& set, BinValues& act) {
        r = BatchRecord{};
        r.PrD = prd_;
        r.PTm = formatNumber(hour, "00") + formatNumber(minute, "00") + "30";
        r.CCt = formatNumber(i, "0") + formatNumber(n, "0");
        r.SN = sn;
        r.Na = name;
        r.M3 = m3;
        r.CN = 1200 + static_cast<float>(sn);
        r.MOS = r.MOS2 = moistureText({4.5, 3.2, 0, 0, 0}, {6.1, 5.8, 0, 0, 0});
        r.LpG = r.LpG2 = gradingText({{1, 1, 2.5}});
        r.LpS = r.LpS2 = gradingText({{1, 2, 1.5}});
        const float k = m3;
        const std::initializer_list<std::pair<int, float>> perM3{{1, 800}, {2, 400}, {6, 550}, {7, 240}, {9, 35},
                                                                 {11, 310}, {12, 44.5f}, {16, 160}, {17, 20},
                                                                 {21, 2.5f}, {22, 1.2f}, {30, 1.25f}};
        for (const auto& [bin, q] : perM3) {
            set[bin] = q * k;
            act[bin] = q * k + drift * (bin % 3 == 0 ? -1.0f : 1.0f) * (q >= 100 ? 1.0f : 0.01f);
        }
    }

    void order(double sn, const std::string& name, int batches, float m3, int hour, float drift) {
        for (int i = 1; i <= batches; ++i) {
            plant.DaySerial += 1;
            plant.BatchNo = static_cast<int>(plant.DaySerial);
            BatchRecord& r = plant.finished[1];
            fill(r, sn, name, m3, hour, 10 * i, i, batches, drift + static_cast<float>(i), r.SetKg, r.ActKg);
            (void)saveBatchRecord(plant);
        }
    }

    void delivery(double sn, const std::string& name, int batches, float m3, int hour) {
        for (int i = 1; i <= batches; ++i) {
            plant.DaySerial += 1;
            plant.BatchNo = static_cast<int>(plant.DaySerial);
            BatchRecord& r = plant.printRecord;
            fill(r, sn, name, m3, hour, 5 * i, i, batches, 0.5f, r.SetKgB, r.AuxKg);
            (void)saveManualRecord(plant, r, 56);
        }
    }

    std::string prd_;
};

}  // namespace kelmar::test
