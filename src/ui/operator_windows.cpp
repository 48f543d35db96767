/*
 * Builds the operator's two plant windows (main and mimic), the screens and dialogs placed over
 * the main window, and, when a KeyHolder is given, a virtual keypad. Every widget action becomes a
 * command posted to PlantRunner, which runs it against Application on the plant thread. Widgets
 * draw from shown_, a snapshot taken by copyViews together with a change number. show must run
 * once to scale and place the windows. After that, refresh copies a new snapshot and redraws only
 * when the number moved. The keypad's place goes back to the plant, which saves it to settings.
 */
#include "ui/operator_windows.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "app/application.h"
#include "app/plant_runner.h"
#include "control/alarms.h"
#include "control/plant_commands.h"
#include "screens/ammeter_screen.h"
#include "screens/calibration_model.h"
#include "screens/design_editor_model.h"
#include "screens/dialogs/code_dialog.h"
#include "screens/dialogs/range_dialog.h"
#include "screens/dialogs/confirm_dialog.h"
#include "screens/dialogs/spare_label_dialog.h"
#include "screens/dialogs/work_date_dialog.h"
#include "screens/dialogs/yes_no_dialog.h"
#include "screens/dosing_screen.h"
#include "screens/environment_screen.h"
#include "screens/main_screen_model.h"
#include "screens/mimic_model.h"
#include "screens/order_entry_model.h"
#include "screens/report_screen_model.h"
#include "ui/keyboard_models.h"
#include "ui/keypad_placement.h"

namespace kelmar::ui {
namespace {

using Command = PlantRunner::Command;

// A click that posts `command` to the plant thread.
MainWindow::Action posting(PlantRunner& runner, Command command) {
    // The runner is captured by reference and must outlive the action; each click posts a fresh
    // copy of the moved-in command.
    return [&runner, command = std::move(command)] { runner.post(command); };
}

// A screen widget's calls on its model, each posted to the plant thread.
template <typename Model>
ActOn<Model> acting(PlantRunner& runner, Model& (Application::*model)()) {
    // The model is looked up through the member pointer when the posted command runs, so the
    // widget's call always acts on the plant thread's current model.
    return [&runner, model](ModelCall<Model> call) {
        runner.post([model, call = std::move(call)](Application& app) { call((app.*model)()); });
    };
}

// Keys take rows 1 to 5 and bits 1 to 8, mapping to 0 to 39; row 2, bit 3 gives (1) * 8 + 2 = 10.
std::size_t lampIndex(KeypadKey key) { return static_cast<std::size_t>((key.row - 1) * 8 + key.bit - 1); }

// A dialog of the main screen stands centred on it.
RectTwips centredOnMain(int width, int height) {
    // Integer halves of the free space; an odd leftover twip falls to the right and bottom.
    return RectTwips{(kScreenWidthTwips - width) / 2, (kScreenHeightTwips - height) / 2, width, height};
}

// After an operator's move the panel's place is stored once it has come to rest.
constexpr int kPlaceSettleMs = 500;

}  // namespace

std::map<std::string, MainWindow::Action> mainWindowActions(PlantRunner& runner) {
    std::map<std::string, MainWindow::Action> a;
    // Assignment by name means a later entry with the same name replaces an earlier one.
    const auto on = [&](const std::string& name, Command command) { a[name] = posting(runner, std::move(command)); };
    // The mode and start labels act whatever screen is in front.
    on(commandCaption(kelmar::Command::WeighingStart), [](Application& app) { app.commands().weighingStart(); });
    on(commandCaption(kelmar::Command::DischargeStart), [](Application& app) { app.commands().dischargeStart(); });
    on(commandCaption(kelmar::Command::Automatic), [](Application& app) { app.commands().toggleAutomatic(); });
    on(commandCaption(kelmar::Command::AutoZero), [](Application& app) { app.commands().toggleAutoZero(); });
    on(commandCaption(kelmar::Command::ContinuousWork), [](Application& app) { app.commands().toggleContinuousWork(); });
    on(commandCaption(kelmar::Command::Zero), [](Application& app) { app.commands().zero(); });
    on(commandCaption(kelmar::Command::ZeroReset), [](Application& app) { app.commands().zeroReset(); });
    on(commandCaption(kelmar::Command::AlarmGo), [](Application& app) { app.commands().alarmGo(); });
    on(commandCaption(kelmar::Command::BuzzerReset), [](Application& app) { app.commands().bzReset(); });
    on(commandCaption(kelmar::Command::AGoReset), [](Application& app) { app.commands().aGoReset(); });
    on("lblLink", [](Application& app) { app.commands().switchShippingLink(); });

    using Button = void (MainScreenModel::*)();
    // Control names paired with the main screen model's handlers; each click runs the handler on
    // the plant thread.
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
        {"cmdAm", &MainScreenModel::ammeterButton},
    };
    // button is captured by value, since the loop variable does not outlive the loop.
    for (const auto& [name, button] : buttons) {
        on(name, [button](Application& app) { (app.mainScreenModel().*button)(); });
    }
    // Labels are numbered 1 to kSpareLabels, and the dialog opens only when guardMain answers
    // true.
    for (int n = 1; n <= kSpareLabels; ++n) {
        on(spareLabelName(n), [n](Application& app) {
            if (app.mainScreenModel().guardMain()) app.spareLabelDialog().open(n);
        });
    }
    // These handlers return a result that a click has no use for.
    on("cmdSavePrint", [](Application& app) { (void)app.mainScreenModel().savePrintButton(); });
    on("cmdPrintOnly", [](Application& app) { (void)app.mainScreenModel().printButton(); });
    // Cells are named printCell0 to printCell(kPrintColumns - 1), each passing its column.
    for (int col = 0; col < kPrintColumns; ++col) {
        on("printCell" + std::to_string(col), [col](Application& app) { app.mainScreenModel().printEntry().clickCell(col); });
    }
    on("cmdMessage", [](Application& app) {
        // The stop banner's button is one of the main screen's guarded buttons.
        if (!app.mainScreenModel().guardMain()) return;
        app.mimicModel().messageButton();
    });
    // Message choices are named message1 to message8 and pass that number on.
    for (int n = 1; n <= 8; ++n) {
        on("message" + std::to_string(n), [n](Application& app) { app.mimicModel().selectMessage(n); });
    }
    on("messageOk", [](Application& app) { app.mimicModel().confirmMessage(); });
    return a;
}

