#pragma once
// The utility's access code dialog: one box that shows "*" for every character (or
// the characters themselves when a new code is typed) and "확인". Enter in the box
// moves the focus to the button; the button hands the typed text back.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace kelmar::setup {

class CodeEntryDialog : public QDialog {
    Q_OBJECT
public:
    CodeEntryDialog(const QString& caption, bool masked, QWidget* parent = nullptr);
    /// The text typed when "확인" was pressed.
    QString typed() const;

private:
    QLineEdit* box_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace kelmar::setup
