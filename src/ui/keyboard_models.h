#pragma once
// The PC keyboard on a plant with its real panel keypad: every key with a role
// on the screens is posted to the plant thread, where `pressPcKey` hands it to
// the screen model that takes it. (On the simulated plant the keyboard presses
// the virtual keypad's keys instead, so both paths end in the same model calls.)
#include <QObject>
#include <functional>
#include <optional>

#include "app/pc_keys.h"

namespace kelmar::ui {

/// The plant's name for a PC key (Qt::Key values), with its digit; none for keys
/// without a role. With Alt held, 1 and 2 are the confirmation dialog's shortcuts.
struct MappedKey {
    PcKey key;
    int digit = 0;
};
std::optional<MappedKey> pcKeyOf(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
/// The PC keys the panel's keypad has no key for: Alt+1 and Alt+2 (the confirmation
/// dialog's OK and Cancel), F11 (the I/O monitor), Y and N (the yes/no questions).
std::optional<PcKey> pcOnlyKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);

class KeyboardModels : public QObject {
    Q_OBJECT
public:
    using Post = std::function<void(MappedKey)>;
    explicit KeyboardModels(Post post, QObject* parent = nullptr) : QObject(parent), post_(std::move(post)) {}

    /// One key pressed (Qt::Key values): posted when it has a role; returns whether it was.
    bool press(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Post post_;
};

}  // namespace kelmar::ui
