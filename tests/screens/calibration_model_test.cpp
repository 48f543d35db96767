// The calibration screen driven as the operator drives it: counts set as the scan
// would read them, clicks and keypad keys on the model, the result read back from
// the calibration database and the settings.
#include "support/test_clock.h"
#include "screens/calibration_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calibration/calibration_store.h"
#include "config/access_code.h"
#include "config/registry.h"
#include "core/format.h"
#include "platform/settings_store.h"
#include "sim/sim_config.h"
#include "support/golden.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

class CalibrationScreen : public ::testing::Test {
protected:
    CalibrationScreen() {
        configureTypicalPlant(plant);
        plant.DataPath = root.path().string();
        plant.WorkDate = "20261212";
        plant.settings.Texts[23] = "Kim";
        plant.ScreenNo = 1;
        plant.scales[3].ZeroOffset = 12;
        plant.scales[6].ZeroOffset = 2.5f;
    }

    void open(int scale = 1) {
        model.open();
        model.selectScale(scale);
    }
    void count(int c) { plant.RawCount[model.view().scale] = c; }
    // The feasibility check with the default 20 kg: empty, then loaded.
    void check(int empty, int loaded) {
        count(empty);
        model.takeEmptyCount();
        count(loaded);
        model.takeLoadedCount();
    }
    void type(const std::string& kg) {
        for (char c : kg) model.typeDigit(c - '0');
        model.enterEntry();
    }
    // The zero point at `zeroCount` and the test point of `kg` at `testCount`.
    void capture(int zeroCount, int testCount, const std::string& kg) {
        count(zeroCount);
        model.openZeroEntry();
        type("0");
        count(testCount);
        model.openTestEntry();
        type(kg);
    }

    test::ScratchDataFolder root;
    SettingsStore store{root / "settings.ini"};
    TestClock clock{DateTime{2026, 12, 12, 8, 0, 0, 0}};
    Plant plant;
    CodeDialog code{plant};
    MainScreenView main;
    CalibrationModel model{plant, clock, store, code, main};
};

TEST_F(CalibrationScreen, OpensOnScaleOneWithTheTableAndTheRangeHint) {
    plant.settings.Options[90] = 1;
    model.open();
    const CalibrationView& v = model.view();
    EXPECT_EQ(plant.ScreenNo, kCalibrationScreen);
    EXPECT_EQ(v.leftTwips, 19200);
    ASSERT_EQ(v.table.rows, 8);
    // Scale 5: cement, bins C1 and C2; span × 360 and span × 3735 for a 1500 kg scale.
    EXPECT_EQ(v.table.at(4, 0), "C12");
    EXPECT_EQ(v.table.at(4, 1), " 1500");
    EXPECT_EQ(v.table.at(4, 3), "0.4212454212454");
    EXPECT_EQ(v.table.at(4, 4), "152");
    EXPECT_EQ(v.table.at(4, 5), "1573");
    // Scale 6 has one decimal: the minimum with it, the maximum whole.
    EXPECT_EQ(v.table.at(5, 4), "80.9");
    EXPECT_EQ(v.table.at(5, 5), "839");
    EXPECT_EQ(v.scaleText, "Scale 01");
    EXPECT_EQ(v.binsText, "[G1]");
    EXPECT_EQ(v.testLoad, "20");
    // 20 kg must move the count at least 20 / (1 − 0.1) = 22.2 times (a count finer than
    // the division) and at most 20 / 0.8424908424908 = 23.7 times (3000 kg within the
    // counts): 23 is the only whole count, and the hint is never an empty range.
    EXPECT_EQ(v.rangeHint, "23<= X <= 23");
    EXPECT_EQ(v.barMarks, (std::array<int, 5>{600, 1200, 1800, 2400, 3000}));

    struct Hint {
        int enkg;
        int loadSteps;  // presses of the test load from 20 kg (20 → 1 → 2 …)
        const char* hint;
    };
    for (const Hint& h : {Hint{2, 0, "11<= X <= 23"}, Hint{1, 1, "1<= X <= 2"}, Hint{1, 2, "2<= X <= 3"}}) {
        plant.scales[1].Enkg = h.enkg;
        model.selectScale(1);
        for (int i = 0; i < h.loadSteps; ++i) model.stepTestLoad();
        EXPECT_EQ(model.view().rangeHint, h.hint) << h.enkg << " kg, " << model.view().testLoad << " kg";
        while (model.view().testLoad != "20") model.stepTestLoad();
    }
    plant.scales[1].Enkg = 1;
    model.selectScale(1);

    model.selectScale(5);
    EXPECT_EQ(model.view().binsText, "[C12]");
    model.selectScale(9);  // above ScaleCount: ignored
    EXPECT_EQ(model.view().scale, 5);
    std::vector<std::string> loads;
    for (int i = 0; i < 6; ++i) {
        model.stepTestLoad();
        loads.push_back(model.view().testLoad);
    }
    EXPECT_EQ(loads, (std::vector<std::string>{"1", "2", "4", "5", "10", "20"}));
}

