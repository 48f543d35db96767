/*
 * Maps PC keys and on-screen buttons to a keypad of 5 rows by 8 bits, and paces key presses
 * against the plant's scans. KeyHolder queues presses, releases and follow-up work, and lets each
 * through only when the scans allow. Only one new press goes out per scan, and a release goes out
 * only after a scan has seen its key down. VirtualKeypad builds the button grid, whose lamps
 * follow states read through its actions. KeyboardKeys filters the key events of other widgets
 * into the same actions, handling the toggle key and PC-only shortcuts first.
 */
#include "ui/virtual_keypad.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/drag_handle.h"
#include "ui/keyboard_models.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {
namespace {

// A key's caption and the row and bit of the state that lights its lamp; lampRow 0 means the key
// has no lamp.
struct KeyFace {
    const char* caption;
    int lampRow;  // the lamp shown on the key, 0 none
    int lampBit;
};

// Captions of keys r.b by row, and the lamp that tells the key's state: the
// start keys light while their command is awaited, the mode keys while the
// mode is on, the alarm keys while an alarm waits or the buzzer sounds.
const KeyFace kFaces[5][8] = {
    {{"ALARM\nGO", 1, 5}, {"", 0, 0}, {"BZ.\nRESET", 1, 2}, {"", 0, 0},
     {"9", 0, 0}, {"6", 0, 0}, {"3", 0, 0}, {"Enter", 1, 7}},
    {{"7", 0, 0}, {"4", 0, 0}, {"1", 0, 0}, {"0", 0, 0}, {"8", 0, 0}, {".", 0, 0}, {"2", 0, 0}, {"5", 0, 0}},
    {{"→", 0, 0}, {"←", 0, 0}, {"↓", 0, 0}, {"↑", 0, 0},
     {"RESET", 1, 8}, {"수분\n입도", 0, 0}, {"지움", 0, 0}, {"SHIFT", 0, 0}},
    {{"F1", 0, 0}, {"F2", 0, 0}, {"F3", 0, 0}, {"F4", 0, 0}, {"F5", 0, 0}, {"F6", 0, 0}, {"F7", 0, 0}, {"F8", 0, 0}},
    {{"방출\n시작", 2, 2}, {"계량\n시작", 2, 1}, {"자동\n반자동", 2, 5}, {"연속\n작업", 2, 4},
     {"출하\n지령", 2, 3}, {"AUTO\nZERO", 2, 6}, {"ZERO", 0, 0}, {"ZERO\nRESET", 0, 0}},
};

// A flat index 0..39 in row order: key 3.5 gives (3 − 1) × 8 + 5 − 1 = 20. It does no checking, so
// callers test validKey first or pass keys built in range.
std::size_t index(KeypadKey key) { return static_cast<std::size_t>((key.row - 1) * 8 + key.bit - 1); }

bool validKey(KeypadKey key) { return key.row >= 1 && key.row <= 5 && key.bit >= 1 && key.bit <= 8; }

}  // namespace

// The digits follow the keypad's physical layout, not their numeric order: 9, 6 and 3 sit in row 1
// beside Enter, and the other digits in row 2. Return and Enter both give key 1.8.
std::optional<KeypadKey> keypadKeyOf(int qtKey) {
    switch (qtKey) {
        case Qt::Key_7: return KeypadKey{2, 1};
        case Qt::Key_4: return KeypadKey{2, 2};
        case Qt::Key_1: return KeypadKey{2, 3};
        case Qt::Key_0: return KeypadKey{2, 4};
        case Qt::Key_8: return KeypadKey{2, 5};
        case Qt::Key_Period: return KeypadKey{2, 6};
        case Qt::Key_2: return KeypadKey{2, 7};
        case Qt::Key_5: return KeypadKey{2, 8};
        case Qt::Key_9: return KeypadKey{1, 5};
        case Qt::Key_6: return KeypadKey{1, 6};
        case Qt::Key_3: return KeypadKey{1, 7};
        case Qt::Key_Return:
        case Qt::Key_Enter: return KeypadKey{1, 8};
        case Qt::Key_Right: return KeypadKey{3, 1};
        case Qt::Key_Left: return KeypadKey{3, 2};
        case Qt::Key_Down: return KeypadKey{3, 3};
        case Qt::Key_Up: return KeypadKey{3, 4};
        case Qt::Key_Backspace: return KeypadKey{3, 7};
        default: break;
    }
    // F1 to F8 map to row 4, bits 1 to 8, so F3 is key 4.3. Any other key gives no keypad key.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F8) return KeypadKey{4, qtKey - Qt::Key_F1 + 1};
    return std::nullopt;
}