namespace {

MimicActions mimicActions(PlantRunner& runner) {
    // Every mimic action is a thin wrapper that posts one command; nothing runs on the UI thread.
    const auto post = [&runner](Command command) { runner.post(std::move(command)); };
    MimicActions m;
    m.mark = [post] { post([](Application& app) { app.mimicModel().markButton(); }); };
    m.toggleAutoCorrection = [post](int scale) {
        post([scale](Application& app) { app.mimicModel().toggleAutoCorrection(scale); });
    };
    m.saveSlump = [post] { post([](Application& app) { (void)app.mimicModel().saveSlump(); }); };
    // Grid, row and column are copied into the command, since it runs later on another thread.
    m.clickCell = [post](EntryGrid grid, int row, int col) {
        post([=](Application& app) { app.mimicModel().entry().clickCell(grid, row, col); });
    };
    m.toggleShippingBell = [post] {
        post([](Application& app) {
            MimicModel& mimic = app.mimicModel();
            // The bell's state is read when the command runs, not at the click, so two quick
            // clicks flip it twice in turn.
            mimic.switchShippingBell(!mimic.layout().shippingBellOn);
        });
    };
    m.toggleGradingPanel = [post] { post([](Application& app) { app.mimicModel().toggleGradingPanel(); }); };
    m.toggleGrossWeight = [post] { post([](Application& app) { app.mimicModel().toggleGrossWeight(); }); };
    m.toggleMoistureProbe = [post](int row) {
        // The probe toggle also gets the settings store, and its result is discarded.
        post([row](Application& app) { (void)app.mimicModel().toggleMoistureProbe(row, app.settingsStore()); });
    };
    m.toggleTypedMoisture = [post] { post([](Application& app) { app.mimicModel().toggleTypedMoisture(); }); };
    return m;
}

ConfirmDialogActions confirmActions(PlantRunner& runner) {
    const auto post = [&runner](Command command) { runner.post(std::move(command)); };
    // The three callbacks fill ConfirmDialogActions in its member order.
    return {[post] { post([](Application& app) { app.confirmDialog().ok(); }); },
            [post] { post([](Application& app) { app.confirmDialog().cancel(); }); },
            [post] { post([](Application& app) { app.confirmDialog().focusBox(); }); }};
}

WorkDateDialogActions workDateActions(PlantRunner& runner) {
    const auto post = [&runner](Command command) { runner.post(std::move(command)); };
    WorkDateDialogActions w;
    // Field 0 steps the year, 1 the month and 2 the day; any other field does nothing. The view is
    // read when the command runs, so queued steps add up.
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
            // With 8 quantity slots, rows 1 to 8 click a quantity, row 9 clicks the save row, and
            // any other row is ignored.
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

CodeDialogPanelActions codeActions(PlantRunner& runner) {
    const auto post = [&runner](Command command) { runner.post(std::move(command)); };
    return {[post] { post([](Application& app) { app.codeDialog().focusBox(); }); },
            [post] { post([](Application& app) { app.codeDialog().confirm(); }); },
            [post] { post([](Application& app) { app.codeDialog().close(); }); }};
}

CalibrationActions calibrationActions(PlantRunner& runner) {
    const auto post = [&runner](Command command) { runner.post(std::move(command)); };
    // on wraps a model member that returns nothing, so many buttons share one shape of posted
    // command.
    const auto on = [post](void (CalibrationModel::*call)()) {
        return [post, call] { post([call](Application& app) { (app.calibration().*call)(); }); };
    };
    // The entry buttons and OK answer whether they acted; a click needs no answer.
    const auto onAnswering = [post](bool (CalibrationModel::*call)()) {
        // Casts the bool away, so these members fit the same no-argument callback as the others.
        return [post, call] { post([call](Application& app) { (void)(app.calibration().*call)(); }); };
    };
    CalibrationActions c;
    c.selectScale = [post](int scale) { post([scale](Application& app) { app.calibration().selectScale(scale); }); };
    c.stepTestLoad = on(&CalibrationModel::stepTestLoad);
    c.takeEmptyCount = on(&CalibrationModel::takeEmptyCount);
    c.takeLoadedCount = on(&CalibrationModel::takeLoadedCount);
    c.toggleSkip = [post] {
        // Skip is flipped from its value when the command runs, as with the shipping bell.
        post([](Application& app) { app.calibration().setSkip(!app.calibration().view().skip); });
    };
    c.openZeroEntry = onAnswering(&CalibrationModel::openZeroEntry);
    c.openTestEntry = onAnswering(&CalibrationModel::openTestEntry);
    c.confirm = onAnswering(&CalibrationModel::confirm);
    c.changeCode = on(&CalibrationModel::changeCodeButton);
    c.print = on(&CalibrationModel::startPrintout);
    c.close = on(&CalibrationModel::close);
    c.toggleSlump = on(&CalibrationModel::toggleSlumpPanel);
    c.openSlumpEntry = [post](int setting) {
        post([setting](Application& app) { (void)app.calibration().openSlumpEntry(setting); });
    };
    c.confirmSlump = onAnswering(&CalibrationModel::confirmSlump);
    c.escape = [post] {
        post([](Application& app) {
            // Esc closes an open entry first, then the screen.
            if (!app.calibration().closeEntry()) app.calibration().close();
        });
    };
    return c;
}

ReportWindowActions reportActions(PlantRunner& runner) {
    const auto post = [&runner](Command command) { runner.post(std::move(command)); };
    ReportWindowActions r;
    r.select = [post](int option) { post([option](Application& app) { app.reportScreen().select(option); }); };
    r.openDate = [post] { post([](Application& app) { app.reportScreen().openDateDialog(); }); };
    r.print = [post] { post([](Application& app) { (void)app.reportScreen().print(); }); };
    r.cancelPrint = [post] { post([](Application& app) { app.reportScreen().cancelPrint(); }); };
    r.partialPrint = [post] { post([](Application& app) { (void)app.reportScreen().partialPrint(); }); };
    r.close = [post] { post([](Application& app) { app.reportScreen().close(); }); };
    r.key = [post](int qtKey) {
        // The Qt key is mapped on the UI thread; a key with no plant meaning posts nothing.
        if (const auto key = pcKeyOf(qtKey)) post([key = *key](Application& app) { app.pcKeys().push(key.key, key.digit); });
    };
    r.exported = [post](const std::string& what, const std::string& file, bool written) {
        // The strings are copied into the command, since the caller's references do not live until
        // it runs.
        post([=](Application& app) { app.reportScreen().noteExport(what, file, written); });
    };
    // Same field numbering and run-time reading as the work-date dialog, here on the report
    // screen's date dialog.
    r.stepDate = [post](int field, int delta) {
        post([field, delta](Application& app) {
            ReportDateDialog& d = app.reportScreen().dateDialog();
            const WorkDateDialogView& v = d.view();
            if (field == 0) d.setYear(v.year + delta);
            if (field == 1) d.setMonth(v.month + delta);
            if (field == 2) d.setDay(v.day + delta);
        });
    };
    r.confirmDate = [post] { post([](Application& app) { app.reportScreen().dateDialog().confirm(); }); };
    r.cancelDate = [post] { post([](Application& app) { app.reportScreen().dateDialog().cancel(); }); };
    return r;
}

}  // namespace

OperatorWindows::OperatorWindows(PlantRunner& runner, KeyHolder* keys) : runner_(runner) {
    // The first snapshot is taken before any widget exists, so every widget is built from filled
    // views, and shownNo_ records its number.
    shownNo_ = runner_.copyViews(shown_);
    MainWindowSources sources{&shown_.main, &shown_.ioMonitor, &shown_.mimicLayout.messageDialog,
                              &shown_.linkStatus, &shown_.printEntry, &shown_.focusSlot, &shown_.mimic.alarmMessage};
    main_ = std::make_unique<MainWindow>(sources, mainWindowActions(runner_));
    mimic_ = std::make_unique<MimicWindow>(
        MimicSources{&shown_.mimicLayout, &shown_.mimic, &shown_.focusSlot, [this] { return shown_.mixingGraph; }},
        mimicActions(runner_));
    confirm_ = new ConfirmDialogWidget(shown_.confirm, confirmActions(runner_));
    main_->place(confirm_, centredOnMain(ConfirmDialogWidget::kWidth, ConfirmDialogWidget::kHeight));
    workDate_ = new WorkDateDialogWidget(shown_.workDate, workDateActions(runner_));
    main_->place(workDate_, centredOnMain(WorkDateDialogWidget::kWidth, WorkDateDialogWidget::kHeight));
    // The design screen covers the main screen while it is open.
    designs_ = new DesignEditorWidget(shown_.designEditor, designActions(runner_));
    main_->place(designs_, {0, 0, kScreenWidthTwips, kScreenHeightTwips});
    // The calibration screen covers the main screen while it is open; the code
    // dialog that guards it (and asks for a new code on it) lies over both.
    calibration_ = new CalibrationWidget(shown_.calibration, calibrationActions(runner_));
    main_->place(calibration_, {0, 0, CalibrationWidget::kWidth, CalibrationWidget::kHeight});
    code_ = new CodeDialogPanel(shown_.codeDialog, shown_.focusSlot, codeActions(runner_));
    main_->place(code_, centredOnMain(CodeDialogPanel::kWidth, CodeDialogPanel::kHeight));
    // The report screen covers the main screen while it is open.
    reports_ = new ReportWindow(shown_.reports, reportActions(runner_), kDefaultPlantName);
    main_->place(reports_, {0, 0, kScreenWidthTwips, kScreenHeightTwips});
    // The settings screens cover the main screen below its title row; the ammeter
    // screen and the small dialogs stand over it.
    dosing_ = new DosingWindow(shown_.dosing, acting(runner_, &Application::dosingScreen));
    main_->place(dosing_, {0, DosingWindow::kTop, DosingWindow::kWidth, DosingWindow::kHeight});
    environment_ = new EnvironmentWindow(shown_.environment, acting(runner_, &Application::environmentScreen));
    main_->place(environment_, {0, EnvironmentWindow::kTop, EnvironmentWindow::kWidth, EnvironmentWindow::kHeight});
    ammeters_ = new AmmeterWindow(shown_.ammeters, acting(runner_, &Application::ammeterScreen));
    // Horizontally centred, with its top fixed at 1500 twips.
    main_->place(ammeters_, {(kScreenWidthTwips - AmmeterWindow::kWidth) / 2, 1500, AmmeterWindow::kWidth, AmmeterWindow::kHeight});
    range_ = new RangeDialogWidget(shown_.range, shown_.rangeFocusedBox, acting(runner_, &Application::rangeDialog));
    main_->place(range_, centredOnMain(RangeDialogWidget::kWidth, RangeDialogWidget::kHeight));
    yesNo_ = new YesNoDialogWidget(shown_.yesNo, acting(runner_, &Application::yesNoDialog));
    main_->place(yesNo_, centredOnMain(YesNoDialogWidget::kWidth, YesNoDialogWidget::kHeight));
    spareLabel_ = new SpareLabelDialogWidget(shown_.spareLabel, acting(runner_, &Application::spareLabelDialog));
    main_->place(spareLabel_, centredOnMain(SpareLabelDialogWidget::kWidth, SpareLabelDialogWidget::kHeight));
    orderStrip_ = new OrderStripWidget(shown_.orderEntry, shown_.focusSlot, orderStripActions(runner_), mimic_.get());
    // A KeyHolder gives the virtual keypad and KeyboardKeys path, where presses and releases go
    // through the holder on the plant thread.
    if (keys) {
        PlantRunner* r = &runner_;
        KeypadActions actions{
            [r, keys](KeypadKey key) { r->post([keys, key](Application&) { keys->press(key); }); },
            [r, keys](KeypadKey key) { r->post([keys, key](Application&) { keys->letGo(key); }); },
            [this](KeypadKey key) { return key.row >= 1 && key.row <= 5 && key.bit >= 1 && key.bit <= 8 && shown_.keypadLamps[lampIndex(key)]; },
            [this] { toggleKeypad(); },
            // In the order typed: after the keypad keys before it have reached the plant.
            [r, keys](PcKey key) {
                r->post([keys, key](Application& app) { keys->then([&app, key] { app.pcKeys().push(key); }); });
            }};
        keypad_ = std::make_unique<VirtualKeypad>(actions);
        // Parented to the keypad, so it is deleted with it; each operator move restarts it, and
        // only a place held for 500 ms is stored.
        placeSettle_ = new QTimer(keypad_.get());
        placeSettle_->setSingleShot(true);
        placeSettle_->setInterval(kPlaceSettleMs);
        QObject::connect(placeSettle_, &QTimer::timeout, keypad_.get(), [this] { keypadCameToRest(); });
        QObject::connect(keypad_.get(), &VirtualKeypad::movedByOperator, keypad_.get(), [this](QPoint at) {
            operatorPlace_ = at;
            // Only a floating keypad stores where it was dragged; beside the windows its place
            // follows the layout.
            if (!keypadLayout_.beside) placeSettle_->start();
        });
        keyboard_ = std::make_unique<KeyboardKeys>(actions);
        main_->installEventFilter(keyboard_.get());
        mimic_->installEventFilter(keyboard_.get());
    } else {
        // Without a KeyHolder, mapped keys go straight to the plant's PC key queue.
        PlantRunner* r = &runner_;
        keyboardModels_ = std::make_unique<KeyboardModels>(
            [r](MappedKey key) { r->post([key](Application& app) { app.pcKeys().push(key.key, key.digit); }); });
        main_->installEventFilter(keyboardModels_.get());
        mimic_->installEventFilter(keyboardModels_.get());
    }
    // Esc leaves the code dialog and the calibration screen whichever way the
    // keyboard goes and whichever window has it (filters installed last see the key first).
    for (QWidget* window : {static_cast<QWidget*>(main_.get()), static_cast<QWidget*>(mimic_.get())}) {
        window->installEventFilter(calibration_);
        window->installEventFilter(code_);
    }
    // Both windows can take keyboard focus by click or Tab.
    main_->setFocusPolicy(Qt::StrongFocus);
    mimic_->setFocusPolicy(Qt::StrongFocus);
}

OperatorWindows::~OperatorWindows() = default;

void OperatorWindows::show(const QRect& given) {
    // The default desktop holds the two windows side by side at unscaled size.
    QRect desktop(0, 0, 2 * kWindowWidthPx, kWindowHeightPx);
    // Offscreen the windows are drawn at their own size, whatever the pretend screen says.
    const bool offscreen = QGuiApplication::platformName() == QStringLiteral("offscreen");
    // A valid given rectangle wins; otherwise the primary screen's virtual geometry is used,
    // unless running offscreen.
    if (given.isValid()) desktop = given;
    else if (QScreen* screen = QGuiApplication::primaryScreen(); screen && !offscreen) desktop = screen->virtualGeometry();
    desktop_ = desktop;
    const double scale = fitScale(desktop.width(), desktop.height());
    main_->setScale(scale);
    mimic_->setScale(scale);
    // Each window is width pixels wide; with width w, swapped puts main at left + w and the mimic
    // at left.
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
        // plantWindows spans both windows so placeKeypad can keep the keypad clear of them or
        // place it beside them.
        const QRect plantWindows(desktop.topLeft(), QSize(2 * width, static_cast<int>(kWindowHeightPx * scale)));
        const QRect mainRect(main_->pos(), QSize(width, static_cast<int>(kWindowHeightPx * scale)));
        keypadLayout_ = placeKeypad(desktop, plantWindows, mainRect, scale, shown_.keypadPlace);
        keypad_->setKeySize(keypadLayout_.keyWidth, keypadLayout_.keyHeight, keypadLayout_.points);
        keypad_->setSpacing(keypadLayout_.spacing, keypadLayout_.margin);
        keypad_->setFixedSize(keypadSizeFor(keypadLayout_));
        // Beside the plant windows the keypad is a window like them; as a panel
        // over the main window it stays on top and keeps out of the way.
        if (!keypadLayout_.beside) keypad_->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
        keypad_->placeAt(keypadLayout_.topLeft);
        // The keypad's visibility comes from the stored place, not from whether it was placed.
        keypad_->setVisible(shown_.keypadPlace.shown);
    }
    // Forces the first draw with the snapshot now in shown_.
    refresh();
}

