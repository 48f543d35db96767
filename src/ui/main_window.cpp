#include "ui/main_window.h"
#include "core/format.h"

#include "ui/main_window_style.h"

#include <tuple>

namespace kelmar::ui {
namespace {

constexpr int kBarTop = 12750;
constexpr int kBarRowHeight = 1200;
constexpr int kBarRowGap = 90;
constexpr int kBarItemsPerRow = 11;

using main_style::kBarBack;
using main_style::kButtonBack;
using main_style::kWindowBack;
using main_style::paintBackground;

// Labels the models write by name, where they stand and how large their text is.
struct NamedLabel {
    const char* name;
    RectTwips rect;
    double points;
};
const NamedLabel kNamedLabels[] = {
    {"lblStatus", {6950, 150, 3600, 540}, 13},   // the work in progress, "[배합등록작업]"
    {"lblWkDate", {11850, 150, 3000, 540}, 12},  // the working date; a click opens the work date dialog
    {"lblLink", {17700, 1020, 1200, 480}, 12},   // the shipping link switch, "On" / "Off"
    {"lblBelt", {15900, 1020, 1700, 480}, 10},   // belt time; a click opens its entry
    {"lblMixer", {300, 2100, 4200, 600}, 16},    // the mixer's state
    {"lblPort1", {300, 1020, 1300, 480}, 10},
    {"lblPort2", {1700, 1020, 1300, 480}, 10},
    {"lblPort3", {3100, 1020, 1300, 480}, 10},
    {"lblLinkState1", {4700, 1020, 900, 480}, 9},    // the shipping link's receive line: length,
    {"lblLinkState2", {5700, 1020, 2400, 480}, 9},   // status,
    {"lblLinkState3", {8200, 1020, 900, 480}, 9},    // a cleared field,
    {"lblLinkState4", {9200, 1020, 6600, 480}, 9},   // the frame
    {"lblBNo", {14900, 1560, 900, 480}, 11},      // the batch number counter under "Data1[B.NO]"
    // The six spare labels the plant names itself; a click opens the spare label dialog.
    // They stand right of the mixer's running time, which would cover them further left.
    {"lblSpare1", {4800, 2250, 1320, 480}, 10},
    {"lblSpare2", {6300, 2250, 1320, 480}, 10},
    {"lblSpare3", {7800, 2250, 1320, 480}, 10},
    {"lblSpare4", {4800, 2850, 1320, 480}, 10},
    {"lblSpare5", {6300, 2850, 1320, 480}, 10},
    {"lblSpare6", {7800, 2850, 1320, 480}, 10},
};

// Captions of the boxes whose content alone does not say what they are: beside
// the boxes of the title row, above those of the link row.
struct Caption {
    const char* text;
    RectTwips rect;
    Qt::Alignment alignment;
};
const Caption kCaptions[] = {
    {"작업상태", {5700, 150, 1200, 540}, Qt::AlignRight | Qt::AlignVCenter},
    {"작업일자", {10600, 150, 1200, 540}, Qt::AlignRight | Qt::AlignVCenter},
    {"화면번호", {14900, 150, 1000, 540}, Qt::AlignRight | Qt::AlignVCenter},
    {"인쇄줄", {16900, 150, 800, 540}, Qt::AlignRight | Qt::AlignVCenter},
    {"통신포트 (빨강: 열리지 않음)", {300, 720, 4100, 300}, Qt::AlignLeft | Qt::AlignBottom},
    {"수신길이", {4700, 720, 900, 300}, Qt::AlignLeft | Qt::AlignBottom},
    {"수신상태", {5700, 720, 2400, 300}, Qt::AlignLeft | Qt::AlignBottom},
    {"비고", {8200, 720, 900, 300}, Qt::AlignLeft | Qt::AlignBottom},
    {"출하 수신 Data (길면 끝부분)", {9200, 720, 6600, 300}, Qt::AlignLeft | Qt::AlignBottom},
    {"벨트콘 Time", {15900, 720, 1700, 300}, Qt::AlignLeft | Qt::AlignBottom},
    {"출하 연동", {17700, 720, 1200, 300}, Qt::AlignLeft | Qt::AlignBottom},
    {"믹서 상태", {300, 1700, 4200, 360}, Qt::AlignLeft | Qt::AlignBottom},
    {"알람", {300, 4700, 1300, 600}, Qt::AlignCenter},
    {"표시등", {300, 5300, 4000, 250}, Qt::AlignLeft | Qt::AlignVCenter},
};

// A label the plant does not write still shows what a click on it does.
const std::pair<const char*, const char*> kFixedTexts[] = {{"lblBelt", "벨트콘(IB) Time"}};

bool isFixed(const std::string& name) {
    for (const auto& fixed : kFixedTexts) {
        if (name == fixed.first) return true;
    }
    return false;
}

}  // namespace

const std::vector<BarControl>& bottomBar() {
    static const std::vector<BarControl> bar{
        {"cmdEnd", "작업종료", false},     {"cmdBahap", "배합등록", false},
        {"cmdDoSet", "동하중설정", false}, {"cmdPrn", "출  력", false},
        {"cmdSet", "환경설정", false},     {"연속작업", "연속작업", true},
        {"출하지령", "출하지령", true},    {" 자동 반자동", "자동 반자동", true},
        {"계량시작", "계량시작", true},    {"방출시작", "방출시작", true},
        {"AUTO ZERO", "AUTO ZERO", true},  {"ZERO", "ZERO", true},
        {" ZERO RESET", "ZERO RESET", true}, {"ALARM GO", "ALARM GO", true},
        {"BZ. RESET", "BZ. RESET", true},  {"A' GO RESET", "A' GO RESET", true},
        {"출하벨 A/M", "출하벨 A/M", true}, {"cmdBuD", "분동교정", false},
        {"cmdWater", "물비율", false},     {"cmdWork", "작업판넬", false},
        {"cmdMessage", "작업중표시", false}, {"cmdAm", "전류계", false},
    };
    return bar;
}

MainWindow::MainWindow(MainWindowSources sources, std::map<std::string, Action> actions, QWidget* parent)
    : TwipCanvas(kScreenWidthTwips, kScreenHeightTwips, parent), sources_(sources), actions_(std::move(actions)) {
    setWindowTitle(QStringLiteral("frmBp"));
    paintBackground(this, kWindowBack);
    buildTopRow();
    buildMiddle();
    buildBottomBar();
    buildIoMonitor();
    buildMessageDialog();
    refresh();
}

LabelWidget* MainWindow::addLabel(TwipCanvas* canvas, RectTwips rect, double points, const std::string& name) {
    auto* label = new LabelWidget(canvas);
    label->setFontSpec("굴림", points, true);
    canvas->place(label, rect);
    if (!name.empty()) controls_[name] = label;
    return label;
}

void MainWindow::bind(LabelWidget* label, const std::string& name, bool doubleClick) {
    controls_[name] = label;
    label->setCursor(Qt::PointingHandCursor);
    const auto run = [this, name] {
        const auto found = actions_.find(name);
        if (found != actions_.end() && found->second) found->second();
    };
    if (doubleClick) {
        connect(label, &LabelWidget::doubleClicked, this, run);
    } else {
        connect(label, &LabelWidget::clicked, this, run);
    }
}

void MainWindow::buildTopRow() {
    auto* title = addLabel(this, {300, 150, 5400, 700}, 20);
    title->showView(LabelView{"레미콘 계량제어 시스템", rgb(0x10, 0x30, 0x80), kWindowBack, true});
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (const NamedLabel& n : kNamedLabels) {
        LabelWidget* label = addLabel(this, n.rect, n.points);
        label->setFrame(true);
        namedLabels_[n.name] = label;
    }
    for (const Caption& c : kCaptions) {
        LabelWidget* caption = addLabel(this, c.rect, 8);
        caption->setTransparent(true);
        caption->setAlignment(c.alignment);
        caption->showView(LabelView{c.text, rgb(0x30, 0x30, 0x40), kWindowBack, true});
    }
    // A long frame is cut at its start: the end, where the site names stand, stays in view.
    namedLabels_["lblLinkState4"]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    namedLabels_["lblLinkState4"]->setKeepEnd(true);
    for (const auto& [name, text] : kFixedTexts) namedLabels_[name]->showView(LabelView{text, kBlack, kButtonBack, true});
    bind(namedLabels_["lblWkDate"], "lblWkDate");
    bind(namedLabels_["lblLink"], "lblLink");
    bind(namedLabels_["lblBelt"], "lblBelt");
    for (int n = 1; n <= 6; ++n) bind(namedLabels_["lblSpare" + std::to_string(n)], "lblSpare" + std::to_string(n));
    namedLabels_["lblBelt"]->setToolTip(QStringLiteral("벨트콘 Time을 설정하기 버튼입니다"));

    auto* batchCaption = addLabel(this, {12600, 1560, 1500, 480}, 10);
    batchCaption->showView(LabelView{"Data1[B.NO]", kBlack, kWindowBack, true});
    for (const auto& [name, text, left] : {std::tuple{"cmdBNoDown", "-", 14150}, std::tuple{"cmdBNoUp", "+", 15850}}) {
        LabelWidget* button = addLabel(this, {left, 1560, 600, 480}, 12);
        button->showView(LabelView{text, kBlack, kButtonBack, true});
        button->setFrame(true);
        bind(button, name);
    }
    screenLabel_ = addLabel(this, {15950, 150, 900, 540}, 11, "lblNo");
    printLine_ = addLabel(this, {17750, 150, 900, 540}, 11, "lblPrLine");
    previousValue_ = addLabel(this, {16600, 1560, 2300, 480}, 11);
    bind(previousValue_, "lblOld", true);
    previousValue_->setToolTip(QStringLiteral("두 번 클릭 또는 F11: I/O 상태보기"));
    for (LabelWidget* l : {screenLabel_, printLine_, previousValue_}) l->setFrame(true);
}

void MainWindow::buildMiddle() {
    auto* caption = addLabel(this, {300, 2880, 4200, 420}, 11);
    caption->showView(LabelView{"믹서 가동시간", kBlack, kWindowBack, true});
    for (int i = 0; i < 3; ++i) {
        runTime_[static_cast<std::size_t>(i)] = addLabel(this, {300 + i * 1400, 3330, 1300, 600}, 16);
        runTime_[static_cast<std::size_t>(i)]->setFrame(true);
    }
    const char* units[] = {"시", "분", "초"};
    for (int i = 0; i < 3; ++i) {
        addLabel(this, {300 + i * 1400, 3960, 1300, 360}, 9)
            ->showView(LabelView{units[i], kBlack, kWindowBack, true});
    }

    batchSummary_ = new GridWidget(this);
    batchSummary_->setFixed(1, 1);
    batchSummary_->setRightAligned(true);
    place(batchSummary_, {4800, 2100, 9600, 2400});

    // The hand print entry (design code, name, volume, number, time) under its headings.
    const char* headings[] = {"코드", "규   격", "㎥", "번호", "시간"};
    const int widths[] = {810, 1500, 660, 660, 660};
    GridLayout printLayout;
    printLayout.rowHeights = {480};
    printLayout.font = FontSpec{"굴림체", 10, true};
    int left = 14600;
    for (int c = 0; c < 5; ++c) {
        addLabel(this, {left, 2100, widths[c], 420}, 9)->showView(LabelView{headings[c], kBlack, kButtonBack, true});
        printLayout.colWidths.push_back(widths[c]);
        left += widths[c];
    }
    printGrid_ = new GridWidget(this);
    printGrid_->setLayout(printLayout);
    printGrid_->setFixed(0, 0);
    place(printGrid_, {14600, 2520, 4290, 480});
    connect(printGrid_, &GridWidget::cellClicked, this, [this](int, int col) {
        const auto found = actions_.find("printCell" + std::to_string(col));
        if (found != actions_.end() && found->second) found->second();
    });

    // Under the grid: "저장/출력" stores and prints the delivery typed in it, "출력"
    // only prints it; the line below names the last one, marked as hand-entered.
    const std::tuple<const char*, const char*, RectTwips> deliveryButtons[] = {
        {"cmdSavePrint", "저장/출력", {14600, 3060, 2100, 420}},
        {"cmdPrintOnly", "출력", {16790, 3060, 2100, 420}},
    };
    for (const auto& [name, caption, rect] : deliveryButtons) {
        LabelWidget* button = addLabel(this, rect, 11);
        button->setFrame(true);
        button->showView(LabelView{caption, kBlack, kButtonBack, true});
        bind(button, name);
    }
    lastDelivery_ = addLabel(this, {14600, 3540, 4290, 420}, 9);
    lastDelivery_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    alarmLine_ = addLabel(this, {1650, 4700, 17250, 600}, 15, "alarmLine");
    alarmLine_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    alarmLine_->setFrame(true);

    // The indicator lamps of the plant's inputs, named by the site's label file.
    indicators_ = new IndicatorPanel(this);
    place(indicators_, {300, 5550, IndicatorPanel::kWidth, IndicatorPanel::kHeight});
}

void MainWindow::buildBottomBar() {
    auto* bar = new TwipCanvas(kScreenWidthTwips, kScreenHeightTwips - kBarTop + 90, this);
    paintBackground(bar, kBarBack);
    place(bar, {0, kBarTop - 90, kScreenWidthTwips, kScreenHeightTwips - kBarTop + 90});
    const auto& items = bottomBar();
    const int width = (kScreenWidthTwips - 240) / kBarItemsPerRow;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int row = static_cast<int>(i) / kBarItemsPerRow;
        const int col = static_cast<int>(i) % kBarItemsPerRow;
        const RectTwips rect{120 + col * width + 30, 90 + row * (kBarRowHeight + kBarRowGap), width - 60, kBarRowHeight};
        LabelWidget* label = addLabel(bar, rect, items[i].commandLabel ? 12 : 11);
        label->setFrame(true);
        label->showView(LabelView{items[i].caption, items[i].commandLabel ? kWhite : kBlack,
                                  items[i].commandLabel ? kGrey : kButtonBack, true});
        bind(label, items[i].name);
    }
}

