#include "ui/report_chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QValueAxis>

#include <algorithm>

namespace kelmar::ui {

QChart* makeReportChart(const std::vector<ChartBar>& bars, bool perDay, bool dark) {
    auto* chart = new QChart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->legend()->setVisible(false);
    const QColor text = dark ? QColor(0xE0, 0xE0, 0xE0) : QColor(0x20, 0x20, 0x20);
    const QColor grid = dark ? QColor(0x40, 0x48, 0x58) : QColor(0xC8, 0xC8, 0xC8);
    chart->setBackgroundBrush(dark ? QColor(0x10, 0x18, 0x28) : QColor(Qt::white));
    chart->setTitleBrush(text);
    chart->setTitle(perDay ? QStringLiteral("일별 생산량 (㎥)") : QStringLiteral("시간별 생산량 (㎥)"));
    QFont font(QStringLiteral("NanumGothic"));
    font.setPointSizeF(8);
    chart->setTitleFont(font);

    auto* set = new QBarSet(QStringLiteral("㎥"));
    set->setColor(dark ? QColor(0x40, 0xA0, 0xFF) : QColor(0x30, 0x60, 0xB0));
    set->setBorderColor(set->color());
    QStringList labels;
    double top = 0;
    for (const ChartBar& bar : bars) {
        *set << bar.m3;
        labels << QString::fromStdString(bar.label);
        top = std::max(top, bar.m3);
    }
    auto* series = new QBarSeries();
    series->setBarWidth(0.8);
    series->append(set);
    chart->addSeries(series);

    auto* axisX = new QBarCategoryAxis();
    axisX->append(labels);
    auto* axisY = new QValueAxis();
    axisY->setRange(0, top > 0 ? top * 1.15 : 1);
    axisY->setLabelFormat("%.1f");
    axisY->setTickCount(5);
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(axisX), static_cast<QAbstractAxis*>(axisY)}) {
        axis->setLabelsColor(text);
        axis->setGridLineColor(grid);
        QFont small(font);
        small.setPointSizeF(6.5);
        axis->setLabelsFont(small);
    }
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
    return chart;
}

}  // namespace kelmar::ui
