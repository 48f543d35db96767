#pragma once
// The work date dialog drawn over the main screen: year, month and day, each
// stepped with its own buttons as the dialog's scroll bars are, and "확인" /
// "취소".
#include <functional>

#include "screens/dialogs/work_date_dialog.h"
#include "ui/label_widget.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

/// What the dialog's buttons do. `step` moves the year (0), month (1) or day (2)
/// by `delta` from the value the dialog holds when the command runs.
struct WorkDateDialogActions {
    std::function<void(int field, int delta)> step;
    std::function<void()> confirm;
    std::function<void()> cancel;
};

class WorkDateDialogWidget : public TwipCanvas {
    Q_OBJECT
public:
    static constexpr int kWidth = 7200;
    static constexpr int kHeight = 3600;

    WorkDateDialogWidget(const WorkDateDialogView& view, WorkDateDialogActions actions, QWidget* parent = nullptr);
    /// After each tick.
    void refresh();
    /// The title bar as drawn: the opener's caption.
    QString title() const { return title_->drawnText(); }

private:
    const WorkDateDialogView& view_;
    WorkDateDialogActions actions_;
    LabelWidget* title_ = nullptr;
    LabelWidget* year_ = nullptr;
    LabelWidget* month_ = nullptr;
    LabelWidget* day_ = nullptr;
};

}  // namespace kelmar::ui