void MainWindow::buildIoMonitor() {
    ioMonitor_ = new TwipCanvas(kScreenWidthTwips, kBarTop - 150, this);
    paintBackground(ioMonitor_, rgb(0xF0, 0xF0, 0xF0));
    place(ioMonitor_, {0, 0, kScreenWidthTwips, kBarTop - 150});
    GridLayout layout;
    layout.colWidths = {1200, 1650, 1650};
    layout.rowHeights.assign(IoMonitorModel::kLines, 345);
    // As large as the rows allow: the bits must be read at a glance on a scaled-down window.
    layout.font = FontSpec{"굴림체", 12, true};
    for (int g = 0; g < IoMonitorModel::kGrids; ++g) {
        auto* grid = new GridWidget(ioMonitor_);
        grid->setLayout(layout);
        grid->setFixed(0, 1);
        ioMonitor_->place(grid, {150 + g * 4740, 150, 4500, 32 * 345});
        ioGrids_[static_cast<std::size_t>(g)] = grid;
    }
    LabelWidget* end = addLabel(ioMonitor_, {15000, 11300, 3900, 600}, 12);
    end->showView(LabelView{"IO 상태보기종료", kBlack, kButtonBack, true});
    end->setFrame(true);
    bind(end, "cmdIoEnd");
    ioMonitor_->hide();
}

