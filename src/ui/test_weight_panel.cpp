/*
 * Builds a small simulator window that records one hung weight per scale and reports each change
 * through the Hang callback. The spin boxes choose a scale from 1 to 16 and a weight. The buttons
 * and menu entries all end in place(), which checks the arguments, records the weight in hung_,
 * calls hang_ and rebuilds the state line. Taking a weight off is place() with 0 kg, which drops
 * that scale from the state line.
 */
#include "ui/test_weight_panel.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/format.h"
#include "ui/drag_handle.h"

namespace kelmar::ui {

// hang_ may be empty; place() then only records and shows the weight.
TestWeightPanel::TestWeightPanel(Hang hang, QWidget* parent) : QWidget(parent), hang_(std::move(hang)) {
    setWindowTitle(QStringLiteral("분동"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    // The grip: without a window manager there is no title bar to move the window by.
    auto* grip = new DragHandle(QStringLiteral("분동  (모의 분동 걸기)"), this);
    grip->setObjectName(QStringLiteral("testWeightGrip"));
    grip->setFixedHeight(22);
    layout->addWidget(grip);
    auto* bar = new QMenuBar(this);
    QMenu* menu = bar->addMenu(QStringLiteral("분동"));
    layout->setMenuBar(bar);

    auto* row = new QHBoxLayout;
    scale_ = new QSpinBox(this);
    // This range matches the 1..16 check in place() and the 17-element hung_ array, which is
    // indexed from 1.
    scale_->setRange(1, 16);
    scale_->setPrefix(QStringLiteral("저울 "));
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
    menu->addAction(QStringLiteral("올려놓기 (저울에 N kg)"), this,
                    [this] { place(scale_->value(), kg_->value()); });
    menu->addAction(QStringLiteral("내리기 (분동 내림)"), this, [this] { place(scale_->value(), 0); });
    // Each preset entry hangs its weight on whatever scale the spin box shows when the entry is
    // chosen, not when the menu was built.
    for (double kg : {20.0, 100.0, 500.0, 1000.0, 2000.0}) {
        menu->addAction(QString::fromStdString(formatNumber(kg, "0") + " kg"), this,
                        [this, kg] { place(scale_->value(), kg); });
    }
    showState();
}

void TestWeightPanel::place(int scale, double kg) {
    // Out-of-range scales and negative weights are dropped silently, before hung_ or the plant
    // sees them. Index 0 of hung_ is never written.
    if (scale < 1 || scale > 16 || kg < 0) return;
    hung_[static_cast<std::size_t>(scale)] = kg;
    if (hang_) hang_(scale, kg);
    showState();
}

void TestWeightPanel::showState() {
    std::string text;
    // Only scales holding more than 0 kg are listed, in scale order. When none are, the text stays
    // empty and the no-weights caption is shown instead.
    for (int s = 1; s <= 16; ++s) {
        const double kg = hung_[static_cast<std::size_t>(s)];
        if (kg > 0) text += "저울 " + formatNumber(s, "0") + ": " + formatGeneral(kg) + " kg   ";
    }
    state_->setText(text.empty() ? QStringLiteral("걸린 분동 없음") : QString::fromStdString(text));
}

}  // namespace kelmar::ui