TEST_F(CalibrationScreen, FeasibilityJudgesTheCountsAtFullScale) {
    struct Case {
        const char* what;
        int empty, loaded;
        const char* judgement;
        const char* fullScaleCount;
    } cases[] = {
        {"rise 14 over 250 × 20 kg: 3500 counts", 1000, 1014, "가능", "4500"},
        {"rise 15: 3750 counts", 1000, 1015, "불가", "4750"},
        {"no rise", 1000, 1000, "불가", ""},
        {"the count falls with load", 1000, 990, "불가", ""},
    };
    plant.scales[1].FuSc = 5000;
    for (const Case& c : cases) {
        open(1);
        check(c.empty, c.loaded);
        EXPECT_EQ(model.view().judgement, c.judgement) << c.what;
        EXPECT_EQ(model.view().fullScaleCount, c.fullScaleCount) << c.what;
        EXPECT_EQ(model.openZeroEntry(), std::string(c.judgement) == "가능") << c.what;
        model.closeEntry();
    }
    // The loaded count without an empty count does nothing.
    open(1);
    count(1100);
    model.takeLoadedCount();
    EXPECT_EQ(model.view().judgement, "");
    EXPECT_EQ(model.view().loadedCount, "");
    // SKIP allows the entries without a check; unticked, the check is needed again.
    model.setSkip(true);
    EXPECT_TRUE(model.openZeroEntry());
    model.setSkip(false);
    EXPECT_FALSE(model.openZeroEntry());
}

TEST_F(CalibrationScreen, CapturesRefuseWhatCannotBeAPointOfTheScale) {
    open(1);
    model.setSkip(true);
    EXPECT_FALSE(model.openTestEntry()) << "the test point comes after the zero point";

    count(400);
    ASSERT_TRUE(model.openZeroEntry());
    type("3000");  // the full scale itself
    EXPECT_EQ(model.view().zeroCount, "");
    model.openZeroEntry();
    type("");
    EXPECT_EQ(model.view().zeroCount, "");
    model.openZeroEntry();
    type("0");
    EXPECT_EQ(model.view().zeroCount, "400");
    EXPECT_EQ(model.view().zeroKg, "0");

    const std::string before = model.view().editedSpan;
    model.openTestEntry();
    type("1000");  // on the zero point's own count: no slope
    EXPECT_EQ(model.view().testCount, "");
    EXPECT_EQ(model.view().editedSpan, before);
    count(300);
    model.openTestEntry();
    type("1000");  // the count fell: a negative span is not taken
    EXPECT_EQ(model.view().testCount, "");

    count(1400);
    model.openTestEntry();
    type("1000");
    EXPECT_EQ(model.view().testCount, "1400");
    EXPECT_EQ(model.view().editedSpan, "1.0000000000000");
    EXPECT_EQ(model.view().setMarkerKg, "1000");
}

