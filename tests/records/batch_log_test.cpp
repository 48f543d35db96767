/*
 * Tests the day's batch log. batchLogLine turns the finished batch in slot 1 into one fixed-width
 * line: counters, header, moisture and grading, then a bin/set/weighed group per material slot.
 * writeBatchLog appends that line to Data/DataYYYY/MMDD.Txt under the data path. The fixture's
 * finishBatch fills the record and advances DaySerial and BatchNo, which the line carries in its
 * first fields. A failed append returns a non-ok status and copies the line into the diagnostic
 * log.
 */
#include "records/batch_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/clock.h"
#include "records/print_plant.h"
#include "support/golden.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

namespace fs = std::filesystem;
using test::batchValues;
using test::gradingText;
using test::moistureText;

class BatchLog : public ::testing::Test {
protected:
    BatchLog() {
        plant.DataPath = folder.path().string();
        plant.WorkDate = "20261212";
    }

    // Each call overwrites record slot 1, so every call replaces the previous batch. PTm and CCt
    // carry n, which keeps the lines of different batches apart.
    void finishBatch(int n) {
        BatchRecord& r = plant.finished[1];
        r = BatchRecord{};
        r.PrD = "12-12";
        r.PTm = "08150" + std::to_string(n);
        r.CCt = std::to_string(n) + "3";
        r.M3 = 2.5f;
        r.CN = 1234;
        r.SN = 25;
        r.Tp = r.Na = "25-18.0-120";
        r.MOS = moistureText({4.5, 3.0, 0, 0, 0}, {6.2, 5.5, 0, 4.0, 2.5});
        r.LpG = gradingText({{{1, 1, 12.5}}, {{1, 2, 3.0}}, {{2, 1, 1.5}}});
        r.LpS = gradingText({{{1, 1, 7.5}}, {{2, 2, 2.0}}});
        for (const auto& [bin, set, weighed] : batchValues(n)) {
            r.SetKg[bin] = set;
            r.ActKg[bin] = weighed;
        }
        plant.DaySerial += 1;
        // BatchNo follows DaySerial, so after the first call both are 1 and the line begins
        // 'B00010001'.
        plant.BatchNo = static_cast<int>(plant.DaySerial);
    }

    std::string logText() {
        // The path comes from WorkDate 20261212: year folder Data2026, file 1212.Txt. Reading in
        // binary returns the bytes unchanged.
        std::ifstream in(folder / "Data/Data2026/1212.Txt", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    test::ScratchDataFolder folder;
    Plant plant = test::shippedPlant();
    VirtualClock clock{DateTime{2026, 12, 12, 8, 15, 30, 0}};
};

TEST_F(BatchLog, LineHoldsCountersHeaderMoistureGradingAndEveryMaterial) {
    finishBatch(1);
    // M3 2.5 is written as '02.50' in five places, and the 11-character name 25-18.0-120 comes
    // right before the run of zeros.
    const std::string expected = std::string("B") + "0001" + "0001" + "12-12" + "081501" + "13" + "02.50" + "1234" +
                                 "0025" + "25-18.0-120" + std::string(20, '0') + "220" +
                                 // moisture x 10: G1, G2, S1, S2, then S4 and S5
                                 "045" "030" "062" "055" "040" "025" +
                                 // grading x 10: gravel (1,1) (1,2) (2,1) (2,2), sand (1,1) (1,2) (2,1) (2,2)
                                 "125" "030" "015" "000" "075" "000" "000" "020" +
                                 // bin, set, weighed per material slot
                                 "01" "00820" "00823" "02" "00410" "00408" "06" "00560" "00561" "07" "00240" "00240"
                                 "08" "00000" "00000" "11" "00300" "00301" "12" "045.5" "045.6" "13" "000.0" "000.0"
                                 "16" "00100" "00102" "17" "00050" "00049" "21" "03.15" "03.16" "22" "01.20" "01.18"
                                 "23" "00.00" "00.00";
    EXPECT_EQ(batchLogLine(plant), expected);
}

TEST_F(BatchLog, AppendsOneLinePerBatchToTheDaysFile) {
    // The data folders don't exist yet, so the first write must create Data and Data2026 itself.
    ASSERT_FALSE(fs::exists(folder / "Data"));
    finishBatch(1);
    ASSERT_TRUE(writeBatchLog(plant, clock.now()).ok());

    // The second batch weighs 1234.5 kg of C2 on a scale in tenths: five places cannot hold
    // "1234.5", so it is logged as "01235" rather than "234.5", and the maintainer is told.
    finishBatch(2);
    plant.finished[1].ActKg[12] = 1234.5f;
    // The Korean name reaches the comparison only through the golden file, byte for byte.
    plant.finished[1].Na = "고강도25-18-120";
    clock.advance(95);
    ASSERT_TRUE(writeBatchLog(plant, clock.now()).ok());
    EXPECT_TRUE(folder.logged("does not fit five places; logged as 01235"));

    // Both lines, including the rounded C2 weight, must match the stored golden file exactly.
    test::expectGolden("batch_log_1212.txt", logText());
}

TEST_F(BatchLog, AFailedAppendIsReportedAndKeptInTheDiagnosticLog) {
    const struct {
        const char* name;
        // Each case damages the plant or the scratch folder before the append, so that
        // writeBatchLog fails at a different step.
        void (*breakIt)(Plant&, const fs::path&);
    } cases[] = {
        {"working date not a date", [](Plant& p, const fs::path&) { p.WorkDate = "2026-12"; }},
        {"year folder name taken by a file",
         [](Plant&, const fs::path& data) {
             // A plain file named Data2026 sits where the year folder belongs, so that folder
             // cannot be created.
             fs::create_directories(data / "Data");
             std::ofstream(data / "Data/Data2026") << "x";
         }},
        {"day file name taken by a folder",
         [](Plant&, const fs::path& data) { fs::create_directories(data / "Data/Data2026/1212.Txt"); }},
    };
    for (const auto& c : cases) {
        test::ScratchDataFolder scratch;
        Plant p = test::shippedPlant();
        p.DataPath = scratch.path().string();
        p.WorkDate = "20261212";
        // Serial and batch number 7 produce 'B00070007', which is then looked for in the
        // diagnostic log.
        p.DaySerial = 7;
        p.BatchNo = 7;
        p.finished[1].PTm = "081507";
        c.breakIt(p, scratch.path());
        const Status written = writeBatchLog(p, clock.now());
        EXPECT_FALSE(written.ok()) << c.name;
        // The line itself reaches the maintainer's log, so the batch is not lost with it.
        EXPECT_TRUE(scratch.logged("batch log line not written")) << c.name;
        // The diagnostic copy starts with the clock time 08:15:30 as HHMMSS, followed by the start
        // of the line.
        EXPECT_TRUE(scratch.logged("081530 B00070007")) << c.name;
    }
}

}  // namespace
}  // namespace kelmar
