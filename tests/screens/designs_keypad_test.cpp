// The three hand functions worked from the panel keypad on the simulated plant: a
// design typed into the mix design screen (F3), an order for it typed into the strip
// (key 5.5) and a delivery typed into the main screen's hand-entry grid. The keys go
// down on the simulated card and reach the screens through the keypad pass.
#include <gtest/gtest.h>

#include <string>

#include "core/format.h"
#include "designs/design_store.h"
#include "records/production_store.h"
#include "screens/design_editor_model.h"
#include "screens/keypad_rig.h"
#include "screens/order_entry_model.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

class DesignsByKeypad : public ::testing::Test {
protected:
    DesignsByKeypad() {
        rig.plant.DataPath = folder.path().string() + "/";
        rig.plant.WorkDate = "20261212";
        rig.keypad.attach(kDesignScreenNo, editor);
        rig.keypad.attach(kOrderEntryScreenNo, strip);
        rig.mainScreen.setScreenOpener(Screen::MixDesigns, [this] { editor.open(); });
        rig.mainScreen.setScreenOpener(Screen::OrderEntry, [this] { strip.open(); });
        rig.mainScreen.printEntry().connectDelivery(rig.clock, rig.mimic);
    }

    void key(PanelKey k) { rig.tap(k.row, k.bit); }

    /// The first material slot whose bin is a cement bin.
    int cementSlot() const {
        for (int k = 1; k <= rig.plant.MaterialCount; ++k) {
            const int bin = rig.plant.material(k).BinNo;
            if (bin >= 11 && bin <= 15) return k;
        }
        return 0;
    }

    test::ScratchDataFolder folder;
    testing::KeypadRig rig;
    FocusRequest focus;
    DesignEditorModel editor{rig.plant, rig.clock, rig.mainView, focus};
    OrderEntryModel strip{rig.plant, rig.mainView, rig.mimic, rig.actions, focus};
};

TEST_F(DesignsByKeypad, ADesignAnOrderAndADeliveryTypedOnThePanel) {
    // F3: the design screen.
    key(keys::function(3));
    ASSERT_EQ(rig.plant.ScreenNo, kDesignScreenNo);
    EXPECT_EQ(rig.mainView.labels["lblStatus"].text, kDesignCaption);
    rig.type("0031");  // a new code; the cursor goes on to the size
    rig.type("25" "18.0" "120" "45");
    rig.type("E");
    EXPECT_EQ(editor.view().fields[kFieldMixTime], "45");
    key(keys::kRight);  // over the water split, to the capacity
    rig.type("2E");     // "2." and Enter: 2.00 m³
    EXPECT_EQ(editor.view().fields[kFieldCapacity], "2.00");
    ASSERT_TRUE(editor.view().inQuantities);
    const int cement = cementSlot();
    ASSERT_GT(cement, 0);
    for (int k = 1; k < cement; ++k) key(keys::kDown);
    rig.type("300E");
    for (int k = cement + 1; k <= rig.plant.MaterialCount; ++k) key(keys::kDown);
    ASSERT_EQ(editor.view().quantityRow, kDesignSaveRow);
    rig.type("E");
    const int row = findDesignRow(rig.plant, 31);
    ASSERT_GT(row, 0);
    EXPECT_EQ(rig.plant.designTable[static_cast<std::size_t>(row - 1)].Na, "25-18.0-120");
    EXPECT_EQ(val(rig.plant.designTable[static_cast<std::size_t>(row - 1)].Capa), 2);
    key(keys::function(8));
    EXPECT_EQ(rig.plant.ScreenNo, 1);
    EXPECT_EQ(rig.mainView.labels["lblStatus"].text, "");

    // Key 5.5: the order strip over the first queue row.
    key(keys::kShippingOrder);
    ASSERT_EQ(rig.plant.ScreenNo, kOrderEntryScreenNo);
    rig.type("0031" "300" "12E");
    EXPECT_EQ(rig.plant.FocusSlot, kSlotOrderOk);
    key(keys::function(1));
    EXPECT_EQ(rig.plant.ScreenNo, 1);
    EXPECT_EQ(rig.plant.orders[1].SN, 31);
    EXPECT_EQ(rig.plant.panel.Lamp[2][1], 1) << "planned and ready to start";
    EXPECT_FLOAT_EQ(rig.plant.planned[1].M3, 1.5f);  // 3.00 m³ at 2.00: two batches of 1.50
    EXPECT_EQ(rig.plant.scales[1].BatchTotal, 2);

    // The hand-entry grid: code, volume, truck and start time, then "저장/출력".
    rig.mainScreen.printEntry().focusGrid(kPrintCodeCol);
    rig.type("0031" "3.00" "12E" "0805");
    EXPECT_EQ(rig.mainScreen.printEntry().view().grid.at(0, kPrintNameCol), "25-18.0-120");
    ASSERT_TRUE(rig.mainScreen.savePrintButton());
    const auto month = monthDatabasePath(rig.plant, rig.plant.WorkDate);
    ASSERT_TRUE(month);
    const auto stored = test::tableRows(*month, productionSchema(), "S");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].integer("Sp1"), 1);
    EXPECT_EQ(stored[0].text("SVal"), stored[0].text("AVal"));
    EXPECT_NE(rig.mainScreen.printEntry().view().lastDelivery.find(kHandEnteredCaption), std::string::npos);
    EXPECT_EQ(rig.plant.FocusSlot, kSlotPrintGrid);
}