TEST_F(CalibrationScreen, ConfirmStoresTheCalibrationOnlyWhenItCoversTheScale) {
    // The offsets go to the writer that stores every change of them; the screen never
    // writes "SpanEd" itself, where an older value still with that writer would land after it.
    std::vector<std::string> handed;
    model.setZeroOffsetsWriter([&](const std::string& text) { handed.push_back(text); });
    open(3);
    model.setSkip(true);
    EXPECT_FALSE(model.confirm()) << "no points";
    capture(400, 1400, "1000");  // 1 kg per count
    // 4095 − 1200 counts of 1 kg leave 2895 kg: short of 3000.
    count(1200);
    EXPECT_FALSE(model.confirm());
    EXPECT_DOUBLE_EQ(plant.scales[3].Span, defaultSpanOf(3000));

    count(1000);
    ASSERT_TRUE(model.confirm());
    EXPECT_DOUBLE_EQ(plant.scales[3].Span, 1.0);
    EXPECT_EQ(plant.scales[3].ZeroG, 400);
    EXPECT_EQ(plant.scales[3].ZeroOffset, 0);
    EXPECT_EQ(model.view().table.at(2, 3), "1.0000000000000");
    EXPECT_EQ(model.view().table.at(2, 4), "400");

    const auto rows = test::tableRows(root / kCalibrationDatabase, calibrationSchema(), "Sc");
    ASSERT_EQ(rows.size(), 1u);  // created by the confirmation on an empty database
    EXPECT_EQ(rows[0].integer("Co"), 3);
    EXPECT_DOUBLE_EQ(rows[0].real("Span"), 1.0);
    EXPECT_EQ(rows[0].real("ZeroG"), 400);
    EXPECT_EQ(rows[0].text("Dam"), "Kim");
    EXPECT_EQ(rows[0].text("Tm"), "20261212080000");

    // Offsets as plain numbers in six characters; scale 3's is gone, scales 9..16 "000000".
    const std::string expected = "     0     0     0     0     0   2.5     0     0" + std::string(48, '0');
    EXPECT_EQ(plant.settings.Texts[22], expected);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], expected);
    EXPECT_EQ(store.get(kRegistryApp, kRegistrySection, "SpanEd"), "");
}

TEST_F(CalibrationScreen, LiveValuesFollowTheCountWithTheEditedSpan) {
    open(6);  // water, 800 kg, one decimal
    model.setSkip(true);
    count(1360);
    model.scanTick();
    const double span = defaultSpanOf(800);  // 0.2246642246642
    EXPECT_EQ(model.view().liveCount, "1360");
    EXPECT_EQ(model.view().liveWeight, formatNumber(roundWith(1000 * span, "0.0"), "0.0"));
    EXPECT_EQ(model.view().liveMinimum, "") << "shown once both points exist";

    capture(360, 1360, "200");  // 0.2 kg per count
    count(2360);
    model.scanTick();
    EXPECT_EQ(model.view().liveWeight, "400.0");
    EXPECT_EQ(model.view().liveMinimum, "472.0");
    EXPECT_EQ(model.view().liveMaximum, "347.0");
    EXPECT_EQ(model.view().pureAd, "-352.0");
    EXPECT_EQ(model.view().barTopTwips, 9390 - 4695);
}

TEST_F(CalibrationScreen, KeypadTableWorksTheScreen) {
    auto press = [&](std::vector<PanelKey> keysDown) {
        for (int r = 1; r <= 5; ++r) {
            plant.panel.KeyPrev[r] = plant.panel.Key[r];
            plant.panel.Key[r] = BitRow{};
        }
        for (PanelKey k : keysDown) plant.panel.Key[k.row][k.bit] = 1;
        return model.handleKeypad(plant.panel);
    };
    open(1);
    count(500);
    EXPECT_FALSE(press({keys::kShift, {2, 3}})) << "no judgement yet";
    model.setSkip(true);
    press({});
    EXPECT_TRUE(press({keys::kShift, {2, 3}}));
    EXPECT_EQ(plant.FocusSlot, kSlotZeroEntry);
    press({});
    EXPECT_FALSE(press({keys::kShift, {2, 8}})) << "nothing else while shift is held";
    press({});
    EXPECT_TRUE(press({{2, 3}}));  // digit 1
    press({});
    EXPECT_TRUE(press({keys::kErase}));
    EXPECT_EQ(model.view().entryText, "");
    press({});
    press({{2, 4}});  // digit 0
    press({});
    EXPECT_TRUE(press({keys::kEnter}));
    EXPECT_EQ(model.view().zeroCount, "500");
    press({});
    EXPECT_TRUE(press({keys::kShift, {2, 7}}));
    EXPECT_EQ(plant.FocusSlot, kSlotTestEntry);
    press({});
    EXPECT_TRUE(press({keys::function(2)}));
    EXPECT_FALSE(model.view().entryOpen);
    press({});
    EXPECT_TRUE(press({keys::function(8)}));
    EXPECT_EQ(plant.ScreenNo, 1);
    press({});
    EXPECT_FALSE(press({keys::function(8)})) << "closed: the main screen has the keys";
}

