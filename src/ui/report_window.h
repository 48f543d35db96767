#pragma once
// The report screen drawn over the main screen: the report date, the option buttons
// of the eight report kinds, the table and the chart of the selected report, the print,
// cancel, partial print and export buttons. Every click and key goes to the report
// screen model; the window only draws what the model's view holds.
#include <QTimer>
#include <memory>

#include "reports/report.h"
#include "screens/report_screen_model.h"
#include "ui/label_widget.h"
#include "ui/twip_canvas.h"

class QTableWidget;
class QChartView;

namespace kelmar::ui {

class ReportDateDialogWidget;

class ReportWindow : public TwipCanvas {
    Q_OBJECT
public:
    /// `exportFolder`: where the CSV and PDF exports are written.
    ReportWindow(ReportScreenModel& model, std::string plantName, std::string exportFolder, QWidget* parent = nullptr);
    ~ReportWindow() override;

    /// After each tick: collects a finished report and redraws what changed.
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

    ReportScreenModel& model_;
    std::string plantName_;
    std::string exportFolder_;
    LabelWidget* date_ = nullptr;
    std::vector<LabelWidget*> options_;
    LabelWidget* message_ = nullptr;
    LabelWidget* progress_ = nullptr;
    LabelWidget* partial_ = nullptr;
    QTableWidget* table_ = nullptr;
    QChartView* chart_ = nullptr;
    ReportDateDialogWidget* dateDialog_ = nullptr;
    QTimer printTimer_;
    std::shared_ptr<const Report> shown_;
    int shownOption_ = -1;
};

}  // namespace kelmar::ui
