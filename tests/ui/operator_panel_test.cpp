// The on-screen keypad and the dialogs over the main window: where they stand,
// what the keypad's F-keys say, and the keypad's place kept per user.
#include <QPushButton>
#include <QTest>

#include "app_rig.h"
#include "config/keypad_place.h"
#include "platform/settings_store.h"
#include "ui/keypad_placement.h"
#include "ui/twip_canvas.h"
#include "ui_tests.h"

namespace kelmar::uitest {
namespace {

QRect globalRect(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// A rectangle of the main window in its own twips, from its geometry at scale 1.
QRect twipsOf(const QRect& local) {
    return QRect(local.x() * ui::kTwipsPerPixel, local.y() * ui::kTwipsPerPixel, local.width() * ui::kTwipsPerPixel,
                 local.height() * ui::kTwipsPerPixel);
}

QString keyText(ui::OperatorWindows& w, int row, int bit) { return w.keypad()->button({row, bit})->text(); }

}  // namespace

class OperatorPanelTest : public QObject {
    Q_OBJECT
private slots:
    // What the keypad must leave in view, taken from the windows as drawn, then
    // checked on desktops from one small screen to two wide ones.
    void keypadLeavesTheOrderLineLinkSwitchBatchNumberAndDialogsInView() {
        AppRig r;
        ui::MainWindow& main = r.windows->mainWindow();
        const QPoint origin = main.mapToGlobal(QPoint(0, 0));
        std::vector<std::pair<QString, QRect>> keepClear;  // in the main window's twips
        for (const char* name : {"lblLinkState4", "lblLink", "lblBNo"}) {
            const QRect g = globalRect(main.namedLabel(name));
            keepClear.emplace_back(QString::fromUtf8(name), twipsOf(g.translated(-origin)));
        }
        keepClear.emplace_back(QStringLiteral("ALARM GO"), twipsOf(globalRect(main.control("ALARM GO")).translated(-origin)));
        for (QWidget* dialog : r.windows->dialogs()) {
            keepClear.emplace_back(dialog->metaObject()->className(), twipsOf(globalRect(dialog).translated(-origin)));
        }
        QWidget* message = main.control("messageOk")->parentWidget();
        keepClear.emplace_back(QStringLiteral("message dialog"), twipsOf(globalRect(message).translated(-origin)));

        // Offscreen the desktop is exactly the two windows: the keypad floats over the main window.
        QVERIFY(!r.windows->keypadLayout().beside);
        const QRect keypad = globalRect(r.windows->keypad());
        for (const auto& [what, rect] : keepClear) {
            const QRect px(origin + QPoint(rect.x() / 15, rect.y() / 15), QSize(rect.width() / 15, rect.height() / 15));
            QVERIFY2(!keypad.intersects(px), qPrintable(what));
        }

        const struct {
            int width, height;
            bool beside;
        } desktops[] = {{2560, 1024, false}, {1920, 1080, false}, {3200, 1024, true},
                        {3840, 2160, true},  {2560 + 600, 1024, false}};
        for (const auto& d : desktops) {
            const QRect desktop(0, 0, d.width, d.height);
            const double scale = ui::fitScale(d.width, d.height);
            const int w = static_cast<int>(ui::kWindowWidthPx * scale);
            const int h = static_cast<int>(ui::kWindowHeightPx * scale);
            const QRect mainRect(0, 0, w, h);
            const ui::KeypadLayout layout = ui::placeKeypad(desktop, QRect(0, 0, 2 * w, h), mainRect, scale, {});
            const QRect placed(layout.topLeft, ui::keypadSizeFor(layout));
            const QString at = QStringLiteral("%1x%2").arg(d.width).arg(d.height);
            QCOMPARE(layout.beside, d.beside);
            QVERIFY2(desktop.contains(placed), qPrintable(at));
            QVERIFY2(layout.keyWidth >= 26, qPrintable(at));
            if (layout.beside) QVERIFY2(placed.left() >= 2 * w, qPrintable(at));
            for (const auto& [what, rect] : keepClear) {
                const QRect px(static_cast<int>(rect.x() * scale / 15), static_cast<int>(rect.y() * scale / 15),
                               static_cast<int>(std::ceil(rect.width() * scale / 15)),
                               static_cast<int>(std::ceil(rect.height() * scale / 15)));
                QVERIFY2(!placed.intersects(px), qPrintable(at + QStringLiteral(": ") + what));
            }
        }

        // A place the operator chose is kept while it is on the desktop, else the default.
        const QRect desktop(0, 0, 2560, 1024);
        const ui::KeypadLayout fresh = ui::placeKeypad(desktop, desktop, QRect(0, 0, 1280, 1024), 1.0, {});
        const ui::KeypadLayout kept =
            ui::placeKeypad(desktop, desktop, QRect(0, 0, 1280, 1024), 1.0, KeypadPlace{true, 1500, 40, true});
        QCOMPARE(kept.topLeft, QPoint(1500, 40));
        const ui::KeypadLayout offDesktop =
            ui::placeKeypad(desktop, desktop, QRect(0, 0, 1280, 1024), 1.0, KeypadPlace{true, 2500, 900, true});
        QCOMPARE(offDesktop.topLeft, fresh.topLeft);
    }

