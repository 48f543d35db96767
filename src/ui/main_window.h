#pragma once
// The main screen window (frmBp): the title and status row, the batch summary,
// the indicator lamps, the mixer's running time, the I/O monitor panel and the
// bottom bar of command labels and picture buttons in the bar's order. It draws
// `MainScreenView` after every tick and hands every click to the action of the
// control's name; the screen models behind the actions decide what happens.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/views.h"
#include "links/link_status_view.h"
#include "screens/io_monitor_model.h"
#include "screens/print_entry.h"
#include "screens/mimic_view.h"
#include "ui/grid_widget.h"
#include "ui/label_widget.h"
#include "ui/twip_canvas.h"

namespace kelmar::ui {

/// One control of the bottom bar, in the bar's order.
struct BarControl {
    std::string name;     // the command caption as `MainScreenView::commands` keys it, or a button's name
    std::string caption;  // what the control shows
    bool commandLabel;    // a coloured command label (red on, grey off) rather than a picture button
};

/// The bottom bar: the five screen buttons, the mode and start labels, the zero
/// and alarm labels, the shipping bell lamp and the last picture buttons.
const std::vector<BarControl>& bottomBar();

/// What the main window draws besides `MainScreenView`; every pointer may be null.
struct MainWindowSources {
    const MainScreenView* view = nullptr;
    const IoMonitorModel* ioMonitor = nullptr;
    const MessageDialogView* messageDialog = nullptr;  // the stop banner's message dialog (mimic model)
    const LinkStatusView* linkStatus = nullptr;        // port lamps, the link's On/Off and its receive line
    const PrintEntryView* printEntry = nullptr;        // the hand print entry grid (MfK)
    const int* focusSlot = nullptr;                    // `FocusSlot`: whether the print entry has the focus
};

class MainWindow : public TwipCanvas {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    /// Built once by the program. `actions` maps a control's name to what a click
    /// on it does: command captions ("계량시작", "ALARM GO" …), the picture buttons
    /// ("cmdEnd", "cmdBahap", "cmdDoSet", "cmdPrn", "cmdSet", "cmdBuD", "cmdWater",
    /// "cmdWork", "cmdMessage"), the hand-entry panel's "cmdSavePrint" and "cmdPrintOnly", the shipping link switch "lblLink", the belt time
    /// "lblBelt", the work date "lblWkDate", the batch number buttons "cmdBNoDown" and
    /// "cmdBNoUp", the previous-value label's double click
    /// "lblOld", the I/O monitor's end button "cmdIoEnd", the message dialog's
    /// choices "message1".."message8" and its "확 인" "messageOk".
    MainWindow(MainWindowSources sources, std::map<std::string, Action> actions, QWidget* parent = nullptr);

    /// Called after the ticks: every part takes its view; only what changed repaints.
    void refresh();

    /// A control by its name (see the constructor); null when there is none.
    LabelWidget* control(const std::string& name) const;

private:
    void buildTopRow();
    void buildMiddle();
    void buildBottomBar();
    void buildIoMonitor();
    void buildMessageDialog();
    LabelWidget* addLabel(TwipCanvas* canvas, RectTwips rect, double points, const std::string& name = {});
    void bind(LabelWidget* label, const std::string& name, bool doubleClick = false);
    void refreshCommands();
    void refreshLamps();
    void refreshIoMonitor();
    void refreshMessageDialog();
    void refreshLinkStatus();
    void refreshPrintEntry();

    MainWindowSources sources_;
    std::map<std::string, Action> actions_;
    std::map<std::string, LabelWidget*> controls_;

    GridWidget* batchSummary_ = nullptr;
    GridWidget* printGrid_ = nullptr;
    LabelWidget* lastDelivery_ = nullptr;  // the last hand-entered delivery
    std::vector<LabelWidget*> lamps_;
    std::array<LabelWidget*, 3> runTime_{};
    LabelWidget* screenLabel_ = nullptr;
    LabelWidget* printLine_ = nullptr;
    LabelWidget* previousValue_ = nullptr;
    LabelWidget* alarmLine_ = nullptr;
    std::map<std::string, LabelWidget*> namedLabels_;  // labels the models write by name
    TwipCanvas* ioMonitor_ = nullptr;
    std::array<GridWidget*, 4> ioGrids_{};
    TwipCanvas* messageDialog_ = nullptr;
    std::array<LabelWidget*, 8> messageChoices_{};
};

}  // namespace kelmar::ui