// The slump panel: settings 1 and 2 and the factor are shown as the settings block holds
// them, the graph limits (settings 3 and 4) are typed into their labels and OK packs all
// four into setting text 25 and hands the range to the mixing graph.
TEST_F(CalibrationScreen, SlumpPanelSetsTheGraphRangeAndRepacksTextTwentyFive) {
    plant.settings.Texts[25] = "000983000200000020000050";
    plant.settings.SlumpSettings[1] = 983;
    plant.settings.SlumpSettings[2] = 200;
    plant.settings.SlumpSettings[3] = 20;
    plant.settings.SlumpSettings[4] = 50;
    plant.settings.SlumpFactor = 0.0639386189;
    plant.Slump = 12.3;
    plant.RawCount[17] = 1175;
    std::vector<std::pair<double, double>> ranges;
    model.setGraphRangeSink([&](double lower, double upper) { ranges.emplace_back(lower, upper); });
    open(1);
    EXPECT_FALSE(model.openSlumpEntry(3)) << "the panel is hidden";
    model.toggleSlumpPanel();
    const CalibrationView& v = model.view();
    ASSERT_TRUE(v.slumpShown);
    EXPECT_EQ(v.slumpSettings, (std::array<std::string, 4>{"983", "200", "20", "50"}));
    EXPECT_EQ(v.slumpFactor, "0.0639386189");
    model.scanTick();
    EXPECT_EQ(v.slumpLive, "12.3");
    EXPECT_EQ(v.slumpRaw, "1175");

    const auto enter = [&](int setting, const std::string& digits) {
        EXPECT_TRUE(model.openSlumpEntry(setting));
        for (char c : digits) model.typeDigit(c - '0');
        model.enterEntry();
    };
    // Settings 1 and 2 follow the ammeter's channel 1: no box opens on them.
    EXPECT_FALSE(model.openSlumpEntry(1));
    EXPECT_FALSE(model.openSlumpEntry(2));
    // The old value stands in "기존값" while the box is open; the caption comes back after.
    EXPECT_TRUE(model.openSlumpEntry(4));
    EXPECT_EQ(plant.FocusSlot, kSlotSlumpHighEntry);
    EXPECT_EQ(main.previousValue.text, "50");
    model.closeEntry();
    EXPECT_EQ(main.previousValue.text, "기존값");
    EXPECT_EQ(plant.FocusSlot, 0);
    // Refused: empty, 0, wider than the six-digit field. Nothing changes.
    for (const std::string refused : {"", "0", "1000000"}) {
        enter(3, refused);
        EXPECT_EQ(v.slumpSettings[2], "20") << refused;
    }
    // Equal limits give the graph no range: OK does nothing.
    enter(3, "50");
    EXPECT_FALSE(model.confirmSlump());
    EXPECT_EQ(plant.settings.Texts[25], "000983000200000020000050");
    EXPECT_TRUE(ranges.empty());
    enter(3, "030");
    enter(4, "80");
    EXPECT_EQ(v.slumpSettings[2], "30");
    EXPECT_EQ(plant.settings.SlumpSettings[3], 20.0f) << "the labels count only after OK";
    EXPECT_TRUE(model.confirmSlump());
    EXPECT_EQ(plant.settings.Texts[25], "000983000200000030000080");
    EXPECT_EQ(plant.settings.SlumpSettings[3], 30.0f);
    EXPECT_EQ(plant.settings.SlumpSettings[4], 80.0f);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0], std::make_pair(30.0, 80.0));
}

