#include "setup-utility/code_entry_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelmar::setup {

CodeEntryDialog::CodeEntryDialog(const QString& caption, bool masked, QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(caption, this);
    box_ = new QLineEdit(this);
    box_->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    box_->setMaxLength(32);
    ok_ = new QPushButton(QStringLiteral("확인"), this);
    ok_->setAutoDefault(false);
    layout->addWidget(label);
    layout->addWidget(box_);
    layout->addWidget(ok_);
    // Enter in the box only moves on to the button, as on the plant's other code dialogs.
    connect(box_, &QLineEdit::returnPressed, ok_, [this] { ok_->setFocus(); });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    setFixedWidth(420);
}

QString CodeEntryDialog::typed() const { return box_->text(); }

}  // namespace kelmar::setup
