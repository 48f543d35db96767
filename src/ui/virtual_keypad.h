#pragma once
// The operator panel's keypad on screen, for a plant without the real panel:
// the 40 keys in the panel's five rows of eight (key r.b in row r, column b)
// with the lamps that belong to them, and on F1..F8 what each does on the
// screen in front. A click holds the key down on the simulated card until the
// scan has read it, exactly as a finger on the real key would. The PC
// keyboard's F1..F8, digits, point, Enter, Backspace and arrows press the keypad
// keys of the same role; F9 (or the panel's "숨김") hides and shows the panel.
#include <QWidget>
#include <array>
#include <deque>
#include <functional>
#include <optional>

#include "app/pc_keys.h"
#include "screens/key_map.h"

QT_BEGIN_NAMESPACE
class QPushButton;
class QLabel;
class QGridLayout;
class QVBoxLayout;
QT_END_NAMESPACE

namespace kelmar::ui {

/// A keypad key r.b: row 1..5, bit 1..8.
struct KeypadKey {
    int row = 0;
    int bit = 0;
    bool operator==(const KeypadKey&) const = default;
};

/// The keypad key a PC key stands for (Qt::Key values); none for other keys.
std::optional<KeypadKey> keypadKeyOf(int qtKey);

/// What the keypad reaches: the simulated card's keys and lamps.
struct KeypadPort {
    std::function<void(int row, int bit)> press;
    std::function<void(int row, int bit)> release;
    std::function<bool(int row, int bit)> lamp;
};

/// Keys held for the keypad. Lives on the plant thread; the keypad window and the
/// keyboard filter reach it through commands. The panel's keypad pass takes one new
/// key per scan, so keys typed faster than the scan wait here in the order they came:
/// a key goes down only when no other key has gone down since the last scan, and a
/// key lifted and pressed again stays up through one scan first, so the pass sees
/// every press once. A key is let go only once a scan has seen it down.
class KeyHolder {
public:
    explicit KeyHolder(KeypadPort port) : port_(std::move(port)) {}
    /// A click or key press: the key goes down at once, or after the keys before it.
    void press(KeypadKey key);
    /// The mouse button or PC key comes up: the key is let go once a scan has seen it.
    void letGo(KeypadKey key);
    /// Press and let go, for a click on a key.
    void tap(KeypadKey key);
    /// Work that must come after the keys typed before it (a PC key the panel has no
    /// key for): done once every earlier key has been seen by a scan.
    void then(std::function<void()> work);
    /// Called by the program after every scan: the waiting keys move on by one scan.
    void afterScan();
    bool down(KeypadKey key) const;
    bool lamp(KeypadKey key) const { return port_.lamp && port_.lamp(key.row, key.bit); }
    /// Presses and lettings go still waiting for their turn.
    std::size_t waiting() const { return queue_.size(); }

private:
    struct Held {
        bool down = false;
        int scans = 0;         // scans that have seen it down
        bool liftedNow = false;  // let go since the last scan
    };
    struct Event {
        KeypadKey key;
        bool press = false;
        std::function<void()> work;  // instead of a key
    };
    Held& held(KeypadKey key) { return held_[static_cast<std::size_t>((key.row - 1) * 8 + key.bit - 1)]; }
    const Held& held(KeypadKey key) const { return held_[static_cast<std::size_t>((key.row - 1) * 8 + key.bit - 1)]; }
    void advance();

    KeypadPort port_;
    std::array<Held, 40> held_{};
    std::deque<Event> queue_;
    bool pressedNow_ = false;  // a key went down since the last scan
};

/// What the keypad's widgets do with a key: the press and the letting go are
/// handed to the plant thread (where the `KeyHolder` lives), the lamps are read
/// from the views it published.
struct KeypadActions {
    std::function<void(KeypadKey)> press;
    std::function<void(KeypadKey)> letGo;
    std::function<bool(KeypadKey)> lamp;
    std::function<void()> toggleShown;  // F9 or "숨김": the panel hidden or shown again
    /// A PC key the panel has no key for (Alt+1, Alt+2 of the confirmation dialog,
    /// F11 for the I/O monitor, Y and N for a yes/no question), handed to the screens as it is.
    std::function<void(PcKey)> shortcut;
};

/// Room a key's caption keeps from each side of the key, px.
inline constexpr int kKeyPadding = 3;

/// The PC key that hides and shows the keypad panel.
inline constexpr int kKeypadToggleKey = Qt::Key_F9;

class VirtualKeypad : public QWidget {
    Q_OBJECT
public:
    explicit VirtualKeypad(KeypadActions actions, QWidget* parent = nullptr);

    /// After each tick: the lamps as the program last wrote them.
    void refreshLamps();
    /// After each tick: what F1..F8 do on the screen in front, under their names.
    void showFunctionKeys(const FunctionKeyCaptions& captions);
    /// The keys' size: large beside the plant windows, small as a floating panel.
    void setKeySize(int width, int height, double points);
    /// Space between the keys and around them, px.
    void setSpacing(int spacing, int margin);
    /// The program places the panel: the move that follows is not the operator's.
    void placeAt(QPoint topLeft);

    /// The button of key r.b; used by tests to click it.
    QPushButton* button(KeypadKey key) const;
    /// The caption printed on key r.b.
    static QString caption(KeypadKey key);

signals:
    /// The operator has moved the panel (not the program placing it).
    void movedByOperator(QPoint topLeft);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void fitCaption(QPushButton* key) const;

    KeypadActions actions_;
    QVBoxLayout* outer_ = nullptr;
    QGridLayout* grid_ = nullptr;
    bool placing_ = false;
    double keyPoints_ = 9;
    FunctionKeyCaptions functionKeys_{};
    std::array<QPushButton*, 40> buttons_{};
    std::array<QLabel*, 40> lamps_{};
    std::array<bool, 40> lampShown_{};
};

/// Installed on the operator windows: the PC keys of the keypad's roles press
/// its keys while they are held.
class KeyboardKeys : public QObject {
    Q_OBJECT
public:
    explicit KeyboardKeys(KeypadActions actions, QObject* parent = nullptr)
        : QObject(parent), actions_(std::move(actions)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeypadActions actions_;
};

}  // namespace kelmar::ui