TEST_F(CalibrationScreen, SlumpLimitsTakeTheKeypadLikeThePoints) {
    auto press = [&](std::vector<PanelKey> keysDown) {
        for (int r = 1; r <= 5; ++r) {
            plant.panel.KeyPrev[r] = plant.panel.Key[r];
            plant.panel.Key[r] = BitRow{};
        }
        for (PanelKey k : keysDown) plant.panel.Key[k.row][k.bit] = 1;
        const bool acted = model.handleKeypad(plant.panel);
        for (int r = 1; r <= 5; ++r) {
            plant.panel.KeyPrev[r] = plant.panel.Key[r];
            plant.panel.Key[r] = BitRow{};
        }
        return acted;
    };
    plant.settings.SlumpSettings[3] = 20;
    plant.settings.SlumpSettings[4] = 50;
    open(1);
    model.toggleSlumpPanel();
    // No judgement is needed for the graph limits: they are not calibration values.
    ASSERT_TRUE(model.openSlumpEntry(4));
    EXPECT_TRUE(press({{2, 7}}));  // digit 2
    EXPECT_TRUE(press({{2, 4}}));  // digit 0
    EXPECT_TRUE(press({{2, 4}}));
    EXPECT_TRUE(press({keys::kErase}));
    EXPECT_TRUE(press({keys::kEnter}));
    EXPECT_EQ(model.view().slumpSettings[3], "20");
    EXPECT_FALSE(model.view().entryOpen);
    // Hiding the panel closes its box.
    ASSERT_TRUE(model.openSlumpEntry(3));
    model.toggleSlumpPanel();
    EXPECT_FALSE(model.view().entryOpen);
    EXPECT_EQ(plant.FocusSlot, 0);
}

TEST_F(CalibrationScreen, AccessCodeChangesThroughTheCodeDialog) {
    ASSERT_TRUE(prepareAccessCodes(store));
    struct Case {
        std::string typed;
        bool stored;
    } cases[] = {{"123456789012", false}, {"", false}, {"12345678901", true}};
    open(1);
    for (const Case& c : cases) {
        model.changeCodeButton();
        ASSERT_TRUE(code.isOpen());
        EXPECT_EQ(code.view().caption, kNewCodeCaption);
        EXPECT_FALSE(code.view().masked);
        for (char ch : c.typed) code.typeChar(ch);
        code.confirm();
        EXPECT_EQ(plant.ScreenNo, kCalibrationScreen);
        EXPECT_EQ(checkAccessCode(store, c.typed), c.stored) << c.typed;
    }
    EXPECT_TRUE(checkAccessCode(store, "6392")) << "the master code is always accepted";
    EXPECT_FALSE(checkAccessCode(store, "1234"));
}

TEST_F(CalibrationScreen, PrintoutSendsOneLinePerPrintTick) {
    plant.settings.Limits[15] = 0.6f;
    plant.settings.SlumpSettings[1] = 360;
    plant.settings.SlumpSettings[2] = 150;
    plant.settings.SlumpSettings[3] = 20;
    plant.settings.SlumpSettings[4] = 180;
    plant.settings.SlumpFactor = 0.1234567890123;
    plant.scales[8].FuSc = 0;  // a scale without capacity prints its zeros too
    plant.scales[8].Span = 1;
    model.open();
    model.startPrintout();
    std::vector<std::size_t> queuedAt;
    for (int tick = 0; tick < 40 && model.view().printing; ++tick) {
        clock.advanceMs(300);
        model.scanTick();
        queuedAt.push_back(plant.OutQueue.size());
    }
    EXPECT_FALSE(model.view().printing);
    EXPECT_EQ(plant.PrintLineCount, 0);
    // Nothing between two ticks: 0.3 s steps with a 0.6 s interval.
    EXPECT_EQ(queuedAt[0], 0u);
    std::string printed;
    for (const OutItem& item : plant.OutQueue) printed += item.text;
    test::expectGolden("calibration_sheet.txt", printed);
}

}  // namespace
}  // namespace kelmar
