// Deliveries typed in by hand on the plant as the set-up utility ships it, stored in a
// real month database of a scratch folder and printed onto the plant's print queue.
#include "support/test_clock.h"
#include "orders/hand_delivery.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/format.h"
#include "designs/design_store.h"
#include "records/print_line.h"
#include "records/print_plant.h"
#include "records/production_store.h"
#include "support/golden.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

using test::ScratchDataFolder;
using test::tableRows;

// Fixture built on the shipped plant, writing to a scratch folder on a fixed work date, with a
// single design, number 25.
class HandDelivery : public ::testing::Test {
protected:
    HandDelivery() : plant(test::shippedPlant()) {
        // Month databases for this plant are created under the scratch folder.
        plant.DataPath = folder.path().string() + "/";
        plant.WorkDate = "20261212";
        plant.settings.Limits[2] = 16;  // the mixer gate's open time: 40 s mixing + 16 = 56 s a batch
        plant.settings.Limits[3] = 30;
        plant.settings.Options[86] = 2;  // set, weighed and tolerance lines
        plant.settings.Options[87] = 1;  // the truck total after the last batch
        titleSet(plant);
        // Design 25 has capacity 2.5 and quantities per m³ keyed by bin number. A 6 m³ delivery
        // becomes three batches of 2 m³.
        design(25, "2.5", {{1, 800}, {6, 700}, {7, 200}, {11, 300}, {12, 25.5}, {16, 150}, {21, 2.35}});
    }

    // Fills the bins' DesignQty from the map, packs the quantities with buildDesignQuantities,
    // then zeroes DesignQty again so later designs start clean. A bin missing from the map gets 0.
    void design(int sn, const std::string& capa, const std::map<int, double>& perM3, const std::string& mix = "40") {
        for (int b = 1; b <= kBinCount; ++b) {
            const auto it = perM3.find(b);
            plant.bins[b].DesignQty = it == perM3.end() ? 0.0f : static_cast<float>(it->second);
        }
        plant.designTable.push_back(
            DesignRow{std::to_string(sn), "0", "25-18.0-120", mix, "0", capa, buildDesignQuantities(plant)});
        for (int b = 1; b <= kBinCount; ++b) plant.bins[b].DesignQty = 0;
    }

    // Every delivery uses the same design name and car 4321. carried keeps the leftover seconds
    // between calls.
    DeliveryResult deliver(double code, double volume, const std::string& start, DeliveryMode mode) {
        return processDelivery(plant, clock, mimic, DeliveryEntry{code, "25-18.0-120", volume, 4321, start}, mode,
                               carried);
    }

    std::vector<DbRow> rows() {
        const auto path = monthDatabasePath(plant, plant.WorkDate);
        // When no month database exists yet, an empty list comes back, so a test can check that
        // nothing was stored.
        if (!path || !std::filesystem::exists(*path)) return {};
        return tableRows(*path, productionSchema(), "S");
    }

    ScratchDataFolder folder;
    Plant plant;
    MimicView mimic;
    std::string carried;
    // The clock supplies the seconds, and the whole time when no start time is given.
    TestClock clock{DateTime{2026, 12, 12, 8, 30, 17, 0}};
};

TEST_F(HandDelivery, SavedBatchesHoldTheirSetValuesAsWeighedAndArePrintedWithTheMark) {
    const DeliveryResult result = deliver(25, 6, "0805", DeliveryMode::SaveAndPrint);
    ASSERT_TRUE(result.processed);
    EXPECT_EQ(result.batches, 3);
    EXPECT_EQ(result.failedWrites, 0);
    EXPECT_EQ(result.nextStartTime, "0808");  // 08:05:17 + 3 × 56 s = 08:08:05
    // The next start is 08:08:05, so 05 seconds are carried.
    EXPECT_EQ(carried, "05");
    EXPECT_EQ(plant.BatchNo, 3);
    EXPECT_EQ(plant.DaySerial, 3);
    EXPECT_DOUBLE_EQ(plant.DayVolume, 6);
    EXPECT_EQ(mimic.dayVolume.text, "6.00");

    const std::vector<DbRow> stored = rows();
    ASSERT_EQ(stored.size(), 3u);
    // Start 0805 plus the clock's 17 seconds gives 080517. Each later batch is 56 s on: 080613,
    // then 080709.
    const std::vector<std::string> times{"080517", "080613", "080709"};
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const DbRow& row = stored[i];
        EXPECT_EQ(row.integer("Sp1"), 1);
        EXPECT_EQ(row.real("TN"), static_cast<double>(i + 1));
        EXPECT_EQ(row.integer("BN"), static_cast<int>(i + 1));
        EXPECT_EQ(row.text("PTm"), times[i]);
        EXPECT_EQ(row.text("PrD"), "12-12");
        EXPECT_EQ(row.text("CCt"), std::to_string(i + 1) + "3");
        // The 56 s batch time.
        EXPECT_EQ(row.text("HCo"), "56");
        EXPECT_DOUBLE_EQ(row.real("M3"), 2);
        EXPECT_EQ(row.text("SVal"), row.text("AVal")) << "nothing was weighed: the weighed values are the set values";
        EXPECT_EQ(row.text("EVal"), row.text("SVal"));
        EXPECT_EQ(row.text("ZVal"), row.text("AVal"));
        // 2.00 m³ of G1 800, C2 25.5 (tenths) and AD1 2.35 (hundredths).
        EXPECT_EQ(packedField(row.text("SVal"), 1, 5), "01600");
        // 25.5 × 2 m³ = 51.0, stored in tenths.
        EXPECT_EQ(packedField(row.text("SVal"), 12, 5), "051.0");
        // 2.35 × 2 m³ = 4.70, stored in hundredths.
        EXPECT_EQ(packedField(row.text("SVal"), 21, 5), "04.70");
    }
    test::expectGolden("hand_delivery_saved.txt", test::printed(plant));
}

