/*
 * Holds a year, month and day for a report and hands them back as "yyyymmdd" to the callback given
 * to open. Every change passes through show, which clamps the day to the month and rebuilds the
 * bar texts.
 */
#include "screens/dialogs/report_date_dialog.h"

#include <algorithm>

#include "core/format.h"

namespace kelmar {

void ReportDateDialog::open(const std::string& date, Confirmed confirmed) {
    confirmed_ = std::move(confirmed);
    view_ = WorkDateDialogView{};
    view_.caption = kReportDateCaption;
    view_.open = true;
    view_.year = std::clamp(static_cast<int>(val(date.substr(0, 4))), kFirstWorkYear, kLastWorkYear);
    // Dates shorter than six characters open on January, and those shorter than eight on day 1.
    view_.month = std::clamp(static_cast<int>(val(date.size() >= 6 ? date.substr(4, 2) : "1")), 1, 12);
    // The day is not clamped here. show does it, so "20230231" opens on February 28.
    view_.day = static_cast<int>(val(date.size() >= 8 ? date.substr(6, 2) : "1"));
    show();
}

void ReportDateDialog::setYear(int year) {
    view_.year = std::clamp(year, kFirstWorkYear, kLastWorkYear);
    show();
}

void ReportDateDialog::setMonth(int month) {
    view_.month = std::clamp(month, 1, 12);
    show();
}

void ReportDateDialog::setDay(int day) {
    // The day is clamped by show against the month now shown.
    view_.day = day;
    show();
}

void ReportDateDialog::show() {
    view_.lastDay = daysInMonth(view_.year, view_.month);
    view_.day = std::clamp(view_.day, 1, view_.lastDay);
    view_.yearText = formatNumber(view_.year, "0000") + "년";
    view_.monthText = formatNumber(view_.month, "00") + "월";
    view_.dayText = formatNumber(view_.day, "00") + "일";
}

void ReportDateDialog::confirm() {
    if (!view_.open) return;
    // The dialog is closed before the callback runs. cancel only closes it and calls nothing.
    view_.open = false;
    const std::string date =
        formatNumber(view_.year, "0000") + formatNumber(view_.month, "00") + formatNumber(view_.day, "00");
    if (confirmed_) confirmed_(date);
}

void ReportDateDialog::cancel() { view_.open = false; }

}  // namespace kelmar
