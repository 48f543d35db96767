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
/// without a role.
struct MappedKey {
    PcKey key;
    int digit = 0;
};
std::optional<MappedKey> pcKeyOf(int qtKey);

class KeyboardModels : public QObject {
    Q_OBJECT
public:
    using Post = std::function<void(MappedKey)>;
    explicit KeyboardModels(Post post, QObject* parent = nullptr) : QObject(parent), post_(std::move(post)) {}

    /// One key pressed (Qt::Key values): posted when it has a role; returns whether it was.
    bool press(int qtKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Post post_;
};

}  // namespace kelmar::ui