void KeyHolder::press(KeypadKey key) {
    // Invalid keys are rejected before queuing, so they can never hold back the queue.
    if (!validKey(key)) return;
    queue_.push_back(Event{key, true});
    advance();
}

void KeyHolder::letGo(KeypadKey key) {
    if (!validKey(key)) return;
    queue_.push_back(Event{key, false});
    advance();
}

// Both events are queued. The release waits until a scan has seen the press.
void KeyHolder::tap(KeypadKey key) {
    press(key);
    letGo(key);
}

// The work is queued behind any key events already waiting and runs in order with them. An empty
// function is ignored.
void KeyHolder::then(std::function<void()> work) {
    if (!work) return;
    queue_.push_back(Event{KeypadKey{}, false, std::move(work)});
    advance();
}

// Call this after each scan. Held keys count the scan, the marks for pressed or lifted since the
// last scan are cleared, and waiting events get another chance.
void KeyHolder::afterScan() {
    for (Held& h : held_) {
        if (h.down) ++h.scans;
        h.liftedNow = false;
    }
    pressedNow_ = false;
    advance();
}

// Takes the waiting events in order as far as the scans allow; the first that must
// wait for a scan holds back every one behind it.
void KeyHolder::advance() {
    while (!queue_.empty()) {
        if (queue_.front().work) {
            // After a key that went down since the last scan, the work waits for that scan.
            if (pressedNow_) return;
            const std::function<void()> work = std::move(queue_.front().work);
            queue_.pop_front();
            work();
            continue;
        }
        const Event e = queue_.front();
        Held& h = held(e.key);
        if (e.press) {
            // A press for a key that is already down is consumed without effect.
            if (!h.down) {
                // Only one new press per scan, and a key released since the last scan cannot go
                // down again until the next one. This way the scan sees every edge.
                if (pressedNow_ || h.liftedNow) return;
                // The scan count restarts at 0, so this key's release must wait for a full scan.
                h = Held{true, 0, false};
                pressedNow_ = true;
                if (port_.press) port_.press(e.key.row, e.key.bit);
            }
        } else if (h.down) {
            // Trace of tap(): the press goes out at once and the release stops here with scans 0.
            // At the next afterScan the count becomes 1, and the release goes out with liftedNow
            // set.
            if (h.scans == 0) return;
            h = Held{false, 0, true};
            if (port_.release) port_.release(e.key.row, e.key.bit);
        }
        // Only events that took effect or were ignored leave the queue. An event that must wait
        // stays at the front and blocks the ones behind it.
        queue_.pop_front();
    }
}

bool KeyHolder::down(KeypadKey key) const { return validKey(key) && held(key).down; }

