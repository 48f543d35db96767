/*
 * Draws three line curves on one chart: two thin dashed reference curves and a thicker solid
 * measured curve. All three share an x axis of seconds from 0 to kMixingGraphSeconds and a y axis
 * whose title and range come from each MixingGraphView. The constructor builds the chart, axes,
 * series and view, then sets fonts through scaleChanged. showGraph compares the incoming view with
 * the last one shown and redraws only the parts that differ. fill turns a sample vector into
 * points one second apart.
 */
#include "ui/mixing_graph.h"

#include <QChart>
#include <QLineSeries>
#include <QValueAxis>

namespace kelmar::ui {
namespace {

// Sample i is drawn at x = i + 1, so {5.0, 6.5} becomes (1, 5.0), (2, 6.5); an empty vector clears
// the curve.
void fill(QLineSeries* series, const std::vector<double>& points) {
    QList<QPointF> list;
    list.reserve(static_cast<qsizetype>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) list.append(QPointF(static_cast<double>(i + 1), points[i]));
    // replace swaps the whole point list in one call rather than appending point by point.
    series->replace(list);
}

}  // namespace

MixingGraph::MixingGraph(QWidget* parent) : ScaledWidget(parent) {
    chart_ = new QChart();
    chart_->legend()->setVisible(true);
    chart_->legend()->setAlignment(Qt::AlignTop);
    chart_->setBackgroundBrush(QColor(0x10, 0x18, 0x28));
    chart_->setBackgroundRoundness(0);
    chart_->setAnimationOptions(QChart::NoAnimation);
    const char* names[] = {"기준1", "기준2", "측정"};
    const QColor colours[] = {QColor(0x60, 0xC0, 0xFF), QColor(0xFF, 0xC0, 0x40), QColor(0x40, 0xFF, 0x60)};
    axisX_ = new QValueAxis();
    axisY_ = new QValueAxis();
    // Ten ticks over the fixed span; the x range never changes after construction.
    axisX_->setRange(0, kMixingGraphSeconds);
    axisX_->setTickCount(10);
    axisX_->setLabelFormat("%d");
    axisY_->setLabelFormat("%d");
    axisX_->setTitleText(QStringLiteral("초"));
    axisY_->setTitleText(QString::fromUtf8(kSlumpUnit));
    for (QValueAxis* axis : {axisX_, axisY_}) {
        axis->setLabelsColor(QColor(0xE0, 0xE0, 0xE0));
        axis->setGridLineColor(QColor(0x40, 0x48, 0x58));
        axis->setTitleBrush(QColor(0xE0, 0xE0, 0xE0));
    }
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    // Index 0 and 1 are the dashed 1.5-wide references, index 2 the solid 2.5-wide measured curve;
    // pointCount and showGraph use the same indices.
    for (int i = 0; i < 3; ++i) {
        series_[i] = new QLineSeries();
        series_[i]->setName(QString::fromUtf8(names[i]));
        QPen pen(colours[i]);
        pen.setWidthF(i == 2 ? 2.5 : 1.5);
        if (i < 2) pen.setStyle(Qt::DashLine);
        series_[i]->setPen(pen);
        // The series is added to the chart before attachAxis, because it can only attach to axes
        // the chart owns.
        chart_->addSeries(series_[i]);
        series_[i]->attachAxis(axisX_);
        series_[i]->attachAxis(axisY_);
    }
    chart_->legend()->setLabelColor(QColor(0xE0, 0xE0, 0xE0));
    view_ = new QChartView(chart_, this);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setFrameShape(QFrame::NoFrame);
    // Called after the axes and chart exist, since it sets their fonts.
    scaleChanged();
}

void MixingGraph::showGraph(const MixingGraphView& view) {
    // shown_ starts as a default view, so a first view equal to that default draws nothing and the
    // constructor's axes stay.
    if (view == shown_) return;
    if (view.unit != shown_.unit) axisY_->setTitleText(QString::fromStdString(view.unit));
    if (view.axisMinimum != shown_.axisMinimum || view.axisMaximum != shown_.axisMaximum) {
        // Limits that cannot make an axis keep the chart's own.
        if (view.axisMaximum > view.axisMinimum) {
            axisY_->setRange(view.axisMinimum, view.axisMaximum);
            // applyNiceNumbers may widen the range, so axisMinimum and axisMaximum can differ from
            // the requested limits.
            axisY_->applyNiceNumbers();
        }
    }
    if (view.reference1 != shown_.reference1) fill(series_[0], view.reference1);
    if (view.reference2 != shown_.reference2) fill(series_[1], view.reference2);
    if (view.measured != shown_.measured) fill(series_[2], view.measured);
    // shown_ is updated even when the limits were rejected, so the same bad pair is not tried
    // again.
    shown_ = view;
}

double MixingGraph::axisMinimum() const { return axisY_->min(); }

double MixingGraph::axisMaximum() const { return axisY_->max(); }

int MixingGraph::pointCount(int curve) const {
    // Any index outside 0 to 2 answers 0 instead of indexing series_.
    return curve >= 0 && curve < 3 ? static_cast<int>(series_[curve]->count()) : 0;
}

// The chart view is a child without a layout, so it is resized by hand to fill the widget.
void MixingGraph::resizeEvent(QResizeEvent*) { view_->setGeometry(rect()); }

void MixingGraph::scaleChanged() {
    const QFont font = screenFont("굴림", 7, false, scale());
    axisX_->setLabelsFont(font);
    axisY_->setLabelsFont(font);
    axisX_->setTitleFont(font);
    axisY_->setTitleFont(font);
    chart_->legend()->setFont(font);
    // Fonts follow the scale; the margins stay 2 at every scale.
    chart_->setMargins(QMargins(2, 2, 2, 2));
}

}  // namespace kelmar::ui
