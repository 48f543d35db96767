#pragma once
// The work date dialog (" 작업일자변경"): three scroll bars for year, month and
// day. Confirming a different date makes it the working date: the batches from
// then on are stored, counted and logged under it, so its month database is
// prepared and the day's totals are read again at once.
#include <string>

#include "core/plant.h"
#include "core/result.h"
#include "core/views.h"
#include "screens/mimic_model.h"

namespace kelmar {

/// The dialog has no keypad use; this is its `ScreenNo` while it is in front.
inline constexpr int kWorkDateDialogScreen = 20;
/// The main screen's work date label (`MainScreenView::labels`).
inline constexpr const char* kWorkDateLabel = "lblWkDate";
inline constexpr int kFirstWorkYear = 2001;
inline constexpr int kLastWorkYear = 2099;

/// Days of a month as the dialog counts them: 31 or 30, February 29 in a year
/// divisible by 4 (the dialog's years 2001..2099 need no other rule), else 28.
int daysInMonth(int year, int month);

/// The main screen's work date label for a date "yyyymmdd": "yyyy-mm-dd" and 8
/// blanks. Called by the dialog and at start-up.
std::string workDateLabelText(const std::string& workDate);

struct WorkDateDialogView {
    bool open = false;
    std::string caption = " 작업일자변경";
    int year = kFirstWorkYear;
    int month = 1;
    int day = 1;
    int lastDay = 31;  // the day bar's maximum for the month shown
    std::string yearText;   // "yyyy년"
    std::string monthText;  // "mm월"
    std::string dayText;    // "dd일"
};

class WorkDateDialog {
public:
    /// Built once by the application; the references outlive the dialog.
    WorkDateDialog(Plant& plant, MimicModel& mimicModel, MainScreenView& main);
    WorkDateDialog(const WorkDateDialog&) = delete;
    WorkDateDialog& operator=(const WorkDateDialog&) = delete;

    /// Opens on the current working date. Called by the main screen model, which
    /// first checks that the main screen is in front and no order is queued.
    void open();

    /// The scroll bars; each value is kept within its bar, and the day within the
    /// month shown.
    void setYear(int year);
    void setMonth(int month);
    void setDay(int day);

    /// "확인": a date other than the working date becomes it; its month database is
    /// prepared, the day's totals read and shown. Every step runs; the first
    /// failure is returned (already in the diagnostic log).
    Status confirm();
    /// "취소": nothing changes.
    void cancel();

    bool isOpen() const { return view_.open; }
    const WorkDateDialogView& view() const { return view_; }

private:
    void show();
    void close();

    Plant& plant_;
    MimicModel& mimicModel_;
    MainScreenView& main_;
    WorkDateDialogView view_;
};

}  // namespace kelmar
