/*
 * Edits a working date through year, month and day bars and makes it the plant's WorkDate on
 * confirm. Each setter clamps its value and calls show, which keeps the day within the month and
 * rebuilds the texts. confirm updates the main screen label, prepares the month store and rereads
 * the day totals. It returns the first failure while still running every step.
 */
#include "screens/dialogs/work_date_dialog.h"

#include <algorithm>

#include "core/format.h"
#include "platform/diag_log.h"
#include "records/production_store.h"

namespace kelmar {
namespace {

std::string twoDigits(int n) { return formatNumber(n, "00"); }

}  // namespace

int daysInMonth(int year, int month) {
    switch (month) {
        case 4:
        case 6:
        case 9:
        case 11: return 30;
        // Leap years are every fourth year, so 2024 gives 29 and 2023 gives 28.
        case 2: return year % 4 == 0 ? 29 : 28;
        default: return 31;
    }
}

std::string workDateLabelText(const std::string& workDate) {
    // Only an eight-character date is reformatted; for example, "20240315" becomes "2024-03-15"
    // followed by eight blanks. Any other text is returned unchanged.
    if (workDate.size() != 8) return workDate;
    return workDate.substr(0, 4) + "-" + workDate.substr(4, 2) + "-" + workDate.substr(6, 2) + std::string(8, ' ');
}

WorkDateDialog::WorkDateDialog(Plant& plant, MimicModel& mimicModel, MainScreenView& main)
    : plant_(plant), mimicModel_(mimicModel), main_(main) {}

void WorkDateDialog::open() {
    view_.open = true;
    const std::string& date = plant_.WorkDate;
    // Only eight digits are read, so stoi below cannot fail. Anything else opens on 2001-01-01.
    const bool readable = date.size() == 8 && std::all_of(date.begin(), date.end(), [](char c) {
                              return c >= '0' && c <= '9';
                          });
    view_.year = kFirstWorkYear;
    view_.month = 1;
    view_.day = 1;
    if (readable) {
        // Year and month are set before the day so the day is clamped against the right month.
        setYear(std::stoi(date.substr(0, 4)));
        setMonth(std::stoi(date.substr(4, 2)));
        setDay(std::stoi(date.substr(6, 2)));
    }
    show();
    plant_.ScreenNo = kWorkDateDialogScreen;
    plant_.FocusSlot = 0;
}

void WorkDateDialog::setYear(int year) {
    view_.year = std::clamp(year, kFirstWorkYear, kLastWorkYear);
    show();
}

void WorkDateDialog::setMonth(int month) {
    view_.month = std::clamp(month, 1, 12);
    show();
}

void WorkDateDialog::setDay(int day) {
    view_.day = std::clamp(day, 1, daysInMonth(view_.year, view_.month));
    show();
}

void WorkDateDialog::show() {
    view_.lastDay = daysInMonth(view_.year, view_.month);
    // A day chosen earlier is re-clamped when the month changes: day 31 becomes 30 if the month
    // moves to April.
    view_.day = std::clamp(view_.day, 1, view_.lastDay);
    view_.yearText = formatNumber(view_.year, "0000") + "년";
    view_.monthText = twoDigits(view_.month) + "월";
    view_.dayText = twoDigits(view_.day) + "일";
}

Status WorkDateDialog::confirm() {
    if (!view_.open) return {};
    const std::string date = formatNumber(view_.year, "0000") + twoDigits(view_.month) + twoDigits(view_.day);
    // The dialog closes first, so an unchanged date returns success with nothing else touched.
    close();
    if (date == plant_.WorkDate) return {};

    plant_.WorkDate = date;
    // WorkDate and its label change even if preparing the store fails below.
    main_.labels[kWorkDateLabel].text = workDateLabelText(date);
    Status first;
    const Status prepared = prepareWorkDateStore(plant_, date);
    if (!prepared) {
        diag().write("work date", "month database of " + date + " not prepared: " + prepared.error().message);
        first = prepared;
    }
    const Status totals = wkNugeRead(plant_);
    if (!totals) {
        diag().write("work date", "day totals of " + date + " not read: " + totals.error().message);
        // A successful Status tests true, so the totals error is kept only when nothing failed
        // earlier.
        if (first) first = totals;
    }
    mimicModel_.showDayTotals();
    return first;
}

void WorkDateDialog::cancel() {
    if (view_.open) close();
}

void WorkDateDialog::close() {
    view_.open = false;
    plant_.ScreenNo = 1;
    plant_.FocusSlot = 0;
}

}  // namespace kelmar