TEST_F(DesignsByKeypad, TheStripDoesNotOpenWhileTheLinkIsOnAndF2LeavesItUnchanged) {
    rig.plant.ShippingLinkOn = true;
    key(keys::kShippingOrder);
    EXPECT_EQ(rig.plant.ScreenNo, 1);
    rig.plant.ShippingLinkOn = false;
    key(keys::kShippingOrder);
    ASSERT_EQ(rig.plant.ScreenNo, kOrderEntryScreenNo);
    rig.type("0031");
    key(keys::function(2));
    EXPECT_EQ(rig.plant.ScreenNo, 1);
    EXPECT_TRUE(rig.plant.orders[1].empty());
    EXPECT_EQ(rig.plant.panel.Lamp[2][3], 0);
}

// A code the design table does not hold: the grid says so and clears the name an
// earlier code left, and "저장/출력" says it again instead of doing nothing silently.
TEST_F(DesignsByKeypad, AnUnknownCodeInTheHandEntryGridIsToldAndClearsTheName) {
    rig.plant.designTable = {DesignRow{"25", "0", "25-18.0-120", "40", "1", "3", std::string(175, '0')}};
    PrintEntry& grid = rig.mainScreen.printEntry();
    grid.focusGrid(kPrintCodeCol);
    rig.type("0025");
    EXPECT_EQ(grid.view().grid.at(0, kPrintNameCol), "25-18.0-120");
    EXPECT_TRUE(grid.view().notice.empty());
    grid.focusGrid(kPrintCodeCol);
    rig.type("0026");
    EXPECT_EQ(grid.view().grid.at(0, kPrintCodeCol), "0026");
    EXPECT_EQ(grid.view().grid.at(0, kPrintNameCol), "") << "no name of another design";
    EXPECT_EQ(grid.view().notice, unknownDesignNotice(26));
    EXPECT_NE(grid.view().notice.find("0026"), std::string::npos);
    grid.focusGrid(kPrintVolumeCol);
    rig.type("3E");
    const int batches = rig.plant.BatchNo;
    grid.focusGrid(kPrintCodeCol);  // a click away clears nothing
    EXPECT_FALSE(rig.mainScreen.savePrintButton());
    EXPECT_EQ(rig.plant.BatchNo, batches);
    EXPECT_EQ(grid.view().notice, unknownDesignNotice(26)) << "the button says why nothing happened";
    // The known code again: the notice goes and the name comes back.
    rig.type("0025");
    EXPECT_TRUE(grid.view().notice.empty());
    EXPECT_EQ(grid.view().grid.at(0, kPrintNameCol), "25-18.0-120");
}

}  // namespace
}  // namespace kelmar
