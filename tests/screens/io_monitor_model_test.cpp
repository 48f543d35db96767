/*
 * Checks IoMonitorModel: the address label and the all-zero input and output texts of each line in
 * its four grids, opening only when the caller passes screen 1, bit texts written with bit one
 * first, and cell writes outside the grids being dropped.
 */
#include "screens/io_monitor_model.h"

#include <gtest/gtest.h>

namespace kelmar {
namespace {

TEST(IoMonitorModel, EveryLineIsLabelledWithItsCardOffset) {
    struct Case {
        int grid;
        int line;
        const char* address;
    };
    const Case cases[] = {
        {1, 1, "  0- 0"},   {1, 16, " 15- F"},  {2, 1, " 32-20"},   {3, 1, " 64-40"},
        {3, 16, " 79-4F"},  {3, 17, "128-80"},  {3, 32, "143-8F"},  {4, 1, " 96-60"},
        {4, 32, "127-7F"},
    };
    const IoMonitorModel monitor;
    for (const Case& c : cases) {
        EXPECT_EQ(monitor.cell(c.grid, c.line, IoMonitorModel::kAddressColumn), c.address)
            << "grid " << c.grid << " line " << c.line;
        EXPECT_EQ(monitor.cell(c.grid, c.line, IoMonitorModel::kInputColumn), "00000000");
        EXPECT_EQ(monitor.cell(c.grid, c.line, IoMonitorModel::kOutputColumn), "00000000");
    }
    EXPECT_EQ(monitor.grid(2).rows, 32);
    EXPECT_EQ(monitor.grid(2).cols, 3);
}

TEST(IoMonitorModel, OpensOnlyFromTheMainScreen) {
    IoMonitorModel monitor;
    EXPECT_FALSE(monitor.openFromMainScreen(3));
    EXPECT_FALSE(monitor.shown());
    EXPECT_TRUE(monitor.openFromMainScreen(1));
    EXPECT_TRUE(monitor.shown());
    monitor.close();
    EXPECT_FALSE(monitor.shown());
}

TEST(IoMonitorModel, BitTextsStartWithBitOne) {
    EXPECT_EQ(bitText(129), "10000001");
    EXPECT_EQ(bitText(6), "01100000");
    EXPECT_EQ(bitText(0x801, 16), "1000000000010000");
    EXPECT_EQ(bitText(4095, 16), "1111111111110000");
}

TEST(IoMonitorModel, CellsOutsideTheGridsAreIgnored) {
    IoMonitorModel monitor;
    monitor.setCell(5, 1, 1, "x");
    monitor.setCell(1, 33, 1, "x");
    monitor.setCell(1, 1, 3, "x");
    EXPECT_EQ(monitor.cell(1, 33, 1), "");
    monitor.setCell(1, 32, 2, "11110000");
    EXPECT_EQ(monitor.cell(1, 32, 2), "11110000");
}

}  // namespace
}  // namespace kelmar
