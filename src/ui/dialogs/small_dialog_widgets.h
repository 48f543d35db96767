#pragma once
// The small dialogs other screens open, drawn as panels over their opener's
// window: the number range dialog (reports), the yes/no dialog (mix designs) and
// the spare label dialog (main screen). Each draws its dialog's published view, shows itself while the dialog
// is open, takes the keyboard focus when it appears and turns every click and key
// into a call on the dialog model where it lives. An opener places the widget on
// its window once and calls refresh() after each new view; a window that filters
// keys itself passes them on with pressKey().
#include <QString>

#include "screens/dialogs/range_dialog.h"
#include "screens/dialogs/spare_label_dialog.h"
#include "screens/dialogs/yes_no_dialog.h"
#include "ui/grid_widget.h"
#include "ui/label_widget.h"
#include "ui/model_actions.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

/// Base of the small dialogs: shows and hides with the model, takes the focus
/// when it appears, and sends typed keys to pressKey().
class SmallDialogWidget : public TwipCanvas {
    Q_OBJECT
public:
    SmallDialogWidget(int widthTwips, int heightTwips, QWidget* parent);
    /// After each new view: draws it.
    virtual void refresh() = 0;
    /// One key (Qt::Key value, and its text for typed characters); returns
    /// whether the open dialog has a use for it.
    virtual bool pressKey(int qtKey, const QString& text) = 0;

protected:
    /// Shows or hides the panel as the model says; returns whether it is open.
    bool follow(bool open);
    void keyPressEvent(QKeyEvent* event) override;
    LabelWidget* button(RectTwips rect, const std::string& caption);
};

class RangeDialogWidget : public SmallDialogWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 6600;
    static constexpr int kHeight = 3000;
    /// `focusedBox`: the box with the focus (kSlotRangeFrom, kSlotRangeTo) or 0.
    RangeDialogWidget(const RangeDialogView& view, const int& focusedBox, ActOn<RangeDialog> act,
                      QWidget* parent = nullptr);
    void refresh() override;
    bool pressKey(int qtKey, const QString& text) override;

private:
    const RangeDialogView& view_;
    const int& focusedBox_;
    ActOn<RangeDialog> act_;
    LabelWidget* title_ = nullptr;
    LabelWidget* from_ = nullptr;
    LabelWidget* to_ = nullptr;
};

class YesNoDialogWidget : public SmallDialogWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 9000;
    static constexpr int kHeight = 2700;
    YesNoDialogWidget(const YesNoDialogView& view, ActOn<YesNoDialog> act, QWidget* parent = nullptr);
    void refresh() override;
    bool pressKey(int qtKey, const QString& text) override;

private:
    const YesNoDialogView& view_;
    ActOn<YesNoDialog> act_;
    LabelWidget* caption_ = nullptr;
};

class SpareLabelDialogWidget : public SmallDialogWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 6600;
    static constexpr int kHeight = 4500;
    SpareLabelDialogWidget(const SpareLabelDialogView& view, ActOn<SpareLabelDialog> act, QWidget* parent = nullptr);
    void refresh() override;
    bool pressKey(int qtKey, const QString& text) override;

private:
    const SpareLabelDialogView& view_;
    ActOn<SpareLabelDialog> act_;
    GridWidget* grid_ = nullptr;
    LabelWidget* box_ = nullptr;
};

}  // namespace kelmar::ui
