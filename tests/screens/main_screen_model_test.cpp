// The main screen model: the focus guard, the hand-entry grid and its Enter
// routine, the batch number buttons, the work date and calibration buttons and
// the I/O monitor.
#include "screens/main_screen_model.h"

#include <gtest/gtest.h>

#include <string>

#include "config/access_code.h"
#include "screens/keypad_rig.h"

namespace kelmar {
namespace {

using testing::KeypadRig;

// While another screen is in front the guarded buttons only hand the focus
// back; the mode labels still act.
TEST(FocusGuard, ButtonsGiveTheFocusBackToTheScreenInFront) {
    // screenNo and focusSlot describe what is in front before the press. expected and slotAfter
    // are the focus request and the slot that the guard leaves behind.
    struct Case {
        const char* intent;
        int screenNo;
        int focusSlot;
        bool beltDialog;  // the number dialog is open with its box (else the end-of-work one)
        FocusTarget expected;
        int slotAfter;
    };
    // On screens 2 and 3 the slot stays 0. For the number dialog the slot moves from OK to the
    // box, and for the question dialog from Cancel to OK. On the order entry screen the slot is
    // kept as it was.
    const Case cases[] = {
        {"mix design editor: its design grid", 2, 0, false, FocusTarget::DesignGrid, 0},
        {"dosing settings: the dosing grid", 3, 0, false, FocusTarget::DosingGrid, 0},
        {"number dialog: its box", kConfirmDialogScreen, kSlotDialogOk, true, FocusTarget::DialogBox, kSlotDialogBox},
        {"question dialog: its OK button", kConfirmDialogScreen, kSlotDialogCancel, false, FocusTarget::DialogOk,
         kSlotDialogOk},
        {"order entry, volume field", 6, 2, false, FocusTarget::OrderVolume, 2},
        {"order entry, nothing the keypad knows: the third button", 6, 9, false, FocusTarget::OrderThirdButton, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        KeypadRig r;
        int opened = 0;
        r.mainScreen.setScreenOpener(Screen::Reports, [&] { ++opened; });
        // Only the confirm-dialog cases open a real dialog. openBeltTime opens one with a box and
        // openEndOfWork one without, and their caption is captured next for comparison.
        if (c.screenNo == kConfirmDialogScreen) {
            c.beltDialog ? r.confirm.openBeltTime() : r.confirm.openEndOfWork();
        }
        r.plant.ScreenNo = c.screenNo;
        r.plant.FocusSlot = c.focusSlot;
        const std::string caption = r.confirm.view().caption;
        // The lamp value is read before any press, so the toggle at the end can be shown to change
        // it.
        const int autoZero = r.plant.panel.Lamp[2][bitOf(Lamp::AutoZero)];

        r.mainScreen.waterRatioButton();
        EXPECT_EQ(r.mainScreen.state().focus.target, c.expected);
        EXPECT_EQ(r.plant.FocusSlot, c.slotAfter);
        EXPECT_EQ(r.plant.ScreenNo, c.screenNo);
        EXPECT_EQ(r.confirm.view().caption, caption) << "no dialog opened";
        // serial counts focus requests. Each of the four guarded presses below must add exactly
        // one request and nothing else: no screen opener runs, no I/O monitor shows and no work
        // date dialog opens.
        const int requests = r.mainScreen.state().focus.serial;
        r.mainScreen.reportsButton();
        r.mainScreen.beltTimeLabel();
        r.mainScreen.workDateLabel();
        r.mainScreen.previousValueDoubleClick();
        EXPECT_EQ(opened, 0);
        EXPECT_FALSE(r.ioMonitor.shown());
        EXPECT_EQ(r.mainScreen.state().focus.serial, requests + 4);
        EXPECT_FALSE(r.workDate.isOpen());

        // The toggle goes through commands rather than the main screen model and is not guarded by
        // the screen in front.
        r.commands.toggleAutoZero();
        EXPECT_NE(r.plant.panel.Lamp[2][bitOf(Lamp::AutoZero)], autoZero) << "the mode labels act on any screen";
    }
}

TEST(FocusGuard, OnTheMainScreenTheButtonsOpenTheirScreens) {
    KeypadRig r;
    int opened = 0;
    r.mainScreen.setScreenOpener(Screen::Environment, [&] {
        ++opened;
        // The opener moves ScreenNo to 5 itself, standing in for the opened screen. The status
        // label text is set by environmentButton.
        r.plant.ScreenNo = 5;
    });
    // The print grid gets the focus first, so the test shows that opening a screen moves the focus
    // request to the order panel.
    r.mainScreen.printEntry().focusGrid(0);
    r.mainScreen.environmentButton();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(r.mainView.labels[kStatusLabel].text, "[환경설정작업]");
    EXPECT_EQ(r.mainScreen.state().focus.target, FocusTarget::OrderPanel);

    // No opener is registered for the mix design screen. With the main screen back in front, the
    // button changes nothing and the status label keeps the environment text.
    r.plant.ScreenNo = 1;
    r.mainScreen.mixDesignsButton();
    EXPECT_EQ(r.mainView.labels[kStatusLabel].text, "[환경설정작업]") << "no mix design screen yet: nothing";
}

// Digits, '.', 'E' Enter, 'R' / 'L' cursor right / left, '<' erase.
void pressKeys(PrintEntry& entry, const std::string& keys) {
    // Every character is matched against every branch, and characters outside the listed set are
    // skipped without notice.
    for (char c : keys) {
        if (c >= '0' && c <= '9') entry.press(EntryKey::Digit, c - '0');
        if (c == '.') entry.press(EntryKey::Point);
        if (c == 'E') entry.press(EntryKey::Enter);
        if (c == 'R') entry.press(EntryKey::Right);
        if (c == 'L') entry.press(EntryKey::Left);
        if (c == '<') entry.press(EntryKey::Erase);
    }
}

// One delivery typed in cell by cell, with the values each cell refuses.
TEST(PrintEntryGrid, CellsTakeTheirValuesInTurn) {
    KeypadRig r;
    // The third field of the design row, 25-18.0-120, is the name that code 25 puts into column 1.
    r.plant.designTable.push_back(DesignRow{"25", "1", "25-18.0-120", "40", "0", "3", ""});
    PrintEntry& entry = r.mainScreen.printEntry();
    entry.focusGrid(0);

    // The name cell comes from the design table: the cursor steps over it both ways.
    pressKeys(entry, "R");
    // Column 1 is the name, so Right from column 0 lands on 2 and Left from 2 lands back on 0.
    EXPECT_EQ(entry.view().cursorCol, 2);
    pressKeys(entry, "L");
    EXPECT_EQ(entry.view().cursorCol, 0);

    pressKeys(entry, "25");
    // The first digit opens the box and moves FocusSlot to the box. The previous value label shows
    // the cell being replaced, which is empty here.
    EXPECT_TRUE(entry.boxOpen());
    EXPECT_EQ(r.plant.FocusSlot, kSlotPrintBox);
    EXPECT_EQ(r.mainView.previousValue.text, "") << "the cell being replaced";
    pressKeys(entry, "RE");  // the cursor keys do nothing in the box; Enter commits
    // Code 25 is zero-padded to four characters and its name is copied in from the design table.
    // The cursor then skips the name and lands on column 2.
    EXPECT_EQ(entry.view().grid.at(0, 0), "0025");
    EXPECT_EQ(entry.view().grid.at(0, 1), "25-18.0-120");
    EXPECT_EQ(entry.view().cursorCol, 2);
    EXPECT_EQ(r.plant.FocusSlot, kSlotPrintGrid);
    EXPECT_EQ(r.mainView.previousValue.text, "기존값");

    // Volumes 0 and 10 are refused and the cursor stays on column 2, so only values between them
    // are taken.
    pressKeys(entry, "0E");
    EXPECT_EQ(entry.view().grid.at(0, 2), "") << "a volume of 0 is refused";
    EXPECT_EQ(entry.view().cursorCol, 2);
    pressKeys(entry, "10E");
    EXPECT_EQ(entry.view().grid.at(0, 2), "") << "10 m3 is refused";
    // The second point is dropped. The box reads 2.50 at four characters and commits without an
    // Enter, and the cursor moves to column 3.
    pressKeys(entry, "2.5.0");  // the box commits at four characters
    EXPECT_EQ(entry.view().grid.at(0, 2), "2.50");
    EXPECT_EQ(entry.view().cursorCol, 3);

    // Column 3 drops the point, so 12 followed by Enter commits as 0012.
    pressKeys(entry, "12.E");
    EXPECT_EQ(entry.view().grid.at(0, 3), "0012") << "no point outside the volume";
    EXPECT_EQ(entry.view().cursorCol, 4);

    // Column 4 is a four-digit hour and minute that commits at its fourth digit. 2460 and 2400 are
    // refused and keep the grid focus. 0930 is taken and, being the last column, clears FocusSlot
    // and requests the save button.
    pressKeys(entry, "2460");
    EXPECT_EQ(entry.view().grid.at(0, 4), "") << "minute 60 is refused";
    pressKeys(entry, "2400");
    EXPECT_EQ(entry.view().grid.at(0, 4), "") << "hour 24 is refused";
    EXPECT_EQ(r.plant.FocusSlot, kSlotPrintGrid);
    pressKeys(entry, "0930");
    EXPECT_EQ(entry.view().grid.at(0, 4), "0930");
    EXPECT_EQ(r.plant.FocusSlot, 0);
    EXPECT_EQ(r.mainScreen.state().focus.target, FocusTarget::SavePrintButton);

    // An unknown code is written, the name of the earlier design goes and the grid says why.
    entry.focusGrid(0);
    // Code 7 has no design row. The code is still written, the old name is cleared and the notice
    // names code 7.
    pressKeys(entry, "7E");
    EXPECT_EQ(entry.view().grid.at(0, 0), "0007");
    EXPECT_EQ(entry.view().grid.at(0, 1), "");
    EXPECT_EQ(entry.view().notice, unknownDesignNotice(7));

    // Enter on the grid: past the name, and from the time to the save button.
    entry.focusGrid(0);
    // Enter without a box moves from column 0 past the name to column 2. At column 4 Right goes
    // nowhere, and Enter leaves the grid with slot 0.
    pressKeys(entry, "E");
    EXPECT_EQ(entry.view().cursorCol, 2);
    entry.focusGrid(4);
    pressKeys(entry, "RE");
    EXPECT_EQ(entry.view().cursorCol, 4);
    EXPECT_EQ(r.plant.FocusSlot, 0);
}

TEST(MainScreenButtons, BatchNumberCountsDownToZeroAndUp) {
    KeypadRig r;
    // From 1, two presses stop at 0 instead of going to -1, and one press up gives 1. Each press
    // also clears FocusSlot and requests the print panel.
    r.plant.BatchNo = 1;
    r.plant.FocusSlot = kSlotPrintGrid;
    r.mainScreen.batchNumberDown();
    r.mainScreen.batchNumberDown();
    EXPECT_EQ(r.plant.BatchNo, 0);
    EXPECT_EQ(r.mainView.labels[kBatchNumberLabel].text, "0");
    r.mainScreen.batchNumberUp();
    EXPECT_EQ(r.plant.BatchNo, 1);
    EXPECT_EQ(r.mainView.labels[kBatchNumberLabel].text, "1");
    EXPECT_EQ(r.plant.FocusSlot, 0);
    EXPECT_EQ(r.mainScreen.state().focus.target, FocusTarget::PrintPanel);
}

TEST(MainScreenButtons, WorkDateOpensOnlyWithNoOrderQueued) {
    KeypadRig r;
    r.plant.WorkDate = "20260305";
    // A nonzero SN in orders[2] counts as a queued order, so neither the label nor the button
    // opens the dialog.
    r.plant.orders[2].SN = 31;
    r.mainScreen.workDateLabel();
    r.mainScreen.workPanelButton();
    EXPECT_FALSE(r.workDate.isOpen());

    r.plant.orders[2] = OrderEntry{};
    // With orders[2] reset to a default entry, the button opens the dialog, which splits the
    // eight-character WorkDate into year, month and day texts.
    r.mainScreen.workPanelButton();
    EXPECT_TRUE(r.workDate.isOpen());
    EXPECT_EQ(r.plant.ScreenNo, kWorkDateDialogScreen);
    EXPECT_EQ(r.workDate.view().yearText, "2026년");
    EXPECT_EQ(r.workDate.view().monthText, "03월");
    EXPECT_EQ(r.workDate.view().dayText, "05일");
}

TEST(MainScreenButtons, CalibrationOpensOnlyWithAnAccessCode) {
    KeypadRig r;
    // The codes must be prepared before any check. The first typed code is refused and the second
    // is accepted.
    ASSERT_TRUE(prepareAccessCodes(r.settings));
    std::string opened;
    r.mainScreen.setCalibrationOpener([&](const std::string& code) {
        opened = code;
        r.plant.ScreenNo = 7;
    });
    for (const char* typed : {"1234", "6392"}) {
        SCOPED_TRACE(typed);
        r.mainScreen.calibrationButton();
        ASSERT_TRUE(r.code.isOpen());
        EXPECT_TRUE(r.code.view().masked);
        EXPECT_EQ(r.code.view().caption, " 분동작업 권한 확인코드를 입력하세요");
        // Every typed character is shown masked: four characters give four stars.
        for (const char* c = typed; *c != '\0'; ++c) r.code.typeChar(*c);
        EXPECT_EQ(r.code.view().shown, "****");
        r.code.enterKey();
        EXPECT_FALSE(r.code.isOpen());
        EXPECT_TRUE(opened.empty()) << "the code is checked away from the plant thread";
        r.mainScreen.waitForAccessCheck();
        // The opener runs only after the background check has finished and an accessCodeTick has
        // delivered its result to the plant thread.
        r.mainScreen.accessCodeTick(0);
    }
    EXPECT_EQ(opened, "6392") << "only the right code opened the calibration";
    EXPECT_EQ(r.plant.ScreenNo, 7);
    EXPECT_EQ(r.mainView.labels[kStatusLabel].text, "[분동 설정작업]");
}

// After five wrong codes the dialog says that no code is taken for a minute, and
// even the right one does not open the screen until the minute has passed.
TEST(MainScreenButtons, FiveWrongCodesAreToldAndRefuseTriesForAMinute) {
    KeypadRig r;
    ASSERT_TRUE(prepareAccessCodes(r.settings));
    int opened = 0;
    r.mainScreen.setCalibrationOpener([&](const std::string&) { ++opened; });
    // Each try ticks at now before the press, so the lockout sees the current time. It then types,
    // waits for the check and ticks again to deliver the result.
    const auto tryCode = [&](const char* typed, double now) {
        r.mainScreen.accessCodeTick(now);
        r.mainScreen.calibrationButton();
        for (const char* c = typed; *c != '\0'; ++c) r.code.typeChar(*c);
        r.code.enterKey();
        r.mainScreen.waitForAccessCheck();
        r.mainScreen.accessCodeTick(now);
    };
    // Five wrong codes, all at time 100.
    for (int i = 0; i < 5; ++i) tryCode("1234", 100);
    ASSERT_TRUE(r.code.isOpen()) << "the fifth wrong code is answered at once";
    EXPECT_EQ(r.code.view().caption, kAccessLockedCaption);
    r.code.close();
    // At 130, only 30 s after the lockout began, the button shows the locked caption again, and
    // even the right code opens nothing. At 160, 60 s after 100, the right code opens calibration
    // once.
    r.mainScreen.accessCodeTick(130);
    r.mainScreen.calibrationButton();
    EXPECT_EQ(r.code.view().caption, kAccessLockedCaption);
    r.code.close();
    tryCode("6392", 130);
    EXPECT_EQ(opened, 0);
    tryCode("6392", 160);
    EXPECT_EQ(opened, 1);
}

TEST(MainScreenButtons, IoMonitorOpensOnTheMainScreenAndClosingRestoresThePreviousValue) {
    KeypadRig r;
    r.mainView.previousValue.text = "12.5";
    // A double click on the previous value label on the main screen shows the monitor. Closing it
    // puts the label back to its resting text.
    r.mainScreen.previousValueDoubleClick();
    EXPECT_TRUE(r.ioMonitor.shown());
    r.mainScreen.closeIoMonitor();
    EXPECT_FALSE(r.ioMonitor.shown());
    EXPECT_EQ(r.mainView.previousValue.text, "기존값");

    // With a box open the label keeps the value it replaces.
    r.mainScreen.printEntry().focusGrid(3);
    // focusGrid(3) and a digit open a box, which sets the label to the replaced cell, empty here.
    // Closing the monitor then restores that text and not the resting one.
    r.mainScreen.printEntry().press(EntryKey::Digit, 4);
    r.mainScreen.previousValueDoubleClick();
    r.mainScreen.closeIoMonitor();
    EXPECT_EQ(r.mainView.previousValue.text, "");
}

}  // namespace
}  // namespace kelmar
