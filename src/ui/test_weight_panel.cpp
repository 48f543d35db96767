#include "ui/test_weight_panel.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "sim/simulated_card.h"

namespace kelmar::ui {

TestWeightPanel::TestWeightPanel(SimulatedCard& card, QWidget* parent) : QWidget(parent), card_(card) {
    setWindowTitle(QStringLiteral("분동 (simulated test weights)"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    QMenu* menu = bar->addMenu(QStringLiteral("분동"));
    layout->setMenuBar(bar);

    auto* row = new QHBoxLayout;
    scale_ = new QSpinBox(this);
    scale_->setRange(1, 16);
    scale_->setPrefix(QStringLiteral("Scale "));
    kg_ = new QDoubleSpinBox(this);
    kg_->setRange(0, 20000);
    kg_->setDecimals(2);
    kg_->setValue(20);
    kg_->setSuffix(QStringLiteral(" kg"));
    auto* put = new QPushButton(QStringLiteral("올려놓기"), this);
    auto* off = new QPushButton(QStringLiteral("내리기"), this);
    row->addWidget(scale_);
    row->addWidget(kg_);
    row->addWidget(put);
    row->addWidget(off);
    layout->addLayout(row);
    state_ = new QLabel(this);
    layout->addWidget(state_);

    connect(put, &QPushButton::clicked, this, [this] { place(scale_->value(), kg_->value()); });
    connect(off, &QPushButton::clicked, this, [this] { place(scale_->value(), 0); });
    menu->addAction(QStringLiteral("올려놓기 (place N kg on the scale)"), this,
                    [this] { place(scale_->value(), kg_->value()); });
    menu->addAction(QStringLiteral("내리기 (remove the weights)"), this, [this] { place(scale_->value(), 0); });
    for (double kg : {20.0, 100.0, 500.0, 1000.0, 2000.0}) {
        menu->addAction(QStringLiteral("%1 kg").arg(kg), this, [this, kg] { place(scale_->value(), kg); });
    }
    showState();
}

void TestWeightPanel::place(int scale, double kg) {
    card_.plant().setTestWeightKg(scale, kg);
    showState();
}

void TestWeightPanel::showState() {
    QString text;
    for (int s = 1; s <= 16; ++s) {
        // What hangs on each scale, read back from the plant; the model keeps it per scale.
        const double kg = card_.plant().testWeightKg(s);
        if (kg > 0) text += QStringLiteral("Scale %1: %2 kg   ").arg(s).arg(kg);
    }
    state_->setText(text.isEmpty() ? QStringLiteral("분동 없음 (no test weights)") : text);
}

}  // namespace kelmar::ui
