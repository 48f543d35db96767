/*
 * Builds the plant mimic window once from twip rectangles and wires its clickable labels to the
 * caller's actions. The constructor makes the order panel and the bar panel as child canvases and
 * fills them through the build steps. It then calls placePanels and refresh; later refresh calls
 * only repaint from the referenced layout and view. Each build step keeps the widgets it will
 * update in members, and clickable ones also go into controls_ under a fixed screen name so
 * control() can find them. Every click handler checks that its action is set before calling it, so
 * an empty MimicActions member leaves that control inert.
 */
#include "ui/mimic_window.h"

#include <QPalette>

namespace kelmar::ui {
namespace {

// Height of the order panel; the sequence grid (0..2400) and the order plus truck grids (0..1920,
// 1920..2400) all end inside it.
constexpr int kOrderPanelHeight = 2460;
constexpr int kBarPanelHeight = 12270;  // down to the alarm strip, or to the order panel when swapped
constexpr int kAlarmStripHeight = 525;
// Every gauge label, the bar and the captions share this width, starting at the left edge
// gaugeLeftTwips gives for the column.
constexpr int kGaugeWidth = 1080;
// The bar starts under the four stacked 330-twip labels (0..1320) and runs kBarColumnTwips down
// from here.
constexpr int kGaugeBarTop = 1350;
constexpr int kDialRowTop = 7800;  // under the gauges' last row (7425..7725)
// Each dial owns a 2400-twip-wide cell picked by its layout column; its rows step down by
// kDialRowHeight from kDialRowTop.
constexpr int kDialCell = 2400;
constexpr int kDialRowHeight = 2235;
// Width of the order and truck grids: starting at 1140 they end at 10425, left of the state block
// at 10560.
constexpr int kGridWidthOrder = 9285;

const Colour kPanelBack = rgb(0xD8, 0xDC, 0xE4);
const Colour kBarBack = rgb(0x24, 0x2C, 0x3C);
// kCaptionFore is for fixed captions on the dark bar background; kSmallCaption is the muted text
// of addCaption's labels.
const Colour kCaptionFore = rgb(0xF0, 0xF0, 0xF0);
const Colour kSmallCaption = rgb(0x9A, 0xA4, 0xB8);

// Tooltip literals are converted as UTF-8 so their Korean text keeps its characters.
QString tip(const char* text) { return QString::fromUtf8(text); }

// Sets the Window role colour and turns on auto-fill; without auto-fill a child canvas would not
// paint its own background and would show its parent's.
void paintBackground(QWidget* widget, Colour colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, toQColor(colour));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Captions built with this at build time are mostly not rewritten by refresh, so they keep the
// text and colours given here.
LabelView caption(const std::string& text, Colour fore, Colour back) { return LabelView{text, fore, back, true}; }

}  // namespace

// The three references bind to the caller's objects, which must outlive the window; layout, view
// and focusSlot are dereferenced here, so none of them may be null.
MimicWindow::MimicWindow(MimicSources sources, MimicActions actions, QWidget* parent)
    : TwipCanvas(kScreenWidthTwips, kScreenHeightTwips, parent),
      layout_(*sources.layout),
      view_(*sources.view),
      focusSlot_(*sources.focusSlot),
      graphSource_(std::move(sources.graph)),
      actions_(std::move(actions)) {
    setWindowTitle(QStringLiteral("frmBar"));
    paintBackground(this, kBarBack);
    // Both panels must exist before the build steps place widgets into them; the sizes here are
    // build-time canvas sizes, and placePanels later sets their on-screen rectangles.
    orderPanel_ = new TwipCanvas(kScreenWidthTwips, kOrderPanelHeight, this);
    paintBackground(orderPanel_, kPanelBack);
    barPanel_ = new TwipCanvas(kScreenWidthTwips, kBarPanelHeight, this);
    paintBackground(barPanel_, kBarBack);
    // The order matters: buildSidePanels also builds the legend on barPanel_, buildOverlays
    // creates banner_ which placePanels places, and refresh needs every widget pointer set.
    buildOrderPanel();
    buildGauges();
    buildSidePanels();
    buildDials();
    buildAlarmStrip();
    buildOverlays();
    placePanels();
    refresh();
}

// Creates a bold label of the given point size on the canvas; text only sets an initial text, and
// an empty one leaves the label for a later showView.
LabelWidget* MimicWindow::addLabel(TwipCanvas* canvas, RectTwips rect, double points, const std::string& text) {
    auto* label = new LabelWidget(canvas);
    label->setFontSpec("굴림", points, true);
    canvas->place(label, rect);
    if (!text.empty()) label->showText(text);
    return label;
}

// The caption is created after its value label, so as the later sibling it stacks above it. It
// starts 30 twips right of the value's left edge: a gauge column at left 2160 gets a caption from
// 2190, 1050 twips wide.
LabelWidget* MimicWindow::addCaption(TwipCanvas* canvas, RectTwips rect, const std::string& text, const std::string& tipText) {
    auto* label = new LabelWidget(canvas);
    label->setFontSpec("굴림", 7, false);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTransparent(true);
    // The value's label under it keeps the clicks and shows the tooltip.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    canvas->place(label, {rect.left + 30, rect.top, rect.width - 30, rect.height});
    // Muted text on black, the same colours refresh uses when it rewrites the step caption.
    label->showView(LabelView{text, kSmallCaption, kBlack, true});
    label->setToolTip(QString::fromStdString(tipText));
    return label;
}

// Lays the order panel out left to right: the sequence grid (120..1110), the order and truck grids
// stacked from 1140, the state block from 10560, then day totals, times and the owner name from
// 13600.
void MimicWindow::buildOrderPanel() {
    const MimicLayout& layout = layout_;
    TwipCanvas* p = orderPanel_;
    // The queue with its header on top, then the order last finished ("전  회").
    sequenceGrid_ = new GridWidget(p);
    sequenceGrid_->setLayout(layout.sequenceLayout);
    sequenceGrid_->setFixed(5, 1);
    p->place(sequenceGrid_, {120, 0, 990, 2400});
    orderGrid_ = new GridWidget(p);
    orderGrid_->setLayout(layout.orderGrid);
    orderGrid_->setFixed(1, 0);
    // The truck grid sits directly below at 1920 and is 480 tall, so the two grids together match
    // the sequence grid's 2400 height.
    p->place(orderGrid_, {1140, 0, kGridWidthOrder, 1920});
    orderGrid_->setToolTip(tip("대기 Order: 금회 (계량 중), 차회, 차차회"));
    truckGrid_ = new GridWidget(p);
    truckGrid_->setLayout(layout.truckGrid);
    truckGrid_->setFixed(0, 0);
    p->place(truckGrid_, {1140, 1920, kGridWidthOrder, 480});
    truckGrid_->setToolTip(tip("전회: 마지막으로 끝난 Order"));

    // The state block: the two group lines and the mixer line, the batch summary under them.
    gsLine_ = addLabel(p, {10560, 0, 2940, 400}, 11);
    cwaLine_ = addLabel(p, {10560, 420, 2940, 400}, 11);
    mixerLine_ = addLabel(p, {10560, 840, 2940, 400}, 11);
    for (LabelWidget* l : {gsLine_, cwaLine_, mixerLine_}) l->setFrame(true);
    gsLine_->setToolTip(tip("골재 (G.S) 계량/방출 상태"));
    cwaLine_->setToolTip(tip("시멘트·물·혼화제 (C.W.A) 계량/방출 상태"));
    mixerLine_->setToolTip(tip("믹서 상태"));
    stateGrid_ = new GridWidget(p);
    stateGrid_->setToolTip(tip("Batch 크기 (㎥)와 Batch 수"));
    stateGrid_->setLayout(layout.stateGrid);
    stateGrid_->setFixed(0, 0);
    stateGrid_->setRightAligned(true);
    p->place(stateGrid_, {10560, 1290, 2820, 600});
    auto* mark = addLabel(p, {10560, 1950, 2820, 420}, 10);
    mark->showView(caption("MARK", kBlack, rgb(0xC0, 0xC0, 0xC0)));
    mark->setFrame(true);
    mark->setCursor(Qt::PointingHandCursor);
    // The lambda reads actions_ at click time; passing this as the context object ends the
    // connection when the window is destroyed.
    connect(mark, &LabelWidget::clicked, this, [this] { if (actions_.mark) actions_.mark(); });
    // Registered under its screen name so control("cmdMark") returns this label.
    controls_["cmdMark"] = mark;

    // The day totals row: caption 13600..14900, volume 14900..16400, batch count 16400..17400,
    // then the unit caption up to 18100.
    addLabel(p, {13600, 0, 1300, 420}, 11)->showView(caption("금일누계", kBlack, kPanelBack));
    dayVolume_ = addLabel(p, {14900, 0, 1500, 420}, 12);
    dayBatches_ = addLabel(p, {16400, 0, 1000, 420}, 12);
    addLabel(p, {17400, 0, 700, 420}, 10)->showView(caption("회", kBlack, kPanelBack));
    for (LabelWidget* l : {dayVolume_, dayBatches_}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrame(true);
    }

    // One caption for each 300-twip row of the 600-twip time grid placed at 14500 beside them.
    addLabel(p, {13600, 480, 900, 300}, 9)->showView(caption("벨트콘", kBlue, kPanelBack));
    addLabel(p, {13600, 780, 900, 300}, 9)->showView(caption("믹싱", kRed, kPanelBack));
    timeGrid_ = new GridWidget(p);
    timeGrid_->setLayout(layout.timeGrid);
    timeGrid_->setFixed(0, 0);
    timeGrid_->setRightAligned(true);
    timeGrid_->setRowColours(layout.timeGridRowColours);
    p->place(timeGrid_, {14500, 480, 1995, 600});

    addLabel(p, {16600, 480, 1000, 420}, 10)->showView(caption("W2:W1", kBlack, kPanelBack));
    waterShare_ = addLabel(p, {17600, 480, 1400, 420}, 12);
    waterShare_->setFrame(true);
    // The owner name is transparent over the panel; refresh still gives its view the panel's back
    // colour.
    ownerName_ = addLabel(p, {13600, 1200, 5500, 700}, 18);
    ownerName_->setTransparent(true);
}

// Builds one column per scale: four 330-twip labels from the top, the bar from 1350, then weight,
// bin name, rate, the auto-correction button and the last error, which ends at 7725.
void MimicWindow::buildGauges() {
    TwipCanvas* p = barPanel_;
    for (int n = 1; n <= kGaugePanels; ++n) {
        const int left = gaugeLeftTwips(n);
        // gauges_ is one-based, so n runs from 1 to kGaugePanels.
        GaugeWidgets& g = gauges_[n];
        g.number = addLabel(p, {left, 0, kGaugeWidth, 330}, 11);
        g.step = addLabel(p, {left, 330, kGaugeWidth, 330}, 10);
        g.material = addLabel(p, {left, 660, kGaugeWidth, 330}, 10);
        g.setValue = addLabel(p, {left, 990, kGaugeWidth, 330}, 11);
        g.bar = new BarGauge(p);
        p->place(g.bar, {left, kGaugeBarTop, kGaugeWidth, kBarColumnTwips});
        g.weight = addLabel(p, {left, 5955, kGaugeWidth, 390}, 13);
        g.binName = addLabel(p, {left, 6345, kGaugeWidth, 330}, 10);
        g.rate = addLabel(p, {left, 6675, kGaugeWidth, 330}, 10);
        g.autoCorrection = addLabel(p, {left, 7035, kGaugeWidth, 390}, 9);
        g.autoCorrection->setFrame(true);
        g.autoCorrection->setCursor(Qt::PointingHandCursor);
        g.autoCorrection->setToolTip(tip("자동 낙차 보정: 연두색 켜짐, 회색 꺼짐 (클릭 전환)"));
        // The worst miss of the scale's last batch, in percent of its set point.
        g.lastError = addLabel(p, {left, 7425, kGaugeWidth, 300}, 9);
        g.lastError->setToolTip(tip("지난 Batch 최대 오차 (설정값 대비 %)"));
        // The numeric labels are right-aligned so their digits line up and stay clear of the
        // captions laid over their left ends.
        for (LabelWidget* l : {g.step, g.setValue, g.weight, g.lastError}) {
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        g.number->setFrame(true);
        g.number->setToolTip(tip("계량기 번호"));
        g.step->setToolTip(tip("계량 단계 (알람줄 오른쪽 빈 칸 클릭: 총중량 표시)"));
        g.material->setToolTip(tip("설정값의 재료"));
        g.setValue->setToolTip(tip("설정값 (kg): 계량 중인 재료의 목표"));
        g.bar->setToolTip(tip("계량 중량 (kg)\n◀ 설정값\n위 램프 빨강: 투입 중\n아래 램프 파랑: 배출 중"));
        g.weight->setToolTip(tip("현재 계량값 (kg)"));
        g.binName->setToolTip(tip("계량 중인 재료"));
        g.rate->setToolTip(tip("설정값 대비 계량 비율"));
        // Small captions say what each number is.
        g.stepCaption = addCaption(p, {left, 330, kGaugeWidth, 330}, "단계", "계량 단계");
        addCaption(p, {left, 990, kGaugeWidth, 330}, "설정", "설정값 (kg)");
        addCaption(p, {left, 5955, kGaugeWidth, 390}, "계량", "현재 계량값 (kg)");
        addCaption(p, {left, 7425, kGaugeWidth, 300}, "오차", "지난 Batch 최대 오차 (%)");
        // n is captured by value, so each column's button reports its own scale: the third column
        // calls toggleAutoCorrection(3).
        connect(g.autoCorrection, &LabelWidget::clicked, this, [this, n] {
            if (actions_.toggleAutoCorrection) actions_.toggleAutoCorrection(n);
        });
        // The name appends the scale number, giving cmdNak1 up to cmdNak followed by kGaugePanels.
        controls_["cmdNak" + std::to_string(n)] = g.autoCorrection;
    }
}

// Fills the bar panel right of the gauges: the mixing graph with the slump row and legend below it
// in 9450..15150, and the moisture, time, bell and grading controls in the column from 15300.
void MimicWindow::buildSidePanels() {
    const MimicLayout& layout = layout_;
    TwipCanvas* p = barPanel_;
    graph_ = new MixingGraph(p);
    p->place(graph_, {9450, 0, 5700, 3600});
    graph_->setToolTip(tip("믹싱 중 슬럼프 미터 (1번 전류계, 믹서 전류 A): 초마다 측정, 기준 곡선 1·2와 비교"));
    // The slump row sits at 3660, just under the graph, which ends at 3600.
    addLabel(p, {9450, 3660, 1000, 390}, 10)->showView(caption("SLUMP", kCaptionFore, kBarBack));
    // The slump meter's value as it converts the mixer current, in its unit.
    slump_ = addLabel(p, {10450, 3660, 850, 390}, 12);
    slump_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    slump_->setToolTip(tip("슬럼프 미터 값: 1번 전류계의 믹서 전류 (A)"));
    // The unit's text comes from the graph view at refresh time, not from the plant view.
    slumpUnit_ = addLabel(p, {11300, 3660, 280, 390}, 10);
    slumpUnit_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    slumpDesign_ = addLabel(p, {11600, 3660, 2600, 390}, 10);
    slumpDesign_->setToolTip(tip("믹싱 중인 Batch의 배합코드 [규격]"));
    auto* save = addLabel(p, {14250, 3660, 900, 390}, 10);
    save->showView(caption("저장", kBlack, rgb(0xC0, 0xC0, 0xC0)));
    save->setFrame(true);
    save->setCursor(Qt::PointingHandCursor);
    connect(save, &LabelWidget::clicked, this, [this] { if (actions_.saveSlump) actions_.saveSlump(); });
    controls_["cmdSlumpAll"] = save;
    save->setToolTip(tip("믹싱이 끝난 측정 곡선을 이 배합의 기준 곡선으로 저장"));
    // The legend goes under the slump row at 4200 on the same barPanel_, so barPanel_ must already
    // exist.
    buildLegend();

    // Moisture panel: the grid's row captions stand beside it, its own header column is hidden.
    moisturePanel_ = new TwipCanvas(1900, 2200, p);
    paintBackground(moisturePanel_, kBarBack);
    p->place(moisturePanel_, {15300, 0, 1900, 2200});
    moistureTitle_ = addLabel(moisturePanel_, {0, 0, 1900, 360}, 10);
    moistureTitle_->showView(caption(layout.moistureTitle, kCaptionFore, kBarBack));
    connect(moistureTitle_, &LabelWidget::clicked, this, [this] {
        if (actions_.toggleTypedMoisture) actions_.toggleTypedMoisture();
    });
    moistureTitle_->setToolTip(tip("누르면 입력한 수분값을 봅니다. 다시 누르면 수분계 측정값(M)"));
    controls_["moisturePanel"] = moisturePanel_;
    controls_["moistureTitle"] = moistureTitle_;
    moistureGrid_ = new GridWidget(moisturePanel_);
    moistureGrid_->setLayout(layout.moisture.layout);
    moistureGrid_->setFixed(1, 1);
    moistureGrid_->setRightAligned(true);
    // The grid starts at 900, right of the 880-wide row captions, so each caption sits beside its
    // 450-twip grid row.
    moisturePanel_->place(moistureGrid_, {900, 390, 915, 1800});
    // Rows 1 to 4 each get a 450-twip caption from 390; row 4 spans 1740..2190, inside the
    // 2200-twip panel.
    for (int r = 1; r <= 4; ++r) {
        moistureCaptions_[r] = addLabel(moisturePanel_, {0, 390 + (r - 1) * 450, 880, 450}, 11);
        // r is captured by value, so each caption toggles its own probe row.
        connect(moistureCaptions_[r], &LabelWidget::clicked, this, [this, r] {
            if (actions_.toggleMoistureProbe) actions_.toggleMoistureProbe(r);
        });
        controls_["moistureCaption" + std::to_string(r)] = moistureCaptions_[r];
        moistureCaptions_[r]->setToolTip(tip("●: 수분계 측정값 사용, ○: 수분계 끔 (입력값 사용). 누르면 전환"));
    }
    // The click's row and column are forwarded together with which grid it came from; the action
    // decides what the click means.
    connect(moistureGrid_, &GridWidget::cellClicked, this, [this](int r, int c) {
        if (actions_.clickCell) actions_.clickCell(EntryGrid::Moisture, r, c);
    });

    timePanel_ = new TwipCanvas(1950, 2700, p);
    paintBackground(timePanel_, kBarBack);
    p->place(timePanel_, {17250, 0, 1950, 2700});
    addLabel(timePanel_, {0, 0, 1900, 360}, 10)->showView(caption("TIME(초)", kCaptionFore, kBarBack));
    const char* timeCaptions[] = {"믹서개", "믹싱", "선방출", "IB 개", "IB Full"};
    // Five fixed row captions line up with the time grid's rows; row 5 spans 2190..2640 of the
    // 2700-twip panel.
    for (int r = 1; r <= 5; ++r) {
        addLabel(timePanel_, {0, 390 + (r - 1) * 450, 960, 450}, 9)
            ->showView(caption(timeCaptions[r - 1], kCaptionFore, kBarBack));
    }
    timesGrid_ = new GridWidget(timePanel_);
    timesGrid_->setLayout(layout.times.layout);
    timesGrid_->setFixed(1, 0);
    timesGrid_->setRightAligned(true);
    timePanel_->place(timesGrid_, {975, 390, 915, 2250});
    connect(timesGrid_, &GridWidget::cellClicked, this, [this](int r, int c) {
        if (actions_.clickCell) actions_.clickCell(EntryGrid::Times, r, c);
    });

    // The bell switch sits at 2760, under the moisture panel, which ends at 2200; refresh writes
    // its ON/OFF text and colour from shippingBellOn.
    bellSwitch_ = addLabel(p, {15300, 2760, 1800, 480}, 11);
    bellSwitch_->setFrame(true);
    bellSwitch_->setCursor(Qt::PointingHandCursor);
    connect(bellSwitch_, &LabelWidget::clicked, this, [this] {
        if (actions_.toggleShippingBell) actions_.toggleShippingBell();
    });
    controls_["CWButton3"] = bellSwitch_;
    bellSwitch_->setToolTip(tip("출하벨 자동/수동 (클릭 전환)"));

    // The grading panel opens in the right-hand column under the bell switch, clear of the graph.
    gradingPanel_ = new TwipCanvas(3800, 4100, p);
    paintBackground(gradingPanel_, kBarBack);
    // Its 4100-twip height runs it down to 7400; refresh raises it whenever it is shown.
    p->place(gradingPanel_, {15300, 3300, 3800, 4100});
    addLabel(gradingPanel_, {0, 0, 3800, 360}, 10)
        ->showView(caption("골재 " + layout.gravelGrading.caption, kCaptionFore, kBarBack));
    gravelGrid_ = new GridWidget(gradingPanel_);
    gravelGrid_->setLayout(layout.gravelGrading.layout);
    gravelGrid_->setRightAligned(true);
    // The gravel grid is at 390 and the sand grid at 2290, each 1350 tall; the sand caption at
    // 1900 sits between them.
    gradingPanel_->place(gravelGrid_, {0, 390, 2565, 1350});
    addLabel(gradingPanel_, {0, 1900, 3800, 360}, 10)
        ->showView(caption("모래 " + layout.sandGrading.caption, kCaptionFore, kBarBack));
    sandGrid_ = new GridWidget(gradingPanel_);
    sandGrid_->setLayout(layout.sandGrading.layout);
    sandGrid_->setRightAligned(true);
    gradingPanel_->place(sandGrid_, {0, 2290, 2565, 1350});
    connect(gravelGrid_, &GridWidget::cellClicked, this, [this](int r, int c) {
        if (actions_.clickCell) actions_.clickCell(EntryGrid::GravelGrading, r, c);
    });
    connect(sandGrid_, &GridWidget::cellClicked, this, [this](int r, int c) {
        if (actions_.clickCell) actions_.clickCell(EntryGrid::SandGrading, r, c);
    });
}

// Places each ammeter in a cell from its layout column and row: left = (column-1)*2400 and top =
// 7800 + (row-1)*2235. For column 3, row 2 that gives left 4800 and top 10035, with the dial at
// 5100, 10335 and the current box at 5300, 11895.
void MimicWindow::buildDials() {
    TwipCanvas* p = barPanel_;
    for (int c = 1; c <= kAmmeterCount; ++c) {
        const AmmeterDialView& d = layout_.dials[c];
        const int left = (d.column - 1) * kDialCell;
        const int top = kDialRowTop + (d.row - 1) * kDialRowHeight;
        DialWidgets& w = dials_[c];
        w.name = addLabel(p, {left + 150, top, kDialCell - 300, 300}, 9);
        w.name->setToolTip(tip("전류계 번호와 이름"));
        w.dial = new AmmeterDial(p);
        p->place(w.dial, {left + 300, top + 300, kDialCell - 600, 1530});
        w.dial->setToolTip(tip("전류 (A)\n빨간 눈금: 과부하 전류\n초록 눈금: 기준 전류\n아래 램프 빨강: 과부하"));
        // The current box spans left+500 to left+1600, and the unit label starts at left+1620,
        // just to its right.
        w.current = addLabel(p, {left + 500, top + 1860, kDialCell - 1300, 330}, 11);
        w.current->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        w.current->setFrame(true);
        w.current->setToolTip(tip("전류 (A)"));
        w.unit = addLabel(p, {left + kDialCell - 780, top + 1860, 300, 330}, 10);
        w.unit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        w.unit->showView(caption("A", kCaptionFore, kBarBack));
    }
}

void MimicWindow::buildAlarmStrip() {
    const MimicLayout& layout = layout_;
    // The strip is a direct child of the window, placed once at layout.alarmStripTop; placePanels
    // never moves it.
    auto* strip = new TwipCanvas(kScreenWidthTwips, kAlarmStripHeight, this);
    paintBackground(strip, rgb(0x10, 0x10, 0x10));
    place(strip, {0, layout.alarmStripTop, kScreenWidthTwips, kAlarmStripHeight});
    addLabel(strip, {60, 45, 2000, 435}, 11)->showView(caption(layout.alarmCaption, kYellow, rgb(0x10, 0x10, 0x10)));
    // The alarm text fills 2100..12600, between the layout's caption and the grading switch.
    alarmText_ = addLabel(strip, {2100, 45, 10500, 435}, 13);
    alarmText_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* grading = addLabel(strip, {12700, 45, 900, 435}, 10);
    grading->showView(caption("입도", kBlack, rgb(0xC0, 0xC0, 0xC0)));
    grading->setToolTip(QString::fromStdString(layout.gradingSwitchToolTip));
    grading->setFrame(true);
    // The grading switch only forwards the click; refresh shows or hides the grading panel from
    // gradingPanelVisible.
    connect(grading, &LabelWidget::clicked, this, [this] { if (actions_.toggleGradingPanel) actions_.toggleGradingPanel(); });
    controls_["lblLpDo"] = grading;
    // The gross-weight switch is an unlabelled patch of the strip.
    auto* gross = addLabel(strip, {13650, 45, 700, 435}, 10);
    // An empty caption with a back slightly lighter than the strip keeps the patch faintly visible
    // while it still takes clicks.
    gross->showView(caption("", kBlack, rgb(0x18, 0x18, 0x18)));
    connect(gross, &LabelWidget::clicked, this, [this] { if (actions_.toggleGrossWeight) actions_.toggleGrossWeight(); });
    controls_["lbllbl"] = gross;
    gross->setToolTip(tip("계량기 단계 / 총중량 표시 전환"));
    // The clock takes the rest of the strip from 14400, just past the gross-weight patch, which
    // ends at 14350.
    clock_ = addLabel(strip, {14400, 45, 4740, 435}, 11);
}

// Builds the two overlays whose size comes from the layout: the diagnostic panel, placed here, and
// the banner, placed by placePanels; refresh shows or hides both.
void MimicWindow::buildOverlays() {
    const MimicLayout& layout = layout_;
    diagnosticPanel_ = new TwipCanvas(layout.diagnosticPanel.width, layout.diagnosticPanel.height, this);
    paintBackground(diagnosticPanel_, rgb(0xF0, 0xF0, 0xF0));
    place(diagnosticPanel_, layout.diagnosticPanel);
    materialGrid_ = new GridWidget(diagnosticPanel_);
    materialGrid_->setLayout(layout.materialGrid);
    materialGrid_->setRightAligned(true);
    // The material grid is 930 tall and the slot grid starts at 945, leaving a 15-twip gap.
    diagnosticPanel_->place(materialGrid_, {0, 0, layout.diagnosticPanel.width, 930});
    scaleSlotGrid_ = new GridWidget(diagnosticPanel_);
    scaleSlotGrid_->setLayout(layout.scaleSlotGrid);
    scaleSlotGrid_->setFixed(0, 1);
    diagnosticPanel_->place(scaleSlotGrid_, {0, 945, layout.diagnosticPanel.width, 360});

    banner_ = new TwipCanvas(layout.banner.rect.width, layout.banner.rect.height, this);
    paintBackground(banner_, rgb(0xFF, 0xFF, 0xC0));
    // The caption and the message are inset within the banner; the message keeps 300 twips clear
    // on each side.
    auto* bannerCaption = addLabel(banner_, {0, 600, layout.banner.rect.width, 3600}, layout.banner.captionPoints);
    bannerCaption->showView(caption(layout.banner.caption, kRed, rgb(0xFF, 0xFF, 0xC0)));
    bannerMessage_ = addLabel(banner_, {300, 5200, layout.banner.rect.width - 600, 1500}, 26);
    bannerMessage_->setTransparent(true);
}

// Moves the panels only when orderPanelTop differs from the last one placed; shownOrderTop_ starts
// at -1, so the first call places them.
void MimicWindow::placePanels() {
    const MimicLayout& layout = layout_;
    if (layout.orderPanelTop == shownOrderTop_) return;
    shownOrderTop_ = layout.orderPanelTop;
    place(orderPanel_, {0, layout.orderPanelTop, kScreenWidthTwips, kOrderPanelHeight});
    // The bar panel reaches the alarm strip, or the order panel when that sits at the bottom.
    const int barBottom = layout.barPanelTop < layout.orderPanelTop ? layout.orderPanelTop : layout.alarmStripTop;
    place(barPanel_, {0, layout.barPanelTop, kScreenWidthTwips, barBottom - layout.barPanelTop});
    // The banner is placed along with the panels and raised so it stays above them.
    place(banner_, layout.banner.rect);
    banner_->raise();
}

// Uses find rather than operator[], so an unknown name returns null without adding a key.
QWidget* MimicWindow::control(const std::string& name) const {
    const auto found = controls_.find(name);
    return found == controls_.end() ? nullptr : found->second;
}

// Maps each EntryGrid value to the grid built for it; the final return covers a value outside the
// four cases.
GridWidget* MimicWindow::entryGrid(EntryGrid grid) const {
    switch (grid) {
        case EntryGrid::Moisture: return moistureGrid_;
        case EntryGrid::Times: return timesGrid_;
        case EntryGrid::GravelGrading: return gravelGrid_;
        case EntryGrid::SandGrading: return sandGrid_;
    }
    return nullptr;
}

}  // namespace kelmar::ui