LabelWidget* MainWindow::control(const std::string& name) const {
    const auto found = controls_.find(name);
    return found == controls_.end() ? nullptr : found->second;
}

LabelWidget* MainWindow::namedLabel(const std::string& name) const {
    const auto found = namedLabels_.find(name);
    return found == namedLabels_.end() ? nullptr : found->second;
}

void MainWindow::refresh() {
    if (sources_.view) {
        const MainScreenView& v = *sources_.view;
        for (const auto& [name, label] : namedLabels_) {
            // The link status strip has a view of its own.
            if (sources_.linkStatus && (name.rfind("lblPort", 0) == 0 || name.rfind("lblLink", 0) == 0)) continue;
            // A box the plant has not written yet stays in view, empty under its caption.
            const auto found = v.labels.find(name);
            if (found != v.labels.end() && !(found->second.text.empty() && isFixed(name))) label->showView(found->second);
        }
        screenLabel_->showView(v.screenLabel);
        printLine_->showView(v.printLine);
        previousValue_->showView(v.previousValue);
        for (std::size_t i = 0; i < runTime_.size(); ++i) runTime_[i]->showView(v.mixerRunTime[i]);
        batchSummary_->showGrid(v.batchSummary);
        if (batchSummary_->isVisible() != (v.batchSummary.rows > 0)) batchSummary_->setVisible(v.batchSummary.rows > 0);
        // The alarm box repeats the mimic's alarm line, so the operator at this
        // screen reads what "ALARM GO" will answer.
        LabelView alarm = v.alarmLine;
        if (alarm.text.empty() && sources_.alarmMessage) alarm.text = sources_.alarmMessage->text;
        if (alarm.foreColour == kBlack) alarm.foreColour = kRed;
        alarmLine_->showView(alarm);
        refreshCommands();
        indicators_->show(v);
    }
    refreshLinkStatus();
    refreshPrintEntry();
    refreshIoMonitor();
    refreshMessageDialog();
}

