#include "ui/keyboard_models.h"

#include <QKeyEvent>

namespace kelmar::ui {
namespace {

constexpr int kMainScreen = 1;

int digitOf(int qtKey) { return qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9 ? qtKey - Qt::Key_0 : -1; }

}  // namespace

bool KeyboardModels::press(int qtKey) {
    if (dialogKey(qtKey)) return true;
    if (!models_.plant) return false;
    if (models_.plant->ScreenNo == kDesignScreenNo) return designKey(qtKey);
    if (models_.plant->ScreenNo == kOrderEntryScreenNo) return orderKey(qtKey);
    if (models_.plant->ScreenNo != kMainScreen) return false;
    return entryKey(qtKey) || mainKey(qtKey);
}

bool KeyboardModels::dialogKey(int qtKey) {
    ConfirmDialog* d = models_.confirm;
    if (!d || !d->isOpen()) return false;
    if (const int digit = digitOf(qtKey); digit >= 0) return d->typeDigit(digit);
    switch (qtKey) {
        case Qt::Key_Period: return d->typePoint();
        case Qt::Key_Backspace: return d->erase();
        case Qt::Key_Return:
        case Qt::Key_Enter: d->enterKey(); return true;
        case Qt::Key_Escape: d->escapeKey(); return true;
        case Qt::Key_F1: d->ok(); return true;
        case Qt::Key_F2: d->cancel(); return true;
        default: return false;
    }
}

bool KeyboardModels::entryKey(int qtKey) {
    if (!models_.mimic) return false;
    MimicEntry& entry = models_.mimic->entry();
    if (const int digit = digitOf(qtKey); digit >= 0) return entry.press(EntryKey::Digit, digit);
    switch (qtKey) {
        case Qt::Key_Period: return entry.press(EntryKey::Point);
        case Qt::Key_Backspace: return entry.press(EntryKey::Erase);
        case Qt::Key_Return:
        case Qt::Key_Enter: return entry.press(EntryKey::Enter);
        case Qt::Key_Right: return entry.press(EntryKey::Right);
        case Qt::Key_Left: return entry.press(EntryKey::Left);
        case Qt::Key_Down: return entry.press(EntryKey::Down);
        case Qt::Key_Up: return entry.press(EntryKey::Up);
        default: return false;
    }
}

bool KeyboardModels::designKey(int qtKey) {
    DesignEditorModel* d = models_.designs;
    if (!d) return false;
    if (d->view().question.open) {
        if (qtKey == Qt::Key_F1 || qtKey == Qt::Key_Y) d->answer(true);
        else if (qtKey == Qt::Key_F2 || qtKey == Qt::Key_N || qtKey == Qt::Key_Escape) d->answer(false);
        else return false;
        return true;
    }
    if (const int digit = digitOf(qtKey); digit >= 0) return d->press(EntryKey::Digit, digit);
    switch (qtKey) {
        case Qt::Key_Period: return d->press(EntryKey::Point);
        case Qt::Key_Backspace: return d->press(EntryKey::Erase);
        case Qt::Key_Return:
        case Qt::Key_Enter: return d->press(EntryKey::Enter);
        case Qt::Key_Right: return d->press(EntryKey::Right);
        case Qt::Key_Left: return d->press(EntryKey::Left);
        case Qt::Key_Down: return d->press(EntryKey::Down);
        case Qt::Key_Up: return d->press(EntryKey::Up);
        case Qt::Key_Escape: d->escape(); return true;
        case Qt::Key_F2:
            // As the keypad's F2: an open box closes without committing.
            if (!d->view().boxOpen) return false;
            d->escape();
            return true;
        case Qt::Key_F8: d->close(); return true;
        default: return false;
    }
}

bool KeyboardModels::orderKey(int qtKey) {
    OrderEntryModel* o = models_.orderEntry;
    if (!o) return false;
    if (const int digit = digitOf(qtKey); digit >= 0) return o->digit(digit);
    switch (qtKey) {
        case Qt::Key_Period: return o->point();
        case Qt::Key_Backspace: return o->erase();
        case Qt::Key_Return:
        case Qt::Key_Enter: o->enter(); return true;
        case Qt::Key_Escape: o->escape(); return true;
        case Qt::Key_Up: o->rowUp(); return true;
        case Qt::Key_Down: o->rowDown(); return true;
        case Qt::Key_F1: o->ok(); return true;
        case Qt::Key_F2: o->cancel(); return true;
        default: return false;
    }
}

bool KeyboardModels::mainKey(int qtKey) {
    MainScreenModel* m = models_.main;
    if (!m) return false;
    switch (qtKey) {
        case Qt::Key_F2: m->waterRatioButton(); return true;
        case Qt::Key_F3: m->mixDesignsButton(); return true;
        case Qt::Key_F4: m->dosingButton(); return true;
        case Qt::Key_F5: m->reportsButton(); return true;
        case Qt::Key_F6: m->environmentButton(); return true;
        case Qt::Key_F7: m->endOfWorkButton(); return true;
        default: return false;
    }
}

bool KeyboardModels::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat()) return QObject::eventFilter(watched, event);
    return press(key->key()) || QObject::eventFilter(watched, event);
}

}  // namespace kelmar::ui
