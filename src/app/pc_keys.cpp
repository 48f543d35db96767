/*
 * Routes one PC key to the screen model that owns the keyboard at that moment and reports whether
 * a model took it. pressPcKey asks the confirmation dialog first, then picks a helper by the
 * plant's ScreenNo; dialog screens count only while their dialog is open. Each helper maps keys
 * onto its model's calls and returns false for keys that model does not use. PcKeyQueue hands its
 * keys to pressPcKey one at a time, oldest first.
 */
#include "app/pc_keys.h"

#include "app/application.h"
#include "screens/ammeter_screen.h"
#include "screens/calibration_model.h"
#include "screens/design_editor_model.h"
#include "screens/dosing_screen.h"
#include "screens/environment_screen.h"
#include "screens/dialogs/code_dialog.h"
#include "screens/dialogs/confirm_dialog.h"
#include "screens/dialogs/work_date_dialog.h"
#include "screens/dialogs/yes_no_dialog.h"
#include "screens/main_screen_model.h"
#include "screens/mimic_model.h"
#include "screens/order_entry_model.h"
#include "screens/report_screen_model.h"

namespace kelmar {
namespace {

// The ScreenNo of the main screen, the only screen where the mimic's entry grid and the main
// F-keys receive keys.
constexpr int kMainScreen = 1;

// While the dialog is closed this returns false at once and the key goes on to the screen. Digit,
// point and erase report whether the box took them; Enter, Esc and the OK and Cancel keys always
// count as taken.
bool dialogKey(ConfirmDialog& d, PcKey key, int digit) {
    if (!d.isOpen()) return false;
    switch (key) {
        case PcKey::Digit: return d.typeDigit(digit);
        case PcKey::Point: return d.typePoint();
        case PcKey::Backspace: return d.erase();
        case PcKey::Enter: d.enterKey(); return true;
        case PcKey::Escape: d.escapeKey(); return true;
        case PcKey::F1:
        case PcKey::Alt1: d.ok(); return true;
        case PcKey::F2:
        case PcKey::Alt2: d.cancel(); return true;
        case PcKey::Left:
        case PcKey::Right:
        case PcKey::Up:
        case PcKey::Down:
        case PcKey::F3:
        case PcKey::F4:
        case PcKey::F5:
        case PcKey::F6:
        case PcKey::F7:
        case PcKey::F8:
        case PcKey::F11:
        // These keys return false even while the dialog is open, so pressPcKey offers them to the
        // screen under it.
        case PcKey::Y:
        case PcKey::N: return false;
    }
    // Reached only for a value outside the enum, because the switch names every PcKey.
    return false;
}

bool designKey(DesignEditorModel& d, PcKey key, int digit) {
    // While the editor asks its question, only yes (F1, Y) or no (F2, N, Esc) is taken; every
    // other key returns false and never reaches the entry boxes.
    if (d.view().question.open) {
        if (key == PcKey::F1 || key == PcKey::Y) {
            d.answer(true);
        } else if (key == PcKey::F2 || key == PcKey::N || key == PcKey::Escape) {
            d.answer(false);
        } else {
            return false;
        }
        return true;
    }
    switch (key) {
        case PcKey::Digit: return d.press(EntryKey::Digit, digit);
        case PcKey::Point: return d.press(EntryKey::Point);
        case PcKey::Backspace: return d.press(EntryKey::Erase);
        case PcKey::Enter: return d.press(EntryKey::Enter);
        case PcKey::Right: return d.press(EntryKey::Right);
        case PcKey::Left: return d.press(EntryKey::Left);
        case PcKey::Down: return d.press(EntryKey::Down);
        case PcKey::Up: return d.press(EntryKey::Up);
        case PcKey::Escape: d.escape(); return true;
        case PcKey::F2:
            // As the keypad's F2: an open box closes without committing.
            if (!d.view().boxOpen) return false;
            d.escape();
            return true;
        // F8 closes the editor whether or not a box is open.
        case PcKey::F8: d.close(); return true;
        default: return false;
    }
}

// Enter, Esc, the row moves, F1 and F2 always count as taken; only digit, point and erase pass on
// the model's own answer.
bool orderKey(OrderEntryModel& o, PcKey key, int digit) {
    switch (key) {
        case PcKey::Digit: return o.digit(digit);
        case PcKey::Point: return o.point();
        case PcKey::Backspace: return o.erase();
        case PcKey::Enter: o.enter(); return true;
        case PcKey::Escape: o.escape(); return true;
        case PcKey::Up: o.rowUp(); return true;
        case PcKey::Down: o.rowDown(); return true;
        case PcKey::F1: o.ok(); return true;
        case PcKey::F2: o.cancel(); return true;
        default: return false;
    }
}

// The settings screens while the keyboard's focus is elsewhere (the main window under them):
// F8 still closes them as their end button does, and Esc still leaves an open entry, so a
// click beside a screen never leaves the keyboard without a way back.
template <typename Screen, typename Close, typename Escape>
bool settingsKey(Screen& screen, PcKey key, Close close, Escape escape) {
    // The close member's result is discarded, so F8 counts as taken either way; `close` and
    // `escape` are member pointers such as DosingScreen::close and DosingScreen::leaveBox.
    switch (key) {
        case PcKey::F8: (void)(screen.*close)(); return true;
        case PcKey::Escape: (screen.*escape)(); return true;
        default: return false;
    }
}

// The work date dialog is worked by its scroll bars; the keyboard answers it.
bool workDateKey(WorkDateDialog& d, PcKey key) {
    switch (key) {
        case PcKey::Enter:
        case PcKey::F1: (void)d.confirm(); return true;  // a failure is in the diagnostic log
        case PcKey::Escape:
        case PcKey::F2: d.cancel(); return true;
        default: return false;
    }
}

// The yes/no dialog over a screen: Enter, F1 or Y answers yes; Esc, F2 or N no.
bool yesNoKey(YesNoDialog& d, PcKey key) {
    switch (key) {
        case PcKey::Enter:
        case PcKey::F1:
        case PcKey::Y: d.yes(); return true;
        case PcKey::Escape:
        case PcKey::F2:
        case PcKey::N: d.no(); return true;
        default: return false;
    }
}

bool codeKey(CodeDialog& d, PcKey key, int digit) {
    switch (key) {
        // A digit is typed as its character: digit 7 becomes '7'.
        case PcKey::Digit: return d.typeChar(static_cast<char>('0' + digit));
        case PcKey::Backspace: return d.erase();
        case PcKey::Enter: d.enterKey(); return true;
        case PcKey::Escape:
        // Esc and F8 both close the code dialog; the point and the arrows are not taken.
        case PcKey::F8: d.close(); return true;
        default: return false;
    }
}

bool calibrationKey(CalibrationModel& c, PcKey key, int digit) {
    switch (key) {
        case PcKey::Digit: return c.typeDigit(digit);
        case PcKey::Backspace: return c.eraseDigit();
        case PcKey::Enter: c.enterEntry(); return true;
        // F2 counts as taken only when closeEntry reports that an entry was open.
        case PcKey::F2: return c.closeEntry();
        case PcKey::Escape:
            // An open entry closes first, then the screen.
            if (!c.closeEntry()) c.close();
            return true;
        case PcKey::F8: c.close(); return true;
        default: return false;
    }
}

// Only the entry keys reach the mimic's grid; Esc and the F-keys return false so that mainKey gets
// them.
bool entryKey(MimicEntry& entry, PcKey key, int digit) {
    switch (key) {
        case PcKey::Digit: return entry.press(EntryKey::Digit, digit);
        case PcKey::Point: return entry.press(EntryKey::Point);
        case PcKey::Backspace: return entry.press(EntryKey::Erase);
        case PcKey::Enter: return entry.press(EntryKey::Enter);
        case PcKey::Right: return entry.press(EntryKey::Right);
        case PcKey::Left: return entry.press(EntryKey::Left);
        case PcKey::Down: return entry.press(EntryKey::Down);
        case PcKey::Up: return entry.press(EntryKey::Up);
        default: return false;
    }
}

// Each F-key presses one of the main screen's buttons; F1 and F8 are not mapped here and return
// false.
bool mainKey(MainScreenModel& m, PcKey key) {
    switch (key) {
        case PcKey::F2: m.waterRatioButton(); return true;
        case PcKey::F3: m.mixDesignsButton(); return true;
        case PcKey::F4: m.dosingButton(); return true;
        case PcKey::F5: m.reportsButton(); return true;
        case PcKey::F6: m.environmentButton(); return true;
        case PcKey::F7: m.endOfWorkButton(); return true;
        case PcKey::F11: m.ioMonitorKey(); return true;
        default: return false;
    }
}

// The report screen: F1..F7 select the report captioned with the key, F8 and Esc close.
bool reportKey(ReportScreenModel& r, PcKey key) {
    switch (key) {
        // The report indexes start at 0: F1 selects report 0 and F7 report 6.
        case PcKey::F1: r.select(0); return true;
        case PcKey::F2: r.select(1); return true;
        case PcKey::F3: r.select(2); return true;
        case PcKey::F4: r.select(3); return true;
        case PcKey::F5: r.select(4); return true;
        case PcKey::F6: r.select(5); return true;
        case PcKey::F7: r.select(6); return true;
        case PcKey::F8:
        case PcKey::Escape: r.close(); return true;
        default: return false;
    }
}

// The partial print's range: the two boxes, Enter to move on, F1 OK, F2 or Esc cancel.
bool rangeKey(RangeDialog& d, PcKey key, int digit) {
    switch (key) {
        case PcKey::Digit: return d.typeDigit(digit);
        case PcKey::Point: return d.typePoint();
        case PcKey::Backspace: return d.erase();
        case PcKey::Enter: d.enterKey(); return true;
        case PcKey::F1: d.ok(); return true;
        case PcKey::F2:
        case PcKey::Escape: d.cancel(); return true;
        default: return false;
    }
}

}  // namespace

// Nothing reaches a model before the application has started. Each screen test returns its
// helper's result, so a key is offered to one screen at most. A dialog screen whose dialog is
// closed falls through to the tests after it.
bool pressPcKey(Application& app, PcKey key, int digit) {
    if (!app.started()) return false;
    if (dialogKey(app.confirmDialog(), key, digit)) return true;
    const int screen = app.plant().ScreenNo;
    if (screen == kYesNoDialogScreen && app.yesNoDialog().isOpen()) return yesNoKey(app.yesNoDialog(), key);
    if (screen == kDesignScreenNo) return designKey(app.designEditor(), key, digit);
    if (screen == kOrderEntryScreenNo) return orderKey(app.orderEntry(), key, digit);
    if (screen == kReportsScreen) return reportKey(app.reportScreen(), key);
    // The range dialog answers on either of its two screen numbers, but only while it is open.
    if ((screen == kRangeDialogScreen || screen == kRangeDialogButtonScreen) && app.rangeDialog().isOpen()) return rangeKey(app.rangeDialog(), key, digit);
    if (screen == kCodeDialogScreen) return codeKey(app.codeDialog(), key, digit);
    if (screen == kWorkDateDialogScreen && app.workDateDialog().isOpen()) return workDateKey(app.workDateDialog(), key);
    if (screen == kDosingScreen) return settingsKey(app.dosingScreen(), key, &DosingScreen::close, &DosingScreen::leaveBox);
    if (screen == kEnvironmentScreen)
        return settingsKey(app.environmentScreen(), key, &EnvironmentScreen::saveAndClose, &EnvironmentScreen::escapeKey);
    if (screen == kAmmeterScreen) return settingsKey(app.ammeterScreen(), key, &AmmeterScreen::endSave, &AmmeterScreen::escapeKey);
    if (screen == kCalibrationScreen) return calibrationKey(app.calibration(), key, digit);
    // Any other screen number takes no key.
    if (screen != kMainScreen) return false;
    // The mimic's entry grid gets the key first; only a key it refuses goes to the main screen's
    // F-keys.
    return entryKey(app.mimicModel().entry(), key, digit) || mainKey(app.mainScreenModel(), key);
}

bool PcKeyQueue::handOne(Application& app) {
    if (keys_.empty()) return false;
    // The key is copied, then removed before it is pressed, so a key no model takes is still used
    // up and never offered again; the return value says only that a key waited.
    const Queued next = keys_.front();
    keys_.pop_front();
    (void)pressPcKey(app, next.key, next.digit);
    return true;
}

}  // namespace kelmar
