#pragma once
// The mimic's mixing graph: the measured slump curve of the batch in the mixer,
// drawn second by second while it mixes, and the two reference curves of its
// design, in the slump meter's unit, drawn with Qt Charts.
#include <QChartView>

#include "screens/mixing_graph_view.h"
#include "ui/twip_canvas.h"

QT_BEGIN_NAMESPACE
class QLineSeries;
class QValueAxis;
class QChart;
QT_END_NAMESPACE

namespace kelmar::ui {

class MixingGraph : public ScaledWidget {
    Q_OBJECT
public:
    explicit MixingGraph(QWidget* parent = nullptr);
    /// The mimic's refresh; curves are replaced only when they changed.
    void showGraph(const MixingGraphView& view);
    /// Points of a curve as drawn (0 reference 1, 1 reference 2, 2 measured); read by tests.
    int pointCount(int curve) const;
    /// The value axis as drawn; read by tests.
    double axisMinimum() const;
    double axisMaximum() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scaleChanged() override;

private:
    MixingGraphView shown_;
    QChartView* view_ = nullptr;
    QChart* chart_ = nullptr;
    QLineSeries* series_[3] = {nullptr, nullptr, nullptr};
    QValueAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
};

}  // namespace kelmar::ui
