#include "ui/operator_windows.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include "screens/mixing_graph_view.h"
#include "ui/keyboard_models.h"

namespace kelmar::ui {

std::map<std::string, MainWindow::Action> mainWindowActions(const ScreenModels& m) {
    std::map<std::string, MainWindow::Action> a;
    if (PlantCommands* c = m.commands) {
        // The mode and start labels act whatever screen is in front.
        a[kStartCommand] = [c] { c->weighingStart(); };
        a[kDischargeStartCommand] = [c] { c->dischargeStart(); };
        a[kAutomaticCommand] = [c] { c->toggleAutomatic(); };
        a[kAutoZeroCommand] = [c] { c->toggleAutoZero(); };
        a[kContinuousCommand] = [c] { c->toggleContinuousWork(); };
        a[kZeroCommand] = [c] { c->zero(); };
        a[kZeroResetCommand] = [c] { c->zeroReset(); };
        a[kAlarmGoLabel] = [c] { c->alarmGo(); };
        a[kBuzzerResetLabel] = [c] { c->bzReset(); };
        a[kAGoResetLabel] = [c] { c->aGoReset(); };
        a["lblLink"] = [c] { c->switchShippingLink(); };
    }
    if (MainScreenModel* s = m.main) {
        a["출하지령"] = [s] { s->shippingOrderButton(); };
        a["cmdEnd"] = [s] { s->endOfWorkButton(); };
        a["cmdBahap"] = [s] { s->mixDesignsButton(); };
        a["cmdDoSet"] = [s] { s->dosingButton(); };
        a["cmdPrn"] = [s] { s->reportsButton(); };
        a["cmdSet"] = [s] { s->environmentButton(); };
        a["cmdBuD"] = [s] { s->calibrationButton(); };
        a["cmdWater"] = [s] { s->waterRatioButton(); };
        a["cmdWork"] = [s] { s->workPanelButton(); };
        a["lblBelt"] = [s] { s->beltTimeLabel(); };
        a["lblWkDate"] = [s] { s->workDateLabel(); };
        a["lblOld"] = [s] { s->previousValueDoubleClick(); };
        a["cmdIoEnd"] = [s] { s->closeIoMonitor(); };
        a["cmdBNoDown"] = [s] { s->batchNumberDown(); };
        a["cmdBNoUp"] = [s] { s->batchNumberUp(); };
        a["cmdSavePrint"] = [s] { s->savePrintButton(); };
        a["cmdPrintOnly"] = [s] { s->printButton(); };
        for (int col = 0; col < kPrintColumns; ++col) {
            a["printCell" + std::to_string(col)] = [s, col] { s->printEntry().clickCell(col); };
        }
    }
    if (MimicModel* mimic = m.mimic) {
        MainScreenModel* s = m.main;
        a["cmdMessage"] = [mimic, s] {
            // The stop banner's button is one of the main screen's guarded buttons.
            if (s && !s->guardMain()) return;
            mimic->messageButton();
        };
        for (int n = 1; n <= 8; ++n) a["message" + std::to_string(n)] = [mimic, n] { mimic->selectMessage(n); };
        a["messageOk"] = [mimic] { mimic->confirmMessage(); };
    }
    return a;
}

OperatorWindows::OperatorWindows(const ScreenModels& models, KeyHolder* keypad) : models_(models) {
    MainWindowSources sources{models.mainView, models.ioMonitor,
                              models.mimic ? &models.mimic->layout().messageDialog : nullptr, models.linkStatus,
                              models.main ? &models.main->printEntry().view() : nullptr,
                              models.plant ? &models.plant->FocusSlot : nullptr};
    main_ = std::make_unique<MainWindow>(sources, mainWindowActions(models));
    const Plant* plant = models.plant;
    MimicModel* mimic = models.mimic;
    mimic_ = std::make_unique<MimicWindow>(*models.mimic, *models.mimicView, [plant, mimic] {
        return mixingGraphView(*plant, mimic->layout().graphAxisMinimum, mimic->layout().graphAxisMaximum);
    });
    if (models.confirm) {
        confirm_ = new ConfirmDialogWidget(*models.confirm);
        main_->place(confirm_, {5100, 4200, 9000, 3300});
    }
    if (models.workDate) {
        workDate_ = new WorkDateDialogWidget(*models.workDate);
        main_->place(workDate_, {6000, 4200, 7200, 3600});
    }
    if (models.designs) {
        // The design screen covers the main screen while it is open.
        designs_ = new DesignEditorWidget(*models.designs);
        main_->place(designs_, {0, 0, kScreenWidthTwips, kScreenHeightTwips});
    }
    if (models.orderEntry && models.plant) {
        orderStrip_ = new OrderStripWidget(*models.orderEntry, models.plant->FocusSlot, mimic_.get());
    }
    if (keypad) {
        keypad_ = std::make_unique<VirtualKeypad>(*keypad);
        keyboard_ = std::make_unique<KeyboardKeys>(*keypad);
        main_->installEventFilter(keyboard_.get());
        mimic_->installEventFilter(keyboard_.get());
    } else {
        keyboardModels_ = std::make_unique<KeyboardModels>(models);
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
    const bool swapped = models_.plant && models_.plant->option(Option::ScreensOnRight) == 1;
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
