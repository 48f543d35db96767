#pragma once
// The small dialogs other screens open, drawn as panels over their opener's
// window: the code dialog (calibration access), the number range dialog
// (reports), the yes/no dialog (mix designs) and the spare label dialog (main
// screen). Each shows itself while its model is open, takes the keyboard focus
// when it appears and hands every click and key to its model. An opener places
// the widget on its window once and calls refresh() after each tick; a window
// that filters keys itself passes them on with pressKey().
#include <QString>

#include "screens/dialogs/code_dialog.h"
#include "screens/dialogs/range_dialog.h"
#include "screens/dialogs/spare_label_dialog.h"
#include "screens/dialogs/yes_no_dialog.h"
#include "ui/grid_widget.h"
#include "ui/label_widget.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

/// Base of the small dialogs: shows and hides with the model, takes the focus
/// when it appears, and sends typed keys to pressKey().
class SmallDialogWidget : public TwipCanvas {
    Q_OBJECT
public:
    SmallDialogWidget(int widthTwips, int heightTwips, QWidget* parent);
    /// After each tick and after every click or key: draws the model's view.
    virtual void refresh() = 0;
    /// One key (Qt::Key value, and its text for typed characters); returns
    /// whether the dialog took it.
    virtual bool pressKey(int qtKey, const QString& text) = 0;

protected:
    /// Shows or hides the panel as the model says; returns whether it is open.
    bool follow(bool open);
    void keyPressEvent(QKeyEvent* event) override;
    LabelWidget* button(RectTwips rect, const std::string& caption);
};

class CodeDialogWidget : public SmallDialogWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 6600;
    static constexpr int kHeight = 2850;
    explicit CodeDialogWidget(CodeDialog& dialog, QWidget* parent = nullptr);
    void refresh() override;
    bool pressKey(int qtKey, const QString& text) override;
    LabelWidget* box() const { return box_; }

private:
    CodeDialog& dialog_;
    LabelWidget* caption_ = nullptr;
    LabelWidget* box_ = nullptr;
};

class RangeDialogWidget : public SmallDialogWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 6600;
    static constexpr int kHeight = 3000;
    explicit RangeDialogWidget(RangeDialog& dialog, QWidget* parent = nullptr);
    void refresh() override;
    bool pressKey(int qtKey, const QString& text) override;

private:
    RangeDialog& dialog_;
    LabelWidget* from_ = nullptr;
    LabelWidget* to_ = nullptr;
};

class YesNoDialogWidget : public SmallDialogWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 9000;
    static constexpr int kHeight = 2700;
    explicit YesNoDialogWidget(YesNoDialog& dialog, QWidget* parent = nullptr);
    void refresh() override;
    bool pressKey(int qtKey, const QString& text) override;

private:
    YesNoDialog& dialog_;
    LabelWidget* caption_ = nullptr;
};

class SpareLabelDialogWidget : public SmallDialogWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 6600;
    static constexpr int kHeight = 4500;
    explicit SpareLabelDialogWidget(SpareLabelDialog& dialog, QWidget* parent = nullptr);
    void refresh() override;
    bool pressKey(int qtKey, const QString& text) override;

private:
    SpareLabelDialog& dialog_;
    GridWidget* grid_ = nullptr;
    LabelWidget* box_ = nullptr;
};

}  // namespace kelmar::ui
