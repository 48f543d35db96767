#include "ui/operator_windows.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include "app/application.h"
#include "app/plant_runner.h"
#include "control/alarms.h"
#include "control/plant_commands.h"
#include "screens/design_editor_model.h"
#include "screens/dialogs/confirm_dialog.h"
#include "screens/dialogs/work_date_dialog.h"
#include "screens/main_screen_model.h"
#include "screens/mimic_model.h"
#include "screens/order_entry_model.h"
#include "ui/keyboard_models.h"

namespace kelmar::ui {
namespace {

using Command = PlantRunner::Command;

// A click that posts `command` to the plant thread.
MainWindow::Action posting(PlantRunner& runner, Command command) {
    return [&runner, command = std::move(command)] { runner.post(command); };
}

std::size_t lampIndex(KeypadKey key) { return static_cast<std::size_t>((key.row - 1) * 8 + key.bit - 1); }

}  // namespace

std::map<std::string, MainWindow::Action> mainWindowActions(PlantRunner& runner) {
    std::map<std::string, MainWindow::Action> a;
    const auto on = [&](const std::string& name, Command command) { a[name] = posting(runner, std::move(command)); };
    // The mode and start labels act whatever screen is in front.
    on(kStartCommand, [](Application& app) { app.commands().weighingStart(); });
    on(kDischargeStartCommand, [](Application& app) { app.commands().dischargeStart(); });
    on(kAutomaticCommand, [](Application& app) { app.commands().toggleAutomatic(); });
    on(kAutoZeroCommand, [](Application& app) { app.commands().toggleAutoZero(); });
    on(kContinuousCommand, [](Application& app) { app.commands().toggleContinuousWork(); });
    on(kZeroCommand, [](Application& app) { app.commands().zero(); });
    on(kZeroResetCommand, [](Application& app) { app.commands().zeroReset(); });
    on(kAlarmGoLabel, [](Application& app) { app.commands().alarmGo(); });
    on(kBuzzerResetLabel, [](Application& app) { app.commands().bzReset(); });
    on(kAGoResetLabel, [](Application& app) { app.commands().aGoReset(); });
    on("lblLink", [](Application& app) { app.commands().switchShippingLink(); });

    using Button = void (MainScreenModel::*)();
    const std::pair<const char*, Button> buttons[] = {
        {"출하지령", &MainScreenModel::shippingOrderButton},
        {"cmdEnd", &MainScreenModel::endOfWorkButton},
        {"cmdBahap", &MainScreenModel::mixDesignsButton},
        {"cmdDoSet", &MainScreenModel::dosingButton},
        {"cmdPrn", &MainScreenModel::reportsButton},
        {"cmdSet", &MainScreenModel::environmentButton},
        {"cmdBuD", &MainScreenModel::calibrationButton},
        {"cmdWater", &MainScreenModel::waterRatioButton},
        {"cmdWork", &MainScreenModel::workPanelButton},
        {"lblBelt", &MainScreenModel::beltTimeLabel},
        {"lblWkDate", &MainScreenModel::workDateLabel},
        {"lblOld", &MainScreenModel::previousValueDoubleClick},
        {"cmdIoEnd", &MainScreenModel::closeIoMonitor},
        {"cmdBNoDown", &MainScreenModel::batchNumberDown},
        {"cmdBNoUp", &MainScreenModel::batchNumberUp},
    };
    for (const auto& [name, button] : buttons) {
        on(name, [button](Application& app) { (app.mainScreenModel().*button)(); });
    }
    on("cmdSavePrint", [](Application& app) { (void)app.mainScreenModel().savePrintButton(); });
    on("cmdPrintOnly", [](Application& app) { (void)app.mainScreenModel().printButton(); });
    for (int col = 0; col < kPrintColumns; ++col) {
        on("printCell" + std::to_string(col), [col](Application& app) { app.mainScreenModel().printEntry().clickCell(col); });
    }
    on("cmdMessage", [](Application& app) {
        // The stop banner's button is one of the main screen's guarded buttons.
        if (!app.mainScreenModel().guardMain()) return;
        app.mimicModel().messageButton();
    });
    for (int n = 1; n <= 8; ++n) {
        on("message" + std::to_string(n), [n](Application& app) { app.mimicModel().selectMessage(n); });
    }
    on("messageOk", [](Application& app) { app.mimicModel().confirmMessage(); });
    return a;
}

namespace {

MimicActions mimicActions(PlantRunner& runner) {
    const auto post = [&runner](Command command) { runner.post(std::move(command)); };
    MimicActions m;
    m.mark = [post] { post([](Application& app) { app.mimicModel().markButton(); }); };
    m.toggleAutoCorrection = [post](int scale) {
        post([scale](Application& app) { app.mimicModel().toggleAutoCorrection(scale); });
    };
    m.saveSlump = [post] { post([](Application& app) { (void)app.mimicModel().saveSlump(); }); };
    m.clickCell = [post](EntryGrid grid, int row, int col) {
        post([=](Application& app) { app.mimicModel().entry().clickCell(grid, row, col); });
    };
    m.toggleShippingBell = [post] {
        post([](Application& app) {
            MimicModel& mimic = app.mimicModel();
            mimic.switchShippingBell(!mimic.layout().shippingBellOn);
        });
    };
    m.toggleGradingPanel = [post] { post([](Application& app) { app.mimicModel().toggleGradingPanel(); }); };
    m.toggleGrossWeight = [post] { post([](Application& app) { app.mimicModel().toggleGrossWeight(); }); };
    return m;
}

ConfirmDialogActions confirmActions(PlantRunner& runner) {
    const auto post = [&runner](Command command) { runner.post(std::move(command)); };
    return {[post] { post([](Application& app) { app.confirmDialog().ok(); }); },
            [post] { post([](Application& app) { app.confirmDialog().cancel(); }); },
            [post] { post([](Application& app) { app.confirmDialog().focusBox(); }); }};
}

WorkDateDialogActions workDateActions(PlantRunner& runner) {
    const auto post = [&runner](Command command) { runner.post(std::move(command)); };
    WorkDateDialogActions w;
    w.step = [post](int field, int delta) {
        post([field, delta](Application& app) {
            WorkDateDialog& d = app.workDateDialog();
            const WorkDateDialogView& v = d.view();
            if (field == 0) d.setYear(v.year + delta);
            if (field == 1) d.setMonth(v.month + delta);
            if (field == 2) d.setDay(v.day + delta);
        });
    };
    w.confirm = [post] { post([](Application& app) { (void)app.workDateDialog().confirm(); }); };
    w.cancel = [post] { post([](Application& app) { app.workDateDialog().cancel(); }); };
    return w;
}

DesignEditorActions designActions(PlantRunner& runner) {
    const auto post = [&runner](Command command) { runner.post(std::move(command)); };
    DesignEditorActions d;
    d.chooseSeries = [post](int index) { post([index](Application& app) { app.designEditor().chooseSeries(index); }); };
    d.toggleFilterSide = [post] { post([](Application& app) { app.designEditor().toggleFilterSide(); }); };
    d.pickListRow = [post](int row) { post([row](Application& app) { app.designEditor().pickListRow(row); }); };
    d.clickField = [post](int col) { post([col](Application& app) { app.designEditor().clickField(col); }); };
    d.clickQuantityRow = [post](int row) {
        post([row](Application& app) {
            DesignEditorModel& designs = app.designEditor();
            const int slotCount = static_cast<int>(designs.view().quantities.size());
            if (row >= 1 && row <= slotCount) designs.clickQuantity(row);
            else if (row == slotCount + 1) designs.clickQuantity(kDesignSaveRow);
        });
    };
    d.deleteDesign = [post] { post([](Application& app) { app.designEditor().deleteDesign(); }); };
    d.deleteAll = [post] { post([](Application& app) { app.designEditor().deleteAll(); }); };
    d.close = [post] { post([](Application& app) { app.designEditor().close(); }); };
    d.answer = [post](bool yes) { post([yes](Application& app) { app.designEditor().answer(yes); }); };
    return d;
}

OrderStripActions orderStripActions(PlantRunner& runner) {
    const auto post = [&runner](Command command) { runner.post(std::move(command)); };
    return {[post](int slot) { post([slot](Application& app) { app.orderEntry().focus(slot); }); },
            [post] { post([](Application& app) { app.orderEntry().ok(); }); },
            [post] { post([](Application& app) { app.orderEntry().cancel(); }); }};
}

}  // namespace

OperatorWindows::OperatorWindows(PlantRunner& runner, KeyHolder* keys) : runner_(runner) {
    shownNo_ = runner_.copyViews(shown_);
    MainWindowSources sources{&shown_.main, &shown_.ioMonitor, &shown_.mimicLayout.messageDialog,
                              &shown_.linkStatus, &shown_.printEntry, &shown_.focusSlot};
    main_ = std::make_unique<MainWindow>(sources, mainWindowActions(runner_));
    mimic_ = std::make_unique<MimicWindow>(
        MimicSources{&shown_.mimicLayout, &shown_.mimic, &shown_.focusSlot, [this] { return shown_.mixingGraph; }},
        mimicActions(runner_));
    confirm_ = new ConfirmDialogWidget(shown_.confirm, confirmActions(runner_));
    main_->place(confirm_, {5100, 4200, 9000, 3300});
    workDate_ = new WorkDateDialogWidget(shown_.workDate, workDateActions(runner_));
    main_->place(workDate_, {6000, 4200, 7200, 3600});
    // The design screen covers the main screen while it is open.
    designs_ = new DesignEditorWidget(shown_.designEditor, designActions(runner_));
    main_->place(designs_, {0, 0, kScreenWidthTwips, kScreenHeightTwips});
    orderStrip_ = new OrderStripWidget(shown_.orderEntry, shown_.focusSlot, orderStripActions(runner_), mimic_.get());
    if (keys) {
        PlantRunner* r = &runner_;
        KeypadActions actions{
            [r, keys](KeypadKey key) { r->post([keys, key](Application&) { keys->press(key); }); },
            [r, keys](KeypadKey key) { r->post([keys, key](Application&) { keys->letGo(key); }); },
            [this](KeypadKey key) { return key.row >= 1 && key.row <= 5 && key.bit >= 1 && key.bit <= 8 && shown_.keypadLamps[lampIndex(key)]; }};
        keypad_ = std::make_unique<VirtualKeypad>(actions);
        keyboard_ = std::make_unique<KeyboardKeys>(actions);
        main_->installEventFilter(keyboard_.get());
        mimic_->installEventFilter(keyboard_.get());
    } else {
        PlantRunner* r = &runner_;
        keyboardModels_ = std::make_unique<KeyboardModels>(
            [r](MappedKey key) { r->post([key](Application& app) { (void)pressPcKey(app, key.key, key.digit); }); });
        main_->installEventFilter(keyboardModels_.get());
        mimic_->installEventFilter(keyboardModels_.get());
    }
    main_->setFocusPolicy(Qt::StrongFocus);
    mimic_->setFocusPolicy(Qt::StrongFocus);
}

OperatorWindows::~OperatorWindows() = default;

void OperatorWindows::show() {
    QRect desktop(0, 0, 2 * kWindowWidthPx, kWindowHeightPx);
    // Offscreen the windows are drawn at their own size, whatever the pretend screen says.
    const bool offscreen = QGuiApplication::platformName() == QStringLiteral("offscreen");
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen && !offscreen) desktop = screen->virtualGeometry();
    const double scale = fitScale(desktop.width(), desktop.height());
    main_->setScale(scale);
    mimic_->setScale(scale);
    const int width = static_cast<int>(kWindowWidthPx * scale);
    // Option 90 puts the main screen on the right half and the mimic on the left.
    const bool swapped = shown_.mainOnRight;
    main_->move(desktop.left() + (swapped ? width : 0), desktop.top());
    mimic_->move(desktop.left() + (swapped ? 0 : width), desktop.top());
    main_->setWindowFlag(Qt::FramelessWindowHint);
    mimic_->setWindowFlag(Qt::FramelessWindowHint);
    main_->show();
    mimic_->show();
    if (keypad_) {
        keypad_->move(desktop.left() + width - keypad_->sizeHint().width() - 20, desktop.top() + 80);
        keypad_->setWindowFlag(Qt::WindowStaysOnTopHint);
        keypad_->show();
    }
    refresh();
}

void OperatorWindows::refresh() {
    const std::uint64_t no = runner_.copyViews(shown_, shownNo_);
    if (no == shownNo_ && drawn_) return;
    shownNo_ = no;
    drawn_ = true;
    draw();
}

void OperatorWindows::draw() {
    main_->refresh();
    mimic_->refresh();
    if (confirm_) confirm_->refresh();
    if (workDate_) workDate_->refresh();
    if (designs_) designs_->refresh();
    if (orderStrip_) orderStrip_->refresh();
    if (keypad_) keypad_->refreshLamps();
}

bool OperatorWindows::saveSnapshots(const QString& dir, const QString& prefix) {
    QDir().mkpath(dir);
    refresh();
    bool ok = main_->grab().save(dir + QLatin1Char('/') + prefix + QStringLiteral("main.png"));
    ok = mimic_->grab().save(dir + QLatin1Char('/') + prefix + QStringLiteral("mimic.png")) && ok;
    if (keypad_) ok = keypad_->grab().save(dir + QLatin1Char('/') + prefix + QStringLiteral("keypad.png")) && ok;
    return ok;
}

}  // namespace kelmar::ui