TEST_F(HandDelivery, BatchTimesFollowTheStartAndTheCarriedSecondsAcrossMidnight) {
    struct Case {
        std::string carried;
        std::string start;
        double volume;
        std::vector<std::string> times;
        std::string next;
        std::string carriedAfter;
    };
    // For 2358, the carried 30 s give 23:58:30, then 23:59:26 and 00:00:22. The next start is
    // 00:01:18, so "0001" with 18 carried. For 0000 with carried 00, the time is 08:30:00 and the
    // next start is 08:30:56.
    const std::vector<Case> cases{
        {"", "0805", 6, {"080517", "080613", "080709"}, "0808", "05"},
        {"30", "2358", 6, {"235830", "235926", "000022"}, "0001", "18"},
        {"59", "2359", 2.5, {"235959"}, "0000", "55"},
        {"00", "0000", 1, {"083000"}, "0830", "56"},  // no start time: the clock's
    };
    for (const Case& c : cases) {
        // Rows accumulate in the database across cases, so only the last stored rows are compared
        // below.
        plant.OutQueue.clear();
        carried = c.carried;
        const DeliveryResult result = deliver(25, c.volume, c.start, DeliveryMode::SaveAndPrint);
        ASSERT_EQ(result.batches, static_cast<int>(c.times.size())) << c.start;
        const std::vector<DbRow> stored = rows();
        ASSERT_GE(stored.size(), c.times.size());
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            EXPECT_EQ(stored[stored.size() - c.times.size() + i].text("PTm"), c.times[i]) << c.start << " batch " << i + 1;
        }
        EXPECT_EQ(result.nextStartTime, c.next) << c.start;
        EXPECT_EQ(carried, c.carriedAfter) << c.start;
    }
}

TEST_F(HandDelivery, PrintOnlyAndAnUnknownDesign) {
    plant.BatchNo = 40;
    // Design 26 does not exist, so nothing is stored, queued or counted, and carried stays empty.
    const DeliveryResult unknown = deliver(26, 6, "0805", DeliveryMode::SaveAndPrint);
    EXPECT_FALSE(unknown.processed);
    EXPECT_TRUE(plant.OutQueue.empty());
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(plant.BatchNo, 40);
    EXPECT_TRUE(carried.empty());

    // Print-only advances BatchNo by the three batches (40 to 43), but it leaves the day serial
    // and volume alone and stores no rows.
    const DeliveryResult printedOnly = deliver(25, 6, "0805", DeliveryMode::PrintOnly);
    EXPECT_TRUE(printedOnly.processed);
    EXPECT_EQ(plant.BatchNo, 43);
    EXPECT_EQ(plant.DaySerial, 0);
    EXPECT_EQ(plant.DayVolume, 0);
    EXPECT_TRUE(rows().empty());
    const std::string text = test::printed(plant);
    EXPECT_NE(text.find(std::string("\n ") + kHandEnteredMark + " "), std::string::npos) << text;
    EXPECT_NE(text.find("Car'T"), std::string::npos) << text;
}

TEST_F(HandDelivery, ABinNotInUseOrWithoutAPositiveQuantityGetsNothing) {
    plant.designTable.clear();
    // Capacity 3 with a 3 m³ delivery gives one batch, so G1 is 800 × 3 = 2400.
    design(30, "3", {{1, 800}, {3, 500}, {11, 300}});
    // A quantity text written by another program: C2 negative, W1 blank.
    std::string soja = plant.designTable[0].SoJa;
    soja = setPackedField(soja, 12, 5, "  -20");
    plant.designTable[0].SoJa = soja;
    ASSERT_TRUE(deliver(30, 3, "0900", DeliveryMode::SaveAndPrint).processed);
    const std::vector<DbRow> stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    for (const char* column : {"SVal", "AVal"}) {
        const std::string text = stored[0].text(column);
        EXPECT_EQ(packedField(text, 1, 5), "02400") << column;
        EXPECT_EQ(packedField(text, 3, 5), "00000") << column << ": G3 is not in use";
        EXPECT_EQ(packedField(text, 12, 5), "000.0") << column << ": C2 below 0";
        // Bin 16 has no quantity in this design.
        EXPECT_EQ(packedField(text, 16, 5), "00000") << column;
    }
}

}  // namespace
}  // namespace kelmar
