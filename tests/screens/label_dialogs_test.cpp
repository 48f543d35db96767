// The yes/no dialog and the spare label dialog.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "config/settings_block.h"
#include "screens/dialogs/spare_label_dialog.h"
#include "screens/dialogs/yes_no_dialog.h"

namespace kelmar {
namespace {

// Each case presses one button and checks four things. The callback gets the matching answer.
// ScreenNo goes back to 2, the screen that was in front. FocusSlot is reset to 0. The dialog
// reports itself closed.
TEST(YesNoDialog, FirstButtonAnswersYesSecondNoAndTheOpenerIsInFrontAgain) {
    struct Case {
        bool pressYes;
        bool answer;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        Plant plant;
        plant.ScreenNo = 2;
        plant.FocusSlot = 5;
        YesNoDialog dialog{plant};
        std::optional<bool> answer;
        // While the dialog is open, ScreenNo reads kYesNoDialogScreen. The test then expects the
        // same value 2 that is passed here once an answer has been given.
        dialog.open("배합코드[0001]인 계절코드를 모두 삭제하시겠습니까?", 2, [&](bool yes) { answer = yes; });
        EXPECT_EQ(plant.ScreenNo, kYesNoDialogScreen);
        EXPECT_EQ(dialog.view().caption, "배합코드[0001]인 계절코드를 모두 삭제하시겠습니까?");
        c.pressYes ? dialog.yes() : dialog.no();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, c.answer);
        EXPECT_EQ(plant.ScreenNo, 2);
        EXPECT_EQ(plant.FocusSlot, 0);
        EXPECT_FALSE(dialog.isOpen());

        // The answer is cleared first, so any callback fired by the late click below would show up
        // as a value.
        answer.reset();
        dialog.yes();  // a second click on a closed dialog answers nothing
        EXPECT_FALSE(answer.has_value());
    }
}

// The callback reopens the dialog from inside itself. The test requires that reopen to survive the
// answer that triggered it, so after yes() the dialog is open with the second caption.
TEST(YesNoDialog, AnOpenerMayAskAgainFromItsAnswer) {
    Plant plant;
    YesNoDialog dialog{plant};
    int asked = 0;
    // A std::function is used so the lambda can hand itself to open through the reference capture.
    // asked counts the answers and allows a reopen only on the first one.
    std::function<void(bool)> ask = [&](bool) {
        if (++asked < 2) dialog.open("다시?", 1, ask);
    };
    dialog.open("처음?", 1, ask);
    dialog.yes();
    EXPECT_TRUE(dialog.isOpen()) << "opened again from inside the answer";
    EXPECT_EQ(dialog.view().caption, "다시?");
    dialog.no();
    // Two answers in all: the first reopened the dialog, and the second stopped because asked had
    // reached 2.
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(dialog.isOpen());
}

// Rows map to setting texts through spareLabelText: row 1 gives 26, row 2 gives 27, row 3 gives 54
// and row 6 gives 57. Typed text is trimmed, and an empty or all-space entry leaves the caption at
// SPARE plus the row number.
TEST(SpareLabelDialog, EnterStoresTheTrimmedCaptionInItsSettingText) {
    struct Case {
        int row;
        const char* typed;
        int text;             // the setting text of the row
        const char* caption;  // what label and text hold afterwards
    };
    const Case cases[] = {
        {1, "  2호 사일로 ", 26, "2호 사일로"},
        {2, "", 27, "SPARE2"},
        {3, "   ", 54, "SPARE3"},
        {6, "현장메모", 57, "현장메모"},
    };
    for (const Case& c : cases) {
        Plant plant;
        // Every default text is loaded, because the loop over the other rows below expects
        // SPARE<n> in each untouched spare text.
        for (int n = 1; n <= kSettingTexts; ++n) plant.settings.Texts[n] = defaultSettingText(n);
        MainScreenView main;
        SpareLabelDialog dialog{plant, main};
        dialog.open(c.row);
        EXPECT_EQ(plant.ScreenNo, kSpareLabelDialogScreen);
        EXPECT_EQ(dialog.view().row, c.row);
        EXPECT_EQ(spareLabelText(c.row), c.text);
        EXPECT_TRUE(dialog.view().boxFocused);
        dialog.typeText(c.typed);
        dialog.enterKey();
        // One Enter puts the caption in three places: the setting text, the main screen's spare
        // label and the dialog's caption list at index row - 1.
        EXPECT_EQ(plant.settings.Texts[c.text], c.caption) << "row " << c.row;
        EXPECT_EQ(main.labels[spareLabelName(c.row)].text, c.caption);
        EXPECT_EQ(dialog.view().captions[c.row - 1], c.caption);
        // The other rows keep their defaults.
        for (int n = 1; n <= kSpareLabels; ++n) {
            if (n != c.row) {
                EXPECT_EQ(plant.settings.Texts[spareLabelText(n)], "SPARE" + std::to_string(n));
            }
        }
        // Closing puts screen 1 in front.
        dialog.close();
        EXPECT_EQ(plant.ScreenNo, 1);
    }
}

TEST(SpareLabelDialog, EscapeAndEraseStoreNothing) {
    Plant plant;
    plant.settings.Texts[26] = "SPARE1";
    MainScreenView main;
    SpareLabelDialog dialog{plant, main};
    dialog.open(1);
    dialog.typeText("사일로");
    // erase reports true because the focused box still had text to remove.
    EXPECT_TRUE(dialog.erase());
    EXPECT_EQ(dialog.view().boxText, "사일") << "a Korean character goes back whole";
    // Escape takes the focus from the box, so typing then returns false and Enter stores nothing.
    // Text 26 keeps SPARE1 and no main label is created.
    dialog.escapeKey();
    EXPECT_FALSE(dialog.view().boxFocused);
    EXPECT_FALSE(dialog.typeText("x")) << "the box has lost the focus";
    dialog.enterKey();
    EXPECT_EQ(plant.settings.Texts[26], "SPARE1");
    EXPECT_EQ(main.labels.count(spareLabelName(1)), 0u);
}

}  // namespace
}  // namespace kelmar
