#pragma once
// The report screen drawn over the main screen: the report date, the option buttons
// of the eight report kinds, the table and the chart of the selected report, the print,
// cancel, partial print and export buttons, and the report date dialog. The window
// draws the published view only; every click and key is handed to its actions, which
// post them to the plant thread. The exports are written here, away from the scan.
#include <functional>
#include <memory>
#include <string>

#include "reports/report.h"
#include "screens/report_screen_model.h"
#include "ui/label_widget.h"
#include "ui/twip_canvas.h"

class QTableWidget;
class QChartView;

namespace kelmar::ui {

class WorkDateDialogWidget;

/// What the window's controls do; each posts a command for the report screen model.
struct ReportWindowActions {
    std::function<void(int option)> select;
    std::function<void()> openDate;
    std::function<void()> print;
    std::function<void()> cancelPrint;
    std::function<void()> partialPrint;
    std::function<void()> close;
    /// A key with a role on the screen or its range dialog (Qt::Key value).
    std::function<void(int qtKey)> key;
    /// An export written by the window: what, where, and whether it was.
    std::function<void(const std::string& what, const std::string& file, bool written)> exported;
    // The report date dialog.
    std::function<void(int field, int delta)> stepDate;
    std::function<void()> confirmDate;
    std::function<void()> cancelDate;
};

class ReportWindow : public TwipCanvas {
    Q_OBJECT
public:
    /// `view` lives as long as the window and holds the published view it draws.
    ReportWindow(const ReportScreenView& view, ReportWindowActions actions, std::string plantName,
                 QWidget* parent = nullptr);
    ~ReportWindow() override;

    /// After each new view: shows, hides and redraws what changed.
    void refresh();

    /// The exports of the report shown (also F9 and F10).
    void exportCsv();
    void exportPdf();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    LabelWidget* button(RectTwips rect, const std::string& text, std::function<void()> action);
    void showReport();
    std::string exportPath(const char* extension) const;
    void write(const std::string& what, const std::string& file, const std::string& bytes);

    const ReportScreenView& view_;
    ReportWindowActions actions_;
    std::string plantName_;
    LabelWidget* date_ = nullptr;
    std::vector<LabelWidget*> options_;
    LabelWidget* message_ = nullptr;
    LabelWidget* progress_ = nullptr;
    LabelWidget* partial_ = nullptr;
    LabelWidget* range_ = nullptr;
    QTableWidget* table_ = nullptr;
    QChartView* chart_ = nullptr;
    WorkDateDialogWidget* dateDialog_ = nullptr;
    std::shared_ptr<const Report> shown_;
};

}  // namespace kelmar::ui
