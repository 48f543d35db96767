// kelmar-report: see reports/report_command.h; with --fleet, fleet/fleet_report.h.
#include <iostream>
#include <string>
#include <vector>

#include "core/version.h"
#include "fleet/fleet_report.h"
#include "reports/report_command.h"

#ifdef KELMAR_WITH_PDF
#include <QApplication>

#include <cstdlib>
#include <memory>

#include "ui/report_pdf.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (kelmar::answeredVersion(args, "kelmar-report", std::cout)) return 0;
    // --fleet reads the central database instead of a data folder.
    for (const std::string& arg : args) {
        if (arg == "--fleet") return kelmar::fleet::runFleetReport(args, std::cout, std::cerr);
    }
    kelmar::PdfRenderer pdf;
#ifdef KELMAR_WITH_PDF
    // The program never shows a window: the PDF and its chart are drawn off screen.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::unique_ptr<QApplication> app;
    pdf = [&](const kelmar::Report& report, const std::string& plantName) {
        if (!app) app = std::make_unique<QApplication>(argc, argv);
        return kelmar::ui::renderReportPdf(report, plantName);
    };
#endif
    return kelmar::runReportCommand(args, pdf, std::cout, std::cerr);
}
