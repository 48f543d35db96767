#include "app/pc_keys.h"

#include "app/application.h"
#include "screens/design_editor_model.h"
#include "screens/dialogs/confirm_dialog.h"
#include "screens/main_screen_model.h"
#include "screens/mimic_model.h"
#include "screens/order_entry_model.h"

namespace kelmar {
namespace {

constexpr int kMainScreen = 1;

bool dialogKey(ConfirmDialog& d, PcKey key, int digit) {
    if (!d.isOpen()) return false;
    switch (key) {
        case PcKey::Digit: return d.typeDigit(digit);
        case PcKey::Point: return d.typePoint();
        case PcKey::Backspace: return d.erase();
        case PcKey::Enter: d.enterKey(); return true;
        case PcKey::Escape: d.escapeKey(); return true;
        case PcKey::F1: d.ok(); return true;
        case PcKey::F2: d.cancel(); return true;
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
        case PcKey::Y:
        case PcKey::N: return false;
    }
    return false;
}

bool designKey(DesignEditorModel& d, PcKey key, int digit) {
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
        case PcKey::F8: d.close(); return true;
        default: return false;
    }
}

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

bool mainKey(MainScreenModel& m, PcKey key) {
    switch (key) {
        case PcKey::F2: m.waterRatioButton(); return true;
        case PcKey::F3: m.mixDesignsButton(); return true;
        case PcKey::F4: m.dosingButton(); return true;
        case PcKey::F5: m.reportsButton(); return true;
        case PcKey::F6: m.environmentButton(); return true;
        case PcKey::F7: m.endOfWorkButton(); return true;
        default: return false;
    }
}

}  // namespace

bool pressPcKey(Application& app, PcKey key, int digit) {
    if (!app.started()) return false;
    if (dialogKey(app.confirmDialog(), key, digit)) return true;
    const int screen = app.plant().ScreenNo;
    if (screen == kDesignScreenNo) return designKey(app.designEditor(), key, digit);
    if (screen == kOrderEntryScreenNo) return orderKey(app.orderEntry(), key, digit);
    if (screen != kMainScreen) return false;
    return entryKey(app.mimicModel().entry(), key, digit) || mainKey(app.mainScreenModel(), key);
}

}  // namespace kelmar