VirtualKeypad::VirtualKeypad(KeypadActions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
    setWindowTitle(QStringLiteral("키패드"));
    // StrongFocus lets the keypad itself receive PC keys. Its buttons below take NoFocus so that
    // clicking them does not take that focus away.
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer_ = outer;
    outer->setSpacing(4);
    outer->setContentsMargins(6, 6, 6, 6);
    auto* titleRow = new QHBoxLayout();
    // The title row is the panel's grip: without a window manager there is no title bar.
    auto* title = new DragHandle(QStringLiteral("키패드  (F9: 숨김/보기)"), this);
    title->setObjectName(QStringLiteral("keypadGrip"));
    title->setFont(screenFont("굴림", 8, true, 1.0));
    auto* hide = new QPushButton(QStringLiteral("숨김"), this);
    hide->setObjectName(QStringLiteral("hideKeypad"));
    hide->setFont(screenFont("굴림", 8, true, 1.0));
    hide->setFocusPolicy(Qt::NoFocus);
    connect(hide, &QPushButton::clicked, this, [this] {
        if (actions_.toggleShown) actions_.toggleShown();
    });
    title->setFixedHeight(22);
    hide->setFixedHeight(22);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(hide);
    outer->addLayout(titleRow);
    auto* grid = new QGridLayout();
    grid_ = grid;
    grid->setSpacing(4);
    grid->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(grid);
    for (int r = 1; r <= 5; ++r) {
        for (int b = 1; b <= 8; ++b) {
            const KeypadKey key{r, b};
            // Each of the 40 positions gets a fixed-size button whose tooltip shows its r.b
            // address. Positions with no caption are disabled.
            auto* button = new QPushButton(caption(key), this);
            button->setFont(screenFont("굴림", 9, true, 1.0));
            button->setFixedSize(74, 54);
            fitCaption(button);
            button->setFocusPolicy(Qt::NoFocus);
            button->setToolTip(QStringLiteral("%1.%2").arg(r).arg(b));
            if (caption(key).isEmpty()) button->setEnabled(false);
            // The button's pressed and released signals map to press and letGo, so holding a
            // button down keeps the keypad key down.
            connect(button, &QPushButton::pressed, this, [this, key] { actions_.press(key); });
            connect(button, &QPushButton::released, this, [this, key] { actions_.letGo(key); });
            // The lamp is a small round label in the button's top-right corner. It stays hidden on
            // keys whose face has no lamp.
            auto* lamp = new QLabel(button);
            lamp->setGeometry(60, 4, 10, 10);
            lamp->setVisible(kFaces[r - 1][b - 1].lampRow != 0);
            lamp->setStyleSheet(QStringLiteral("background:#404040; border-radius:5px;"));
            buttons_[index(key)] = button;
            lamps_[index(key)] = lamp;
            grid->addWidget(button, r - 1, b - 1);
        }
    }
    // Brings the lamps into line with the current lamp states before the keypad is first shown.
    refreshLamps();
}

void VirtualKeypad::showFunctionKeys(const FunctionKeyCaptions& captions) {
    // Captions identical to the last ones change nothing, so repeated calls cost no relayout.
    if (captions == functionKeys_) return;
    functionKeys_ = captions;
    for (int n = 1; n <= 8; ++n) {
        const QString what = QString::fromStdString(captions[static_cast<std::size_t>(n - 1)]);
        QPushButton* key = buttons_[index(KeypadKey{4, n})];
        // An empty name restores the plain F-key caption. Otherwise the name goes on a second line
        // under it and also becomes the tooltip.
        key->setText(what.isEmpty() ? caption(KeypadKey{4, n}) : caption(KeypadKey{4, n}) + QLatin1Char('\n') + what);
        fitCaption(key);
        key->setToolTip(what.isEmpty() ? QStringLiteral("4.%1").arg(n) : what);
    }
}

void VirtualKeypad::fitCaption(QPushButton* key) const {
    // The caption smaller where it would not fit its key (a long F-key name on a small key).
    key->setFont(fittedFont(screenFont("굴림", keyPoints_, true, 1.0), key->text(), key->width() - 2 * kKeyPadding,
                            key->height() - 2));
}

// Resizes every key and refits its caption at the new point size. Lamps move to the top-right
// corner: 7 pixels for keys narrower than 50 pixels, otherwise 10. For a 74-pixel key the lamp's
// left edge is 74 − 10 − 3 = 61.
void VirtualKeypad::setKeySize(int width, int height, double points) {
    keyPoints_ = points;
    for (QPushButton* key : buttons_) {
        key->setFixedSize(width, height);
        fitCaption(key);
    }
    const int dot = width < 50 ? 7 : 10;
    for (QLabel* lamp : lamps_) lamp->setGeometry(width - dot - 3, 3, dot, dot);
    adjustSize();
}

void VirtualKeypad::setSpacing(int spacing, int margin) {
    outer_->setSpacing(spacing);
    outer_->setContentsMargins(margin, margin, margin, margin);
    grid_->setSpacing(spacing);
    adjustSize();
}