void MainWindow::refreshCommands() {
    const MainScreenView& v = *sources_.view;
    for (const BarControl& item : bottomBar()) {
        if (!item.commandLabel) continue;
        const std::optional<Command> command = commandOfCaption(item.name);
        // The colour the plant gives a command is its state: red on or awaited,
        // grey off. The label is filled with it so the state reads from afar.
        Colour state = kGrey;
        if (command && v.commands[*command].foreColour == kRed) state = kRed;
        const std::string caption = command && !trimmed(v.commands[*command].text).empty()
                                        ? trimmed(v.commands[*command].text)
                                        : item.caption;
        controls_[item.name]->showView(LabelView{caption, kWhite, state, true});
    }
}

void MainWindow::refreshLinkStatus() {
    if (!sources_.linkStatus) return;
    const LinkStatusView& l = *sources_.linkStatus;
    for (int role = 1; role <= 3; ++role) {
        // The lamp beside a port is red while the port could not be opened.
        namedLabels_["lblPort" + std::to_string(role)]->showView(
            LabelView{l.portLabels[role], kWhite, l.portLamps[role] ? kRed : rgb(0x20, 0x80, 0x30), true});
    }
    namedLabels_["lblLink"]->showView(LabelView{l.onOff, l.onOff == "On" ? kRed : kGrey, kWhite, true});
    for (std::size_t i = 0; i < l.receiveLine.size(); ++i) {
        namedLabels_["lblLinkState" + std::to_string(i + 1)]->showView(LabelView{l.receiveLine[i], kBlack, kWhite, true});
    }
}

