// The small windows that float over the plant windows, the on-screen keypad and the
// test weights, as a panel PC without a window manager has them: each moved by
// dragging its own grip, kept on top of the main screen when a dialog raises it
// (water ratio, the calibration code, the end of work) and moved clear of that
// dialog. Offscreen the places are checked; on a real X server (xvfb-run, no window
// manager) also what the server shows in front.
#include <QGuiApplication>
#include <functional>
#include <QLabel>
#include <QTest>
#include <QWindow>

#include "app_rig.h"
#include "config/keypad_place.h"
#include "platform/settings_store.h"
#include "screens/main_screen_model.h"
#include "ui/test_weight_panel.h"
#include "ui_tests.h"

namespace kelmar::uitest {
namespace {

QRect globalRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// A drag of `grip` by `by` with the left button, as the operator's mouse does it.
void drag(QWidget* grip, QPoint by) {
    const QPoint from(8, grip->height() / 2);
    QTest::mousePress(grip, Qt::LeftButton, {}, from);
    QTest::mouseMove(grip, from + by);
    QTest::mouseRelease(grip, Qt::LeftButton, {}, from + by);
}

}  // namespace

class FloatingWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void keypadAndTestWeightsStayOnTopMovableAndClearOfDialogs() {
        AppRig r;
        ui::TestWeightPanel weights([&r](int scale, double kg) { r.site->card()->plant().setTestWeightKg(scale, kg); });
        r.windows->showTestWeights(&weights);
        r.settle();
        ui::VirtualKeypad* keypad = r.windows->keypad();
        QVERIFY(keypad->isVisible() && weights.isVisible());
        QVERIFY(weights.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // The test weights stand beside the keypad, not over the main screen's title and port labels.
        QVERIFY(!weights.frameGeometry().intersects(keypad->frameGeometry()));
        const QRect titleRow(r.windows->mainWindow().mapToGlobal(QPoint(0, 0)), QSize(r.windows->mainWindow().width(), 120));
        QVERIFY(!weights.frameGeometry().intersects(titleRow));

        // Dragged by their grips over the middle of the main screen, where the dialogs open.
        const QPoint middle = r.windows->mainWindow().mapToGlobal(r.windows->mainWindow().rect().center());
        QWidget* keypadGrip = keypad->findChild<QWidget*>(QStringLiteral("keypadGrip"));
        QWidget* weightsGrip = weights.findChild<QWidget*>(QStringLiteral("testWeightGrip"));
        QVERIFY(keypadGrip && weightsGrip);
        drag(keypadGrip, middle - keypad->frameGeometry().center());
        drag(weightsGrip, middle - weights.frameGeometry().center());
        QVERIFY(keypad->frameGeometry().contains(middle));
        QVERIFY(weights.frameGeometry().contains(middle));
        r.windows->keypadCameToRest();
        r.settle();
        const KeypadPlace stored = loadKeypadPlace(SettingsStore(r.app->settingsStore().file()));
        QCOMPARE(QPoint(stored.x, stored.y), keypad->pos());

        struct Opening {
            const char* what;
            std::function<void()> open;
            std::function<void()> close;
        };
        const Opening openings[] = {
            {"F2 water ratio", [&] { QTest::keyClick(&r.windows->mainWindow(), Qt::Key_F2); },
             [&] { QTest::keyClick(&r.windows->mainWindow(), Qt::Key_F2); }},
            {"calibration code", [&] { QTest::mouseClick(r.windows->mainWindow().control("cmdBuD"), Qt::LeftButton); },
             [&] { QTest::keyClick(&r.windows->mainWindow(), Qt::Key_Escape); }},
            {"end of work", [&] { QTest::mouseClick(r.windows->mainWindow().control("cmdEnd"), Qt::LeftButton); },
             [&] { QTest::keyClick(&r.windows->mainWindow(), Qt::Key_F2); }},
        };
        for (const Opening& o : openings) {
            o.open();
            r.run(0.3);
            QWidget* open = nullptr;
            for (QWidget* dialog : r.windows->dialogs()) {
                if (dialog->isVisible()) open = dialog;
            }
            QVERIFY2(open, o.what);
            for (QWidget* f : {static_cast<QWidget*>(keypad), static_cast<QWidget*>(&weights)}) {
                QVERIFY2(f->isVisible(), o.what);
                QVERIFY2(!f->frameGeometry().intersects(globalRect(open)), o.what);
                if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
                    QVERIFY2(QGuiApplication::topLevelAt(f->frameGeometry().center()) == f->windowHandle(), o.what);
                }
            }
            o.close();
            r.run(0.3);
            QCOMPARE(r.plant().ScreenNo, 1);
        }
        // The program's moves aside are not the operator's: the stored place is still the dragged one.
        r.settle();
        QCOMPARE(loadKeypadPlace(SettingsStore(r.app->settingsStore().file())), stored);
    }
};

static Register<FloatingWindowsTest> registerFloatingWindowsTest;

}  // namespace kelmar::uitest

#include "floating_windows_test.moc"