// placing_ marks moves made by the program, so moveEvent does not report them as moves by the
// operator.
void VirtualKeypad::placeAt(QPoint topLeft) {
    placing_ = true;
    move(topLeft);
    placing_ = false;
}

void VirtualKeypad::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Only moves while the keypad is visible and not made by placeAt are signalled.
    if (!placing_ && isVisible()) emit movedByOperator(pos());
}

// Gives an empty caption for invalid keys and for the blank positions.
QString VirtualKeypad::caption(KeypadKey key) {
    if (!validKey(key)) return {};
    return QString::fromUtf8(kFaces[key.row - 1][key.bit - 1].caption);
}

QPushButton* VirtualKeypad::button(KeypadKey key) const { return validKey(key) ? buttons_[index(key)] : nullptr; }

void VirtualKeypad::refreshLamps() {
    for (int r = 1; r <= 5; ++r) {
        for (int b = 1; b <= 8; ++b) {
            const KeyFace& face = kFaces[r - 1][b - 1];
            if (face.lampRow == 0) continue;
            const std::size_t i = index(KeypadKey{r, b});
            // The lamp is read at the address stored in the face, which can differ from the
            // button's own: button 1.1 shows the state of 1.5.
            const bool on = actions_.lamp(KeypadKey{face.lampRow, face.lampBit});
            // Only lamps whose state changed are restyled.
            if (on == lampShown_[i]) continue;
            lampShown_[i] = on;
            lamps_[i]->setStyleSheet(on ? QStringLiteral("background:#FF2020; border-radius:5px;")
                                        : QStringLiteral("background:#404040; border-radius:5px;"));
        }
    }
}

void VirtualKeypad::keyPressEvent(QKeyEvent* event) {
    // The toggle key acts on the first press only and never reaches the keypad mapping.
    if (event->key() == kKeypadToggleKey && !event->isAutoRepeat()) {
        if (actions_.toggleShown) actions_.toggleShown();
        return;
    }
    const auto key = keypadKeyOf(event->key());
    // Keys with no keypad key go to the default handling.
    if (!key) return QWidget::keyPressEvent(event);
    // Auto-repeat is ignored, so holding a PC key gives one press and, in keyReleaseEvent, one
    // release.
    if (!event->isAutoRepeat()) actions_.press(*key);
}

void VirtualKeypad::keyReleaseEvent(QKeyEvent* event) {
    const auto key = keypadKeyOf(event->key());
    if (!key) return QWidget::keyReleaseEvent(event);
    if (!event->isAutoRepeat()) actions_.letGo(*key);
}

bool KeyboardKeys::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses and releases are filtered; every other event passes through.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
        return QObject::eventFilter(watched, event);
    }
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (keyEvent->key() == kKeypadToggleKey) {
        if (event->type() == QEvent::KeyPress && !keyEvent->isAutoRepeat() && actions_.toggleShown) actions_.toggleShown();
        // Both the press and the release of the toggle key are consumed, whether it was acted on
        // or not.
        return true;
    }
    if (const auto shortcut = pcOnlyKeyOf(keyEvent->key(), keyEvent->modifiers())) {
        // Alt+1, Alt+2, F11, Y and N press no keypad key; their release goes nowhere. Y and N
        // go on to the window too, where a box being typed into may take the letter.
        if (event->type() == QEvent::KeyPress && !keyEvent->isAutoRepeat() && actions_.shortcut) actions_.shortcut(*shortcut);
        if (*shortcut == PcKey::Y || *shortcut == PcKey::N) return QObject::eventFilter(watched, event);
        return true;
    }
    const auto key = keypadKeyOf(keyEvent->key());
    // Keys with no keypad key pass through to the watched widget.
    if (!key) return QObject::eventFilter(watched, event);
    if (!keyEvent->isAutoRepeat()) {
        if (event->type() == QEvent::KeyPress) {
            actions_.press(*key);
        } else {
            actions_.letGo(*key);
        }
    }
    // Mapped keys are consumed even when repeating. Only the first press and the real release
    // reach the actions.
    return true;
}

}  // namespace kelmar::ui