void OperatorWindows::toggleKeypad() {
    if (!keypad_) return;
    keypad_->setVisible(!keypad_->isVisible());
    // A keypad that becomes visible is raised so it is not left behind the plant windows.
    if (keypad_->isVisible()) keypad_->raise();
    // Stores only the shown flag; the position is kept because this is not a move.
    storeKeypadPlace(false);
}

void OperatorWindows::storeKeypadPlace(bool moved) {
    if (!keypad_) return;
    // shown_ takes the new place at once, and the plant side writes settings only when the place
    // differs from its own.
    KeypadPlace place = shown_.keypadPlace;
    place.shown = keypad_->isVisible();
    if (moved) {
        place.placed = true;
        // Where the operator left it: a move aside for a dialog since then is the program's.
        const QPoint at = operatorPlace_.value_or(keypad_->pos());
        place.x = at.x();
        place.y = at.y();
    }
    shown_.keypadPlace = place;
    runner_.post([place](Application& app) {
        if (app.keypadPlace() == place) return;
        app.keypadPlace() = place;
        (void)saveKeypadPlace(app.settingsStore(), place);
    });
}

void OperatorWindows::refresh() {
    const std::uint64_t no = runner_.copyViews(shown_, shownNo_);
    // drawn_ makes the first call draw even if the number has not moved since the constructor's
    // copy.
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
    if (reports_) reports_->refresh();
    if (calibration_) calibration_->refresh();
    // The screens first, so that a dialog opened over one raises itself above it.
    dosing_->refresh();
    environment_->refresh();
    ammeters_->refresh();
    range_->refresh();
    yesNo_->refresh();
    spareLabel_->refresh();
    if (code_) code_->refresh();
    // A dialog that has just opened brings its window to the front, over the mimic
    // and any other window the operator had in front.
    bool dialogOpen = false;
    // Only the small dialogs count here; the full screens such as designs, calibration and reports
    // are not in dialogs().
    for (QWidget* dialog : dialogs()) dialogOpen = dialogOpen || dialog->isVisible();
    // Raising only on the change from none open to one open lets the operator bring another window
    // forward while a dialog stays open.
    if (dialogOpen && !dialogWasOpen_) {
        main_->raise();
        main_->activateWindow();
        keepFloatingOnTop();
    }
    dialogWasOpen_ = dialogOpen;
    if (keypad_) {
        // Lamps and function keys follow every redraw of the snapshot.
        keypad_->refreshLamps();
        keypad_->showFunctionKeys(shown_.functionKeys);
    }
}

std::vector<QWidget*> OperatorWindows::dialogs() const {
    // Returns the six small dialogs drawn over the main window, which draw checks after each
    // refresh.
    return {confirm_, workDate_, code_, range_, yesNo_, spareLabel_};
}

bool OperatorWindows::saveSnapshots(const QString& dir, const QString& prefix) {
    // mkpath's result is not checked; a directory that cannot be made shows up as failed saves.
    QDir().mkpath(dir);
    refresh();
    bool ok = main_->grab().save(dir + QLatin1Char('/') + prefix + QStringLiteral("main.png"));
    // Each save runs before && ok, so a failed earlier save does not skip later ones, and ok is
    // true only if all succeed.
    ok = mimic_->grab().save(dir + QLatin1Char('/') + prefix + QStringLiteral("mimic.png")) && ok;
    if (keypad_) ok = keypad_->grab().save(dir + QLatin1Char('/') + prefix + QStringLiteral("keypad.png")) && ok;
    return ok;
}

}  // namespace kelmar::ui
