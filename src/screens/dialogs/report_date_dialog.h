#pragma once
// The report date dialog (" 출력작업일자변경"): the year / month / day bars of the work
// date dialog, for the date a report is drawn for. Confirming changes only the report
// date; the working date and everything stored under it stay as they are.
#include <functional>
#include <string>

#include "screens/dialogs/work_date_dialog.h"

namespace kelmar {

inline constexpr const char* kReportDateCaption = " 출력작업일자변경";

class ReportDateDialog {
public:
    using Confirmed = std::function<void(const std::string& date)>;

    /// Opened by the report screen on its date ("yyyymmdd"); `confirmed` gets the new
    /// date when "확인" closes the dialog.
    void open(const std::string& date, Confirmed confirmed);

    /// The bars; each value is kept within its bar, the day within the month shown.
    void setYear(int year);
    void setMonth(int month);
    void setDay(int day);
    void confirm();
    void cancel();

    bool isOpen() const { return view_.open; }
    /// The work date dialog's view with this dialog's caption.
    const WorkDateDialogView& view() const { return view_; }

private:
    void show();

    WorkDateDialogView view_ = captioned();

    static WorkDateDialogView captioned() {
        WorkDateDialogView v;
        v.caption = kReportDateCaption;
        return v;
    }
    Confirmed confirmed_;
};

}  // namespace kelmar
