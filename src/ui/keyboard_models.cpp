/*
 * Maps Qt key codes to the plant's PC keys and posts each mapped key through the callback. As an
 * event filter it does this for key presses before the watched object sees them.
 */
#include "ui/keyboard_models.h"

#include <QKeyEvent>

namespace kelmar::ui {

std::optional<PcKey> pcOnlyKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (qtKey == Qt::Key_F11) return PcKey::F11;
    if (qtKey == Qt::Key_Y && !modifiers.testFlag(Qt::AltModifier)) return PcKey::Y;
    if (qtKey == Qt::Key_N && !modifiers.testFlag(Qt::AltModifier)) return PcKey::N;
    // With Alt held, Y and N get past the checks above and still map through the switch in
    // pcKeyOf.
    if (!modifiers.testFlag(Qt::AltModifier)) return std::nullopt;
    if (qtKey == Qt::Key_1) return PcKey::Alt1;
    if (qtKey == Qt::Key_2) return PcKey::Alt2;
    return std::nullopt;
}

std::optional<MappedKey> pcKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
    // The PC-only shortcuts are tried first, so Alt+1 becomes Alt1 rather than digit 1.
    if (const auto shortcut = pcOnlyKeyOf(qtKey, modifiers)) return MappedKey{*shortcut};
    // Qt numbers Key_0 to Key_9 consecutively, so Key_7 gives digit 7.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return MappedKey{PcKey::Digit, qtKey - Qt::Key_0};
    switch (qtKey) {
        case Qt::Key_Period: return MappedKey{PcKey::Point};
        case Qt::Key_Backspace: return MappedKey{PcKey::Backspace};
        case Qt::Key_Return:
        case Qt::Key_Enter: return MappedKey{PcKey::Enter};
        case Qt::Key_Escape: return MappedKey{PcKey::Escape};
        case Qt::Key_Right: return MappedKey{PcKey::Right};
        case Qt::Key_Left: return MappedKey{PcKey::Left};
        case Qt::Key_Down: return MappedKey{PcKey::Down};
        case Qt::Key_Up: return MappedKey{PcKey::Up};
        case Qt::Key_F1: return MappedKey{PcKey::F1};
        case Qt::Key_F2: return MappedKey{PcKey::F2};
        case Qt::Key_F3: return MappedKey{PcKey::F3};
        case Qt::Key_F4: return MappedKey{PcKey::F4};
        case Qt::Key_F5: return MappedKey{PcKey::F5};
        case Qt::Key_F6: return MappedKey{PcKey::F6};
        case Qt::Key_F7: return MappedKey{PcKey::F7};
        case Qt::Key_F8: return MappedKey{PcKey::F8};
        case Qt::Key_Y: return MappedKey{PcKey::Y};
        case Qt::Key_N: return MappedKey{PcKey::N};
        default: return std::nullopt;
    }
}

bool KeyboardModels::press(int qtKey, Qt::KeyboardModifiers modifiers) {
    const std::optional<MappedKey> key = pcKeyOf(qtKey, modifiers);
    // With no mapping or no callback, nothing is posted and the result is false.
    if (!key || !post_) return false;
    post_(*key);
    return true;
}

bool KeyboardModels::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Auto-repeat presses are passed on unhandled, so holding a key down posts it only once.
    if (key->isAutoRepeat()) return QObject::eventFilter(watched, event);
    // A posted key returns true, which stops the event here; other keys go on to the default
    // filter.
    return press(key->key(), key->modifiers()) || QObject::eventFilter(watched, event);
}

}  // namespace kelmar::ui