void MainWindow::refreshPrintEntry() {
    if (!sources_.printEntry) {
        printGrid_->hide();
        return;
    }
    const PrintEntryView& v = *sources_.printEntry;
    // FocusSlot 10 is the grid, 11 its entry box.
    const bool focused = sources_.focusSlot && (*sources_.focusSlot == 10 || *sources_.focusSlot == 11);
    printGrid_->showGrid(v.grid, focused ? 0 : -1, focused ? v.cursorCol : -1);
    EntryBoxView box;
    box.visible = v.boxVisible;
    box.text = v.boxText;
    box.rect = printGrid_->cellRect(0, v.cursorCol);
    printGrid_->showBox(box);
    // A refusal stands in red where the last delivery is named, until the grid takes a code.
    if (!v.notice.empty()) {
        lastDelivery_->showView(LabelView{v.notice, kRed, kWindowBack, true});
    } else {
        lastDelivery_->showView(LabelView{v.lastDelivery, kBlue, kWindowBack, !v.lastDelivery.empty()});
    }
}

void MainWindow::refreshIoMonitor() {
    const bool shown = sources_.ioMonitor && sources_.ioMonitor->shown();
    if (ioMonitor_->isVisible() != shown) ioMonitor_->setVisible(shown);
    if (!shown) return;
    ioMonitor_->raise();
    for (int g = 1; g <= IoMonitorModel::kGrids; ++g) {
        ioGrids_[static_cast<std::size_t>(g - 1)]->showGrid(sources_.ioMonitor->grid(g));
    }
}

}  // namespace kelmar::ui
