/*
 * Builds the report's bar chart and keeps its category labels readable. makeReportChart puts every
 * bar's m³ and label into one bar set and scales the value axis to the tallest bar. It hooks the
 * plot area's changes to chartLabelStep and chartLabelsEvery, which together thin the x labels so
 * that those shown fit whole.
 */
#include "ui/report_chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QValueAxis>

#include <QFontMetricsF>
#include <algorithm>
#include <memory>

namespace kelmar::ui {

// Returns the smallest step at which that many categories are as wide as the widest label plus 6
// pixels, capped at the label count. For 24 labels on a 480-pixel plot, each category is 20
// pixels; a 30-pixel label needs 36, step 1 gives 20 and step 2 gives 40, so 2 is returned.
int chartLabelStep(const QStringList& labels, double plotWidth, const QFont& font) {
    // With no labels, or a plot not yet laid out, the step is 1: every label is shown.
    if (labels.isEmpty() || plotWidth <= 0) return 1;
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (const QString& label : labels) widest = std::max(widest, metrics.horizontalAdvance(label));
    // A label needs its own width and a little air on each side within its categories.
    const double perCategory = plotWidth / labels.size();
    const double needed = widest + 6;
    int step = 1;
    while (step < labels.size() && perCategory * step < needed) ++step;
    return step;
}

QStringList chartLabelsEvery(const QStringList& labels, int step) {
    QStringList shown;
    for (int i = 0; i < labels.size(); ++i) {
        // The axis wants distinct categories: an unlabelled one is a run of zero-width spaces.
        shown << (i % step == 0 ? labels[i] : QString(i + 1, QChar(0x200B)));
    }
    return shown;
}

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

    // A single set holds every bar, and top tracks the tallest bar for the value axis.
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
    // Every hour or day has its label where they fit, else every second or third: the
    // axis would otherwise cut each one down to "…".
    auto step = std::make_shared<int>(1);
    QObject::connect(chart, &QChart::plotAreaChanged, axisX, [axisX, labels, step](const QRectF& plot) {
        // The lambda reads the axis's labels font when it runs, so after the loop below it
        // measures with the 6.5-point font.
        const int wanted = chartLabelStep(labels, plot.width(), axisX->labelsFont());
        if (wanted == *step) return;
        *step = wanted;
        axisX->setCategories(chartLabelsEvery(labels, wanted));
    });
    auto* axisY = new QValueAxis();
    // Leaves 15% room above the tallest bar, so 40 m³ gives 0 to 46; with no bar above zero the
    // range is 0 to 1.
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
    // The axes are added to the chart before the series attaches to them, as attachAxis needs.
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
    return chart;
}

}  // namespace kelmar::ui
