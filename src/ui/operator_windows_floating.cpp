// The small windows that float over the plant windows (the keypad as a panel, the
// simulator's test weights): where they stand and how they stay in front. A panel PC
// has no window manager: nothing keeps a window on top but raising it again after each
// raise of the plant windows, and nothing gives it a title bar to move it by.
#include <QWidget>
#include <algorithm>
#include <optional>

#include "ui/operator_windows.h"

namespace kelmar::ui {

void OperatorWindows::showTestWeights(QWidget* panel) {
    testWeights_ = panel;
    if (!panel) return;
    panel->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    panel->adjustSize();
    const QSize size = panel->size();
    QPoint at(desktop_.left(), desktop_.bottom() + 1 - size.height());
    if (keypad_) {
        const QRect k(keypadLayout_.topLeft, keypadSizeFor(keypadLayout_));
        const int gap = 8;
        // Beside the keypad, on whichever side the desktop has room; under it when beside the windows.
        if (keypadLayout_.beside) at = QPoint(k.left(), k.bottom() + 1 + gap);
        else if (k.right() + gap + size.width() <= desktop_.right()) at = QPoint(k.right() + 1 + gap, k.bottom() + 1 - size.height());
        else at = QPoint(k.left() - gap - size.width(), k.bottom() + 1 - size.height());
    }
    at.setX(std::clamp(at.x(), desktop_.left(), std::max(desktop_.left(), desktop_.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), desktop_.top(), std::max(desktop_.top(), desktop_.bottom() + 1 - size.height())));
    panel->move(at);
    panel->show();
    panel->raise();
}

std::vector<QWidget*> OperatorWindows::floatingWindows() const {
    std::vector<QWidget*> floating;
    if (keypad_ && !keypadLayout_.beside) floating.push_back(keypad_.get());
    if (testWeights_) floating.push_back(testWeights_);
    return floating;
}

void OperatorWindows::keepFloatingOnTop() {
    // What a floating window must not cover: the open dialogs, and the floating windows
    // already in their places.
    std::vector<QRect> taken;
    for (QWidget* dialog : dialogs()) {
        if (dialog->isVisible()) taken.emplace_back(dialog->mapToGlobal(QPoint(0, 0)), dialog->size());
    }
    const std::size_t dialogCount = taken.size();
    const auto free = [&](const QRect& r) {
        return desktop_.contains(r) &&
               std::none_of(taken.begin(), taken.end(), [&r](const QRect& t) { return r.intersects(t); });
    };
    for (QWidget* window : floatingWindows()) {
        if (!window->isVisible()) continue;
        const QRect frame = window->frameGeometry();
        const bool coversDialog = std::any_of(taken.begin(), taken.begin() + static_cast<std::ptrdiff_t>(dialogCount),
                                              [&frame](const QRect& t) { return frame.intersects(t); });
        if (coversDialog) {
            // The nearest free side of the dialog, or of a window already moved beside it.
            const int gap = 8;
            std::optional<QPoint> to;
            for (std::size_t i = 0; i < taken.size() && !to; ++i) {
                const QRect& t = taken[i];
                for (const QPoint side : {QPoint(t.right() + 1 + gap, frame.top()), QPoint(t.left() - gap - frame.width(), frame.top()),
                                          QPoint(frame.left(), t.bottom() + 1 + gap), QPoint(frame.left(), t.top() - gap - frame.height()),
                                          QPoint(t.left(), t.bottom() + 1 + gap)}) {
                    if (free(QRect(side, frame.size()))) {
                        to = side;
                        break;
                    }
                }
            }
            if (to) {
                const QPoint at = *to + (window->pos() - frame.topLeft());
                if (window == keypad_.get()) keypad_->placeAt(at);  // not the operator's move: not stored
                else window->move(at);
            }
        }
        taken.push_back(window->frameGeometry());
        // Without a window manager nothing keeps a window on top but its raise after each raise of the plant windows.
        window->raise();
    }
}

}  // namespace kelmar::ui