    void keypadHidesShowsAndRemembersWhereItWasLeft() {
        AppRig r;
        ui::VirtualKeypad* keypad = r.windows->keypad();
        QVERIFY(keypad->isVisible());
        QVERIFY(keypad->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QTest::keyClick(&r.windows->mainWindow(), Qt::Key_F9);
        r.settle();
        QVERIFY(!keypad->isVisible());
        const SettingsStore store(r.app->settingsStore().file());
        QCOMPARE(loadKeypadPlace(store).shown, false);
        QCOMPARE(r.plant().ScreenNo, 1);  // F9 is no keypad key: nothing opened

        QTest::keyClick(&r.windows->mimicWindow(), Qt::Key_F9);
        r.settle();
        QVERIFY(keypad->isVisible());
        keypad->move(QPoint(700, 120));
        r.windows->keypadCameToRest();
        r.settle();
        const KeypadPlace stored = loadKeypadPlace(store);
        QCOMPARE(stored, (KeypadPlace{true, 700, 120, true}));
        QCOMPARE(r.app->keypadPlace(), stored);

        // The panel's own button hides it as F9 does.
        QTest::mouseClick(keypad->findChild<QPushButton*>(QStringLiteral("hideKeypad")), Qt::LeftButton);
        r.settle();
        QVERIFY(!keypad->isVisible());
        QCOMPARE(loadKeypadPlace(store), (KeypadPlace{true, 700, 120, false}));
    }

    // The F-keys say what they do on the screen in front and change with it.
    void functionKeysNameWhatTheyOpenOnTheScreenInFront() {
        AppRig r;
        ui::OperatorWindows& w = *r.windows;
        QCOMPARE(keyText(w, 4, 1), QStringLiteral("F1"));
        QCOMPARE(keyText(w, 4, 2), QStringLiteral("F2\n물비율"));
        QCOMPARE(keyText(w, 4, 3), QStringLiteral("F3\n배합등록"));
        QCOMPARE(keyText(w, 4, 5), QStringLiteral("F5\n출력"));
        QCOMPARE(keyText(w, 4, 7), QStringLiteral("F7\n작업종료"));
        QCOMPARE(keyText(w, 4, 8), QStringLiteral("F8"));

        QTest::keyClick(&w.mainWindow(), Qt::Key_F5);  // the reports
        r.run(0.2);
        QCOMPARE(r.plant().ScreenNo, 8);
        QCOMPARE(keyText(w, 4, 4), QStringLiteral("F4\n생산DataList"));
        QCOMPARE(keyText(w, 4, 8), QStringLiteral("F8\n닫기"));
        QTest::keyClick(&w.mainWindow(), Qt::Key_F8);
        r.run(0.2);
        QCOMPARE(r.plant().ScreenNo, 1);

        QTest::keyClick(&w.mainWindow(), Qt::Key_F7);  // the end-of-work question
        r.run(0.2);
        QCOMPARE(keyText(w, 4, 1), QStringLiteral("F1\n확인"));
        QCOMPARE(keyText(w, 4, 2), QStringLiteral("F2\n취소"));
        QCOMPARE(keyText(w, 4, 7), QStringLiteral("F7"));
        QTest::keyClick(&w.mainWindow(), Qt::Key_F2);
        r.run(0.2);
        QCOMPARE(keyText(w, 4, 2), QStringLiteral("F2\n물비율"));
    }

    // Every dialog stands centred on the main window and, once open, on top of it.
    void dialogsOpenCentredOnTheMainWindowAndOnTop() {
        AppRig r;
        ui::MainWindow& main = r.windows->mainWindow();
        const QPoint centre = main.rect().center();
        std::vector<QWidget*> dialogs = r.windows->dialogs();
        dialogs.push_back(main.control("messageOk")->parentWidget());
        for (QWidget* dialog : dialogs) {
            const QPoint c = dialog->geometry().center();
            QVERIFY2(std::abs(c.x() - centre.x()) <= 1 && std::abs(c.y() - centre.y()) <= 1,
                     dialog->metaObject()->className());
        }
        QTest::mouseClick(main.control("cmdEnd"), Qt::LeftButton);
        r.settle();
        QVERIFY(r.windows->confirmDialog()->isVisible());
        QWidget* atCentre = main.childAt(centre);
        QVERIFY(atCentre != nullptr);
        QVERIFY(atCentre == r.windows->confirmDialog() || r.windows->confirmDialog()->isAncestorOf(atCentre));
    }
};

static Register<OperatorPanelTest> registerOperatorPanelTest;

}  // namespace kelmar::uitest

#include "operator_panel_test.moc"
