// The small dialogs drawn over the main window: opened as their openers open
// them, typed into with the keyboard, closed by their buttons; the keys and
// clicks reach the dialog models as commands on the plant thread.
#include <QTest>

#include "app_rig.h"
#include "mimic_rig.h"
#include "screens/dialogs/spare_label_dialog.h"
#include "ui_tests.h"

namespace kelmar::uitest {

// Dialog tests that each build their own AppRig and call settle() after every open, key batch or
// close, so plant-thread commands and the redrawn views have landed before any check.
class SmallDialogsWidgetTest : public QObject {
    Q_OBJECT
private slots:
    void rangeDialogAnswersFromTheKeyboard() {
        AppRig r;
        std::string answer = "none";
        r.app->rangeDialog().open([&](const std::string& a) { answer = a; });
        r.settle();
        ui::RangeDialogWidget* w = r.windows->rangeDialog();
        QVERIFY(w->isVisible());
        // The first Return moves from the first number to the second, so the two numbers are 12
        // and 345.
        for (Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_Return, Qt::Key_3, Qt::Key_4, Qt::Key_5}) QTest::keyClick(w, key);
        r.settle();
        QVERIFY(r.windows->mainWindow().grab().save(snapshotPath(QStringLiteral("range-dialog.png"))));
        QTest::keyClick(w, Qt::Key_Return);  // to OK
        QTest::keyClick(w, Qt::Key_Return);  // OK
        r.settle();
        // Each number comes back zero-padded to five digits and joined: 12 gives "00012", 345
        // gives "00345".
        QCOMPARE(QString::fromStdString(answer), QStringLiteral("0001200345"));
        QVERIFY(!w->isVisible());

        // The reopened dialog reuses the same widget w, so its earlier typing must not carry over.
        r.app->rangeDialog().open([&](const std::string& a) { answer = a; });
        r.settle();
        QTest::keyClick(w, Qt::Key_7);
        QTest::keyClick(w, Qt::Key_Escape);
        r.settle();
        // Escape cancels; the callback still runs, with ten blanks rather than the half-typed 7.
        QCOMPARE(QString::fromStdString(answer), QStringLiteral("          "));
    }

    void yesNoDialogAnswersByKeyAndByClick() {
        AppRig r;
        std::vector<bool> answers;
        auto ask = [&] {
            r.app->yesNoDialog().open("배합코드[0001]인 계절코드를 모두 삭제하시겠습니까?", 1,
                                      [&](bool yes) { answers.push_back(yes); });
            r.settle();
        };
        // The widget is fetched once before the first ask and serves both questions.
        ui::YesNoDialogWidget* w = r.windows->yesNoDialog();
        ask();
        QVERIFY(w->isVisible());
        QVERIFY(r.windows->mainWindow().grab().save(snapshotPath(QStringLiteral("yes-no-dialog.png"))));
        QTest::keyClick(w, Qt::Key_N);
        r.settle();
        ask();
        QTest::keyClick(w, Qt::Key_Return);
        r.settle();
        // The callback fires once per answer, in order: N gives false, Return gives true.
        QCOMPARE(answers, (std::vector<bool>{false, true}));
        QVERIFY(!w->isVisible());
    }

    void spareLabelTypedOnTheDialogShowsOnTheMainScreen() {
        AppRig r;
        QTest::mouseClick(r.windows->mainWindow().control(spareLabelName(3)), Qt::LeftButton);
        r.settle();
        ui::SpareLabelDialogWidget* w = r.windows->spareLabelDialog();
        QVERIFY(w->isVisible());
        // The leading space and the trailing x test trimming: Backspace removes the x, and the
        // stored text has no leading space.
        typeText(w, QStringLiteral(" 2호 사일로x"));
        QTest::keyClick(w, Qt::Key_Backspace);
        QTest::keyClick(w, Qt::Key_Return);
        r.settle();
        QCOMPARE(QString::fromStdString(r.plant().settings.Texts[54]), QStringLiteral("2호 사일로"));
        QVERIFY(r.windows->mainWindow().grab().save(snapshotPath(QStringLiteral("spare-label-dialog.png"))));
        // Closing goes through the dialog model, not the widget; afterwards the main screen's
        // spare-label control shows the saved text.
        r.app->spareLabelDialog().close();
        r.settle();
        QVERIFY(!w->isVisible());
        QCOMPARE(QString::fromStdString(r.windows->mainWindow().control(spareLabelName(3))->shown().text),
                 QStringLiteral("2호 사일로"));
    }
};

// Construction at static initialisation adds this class to registry(), which ui_main runs.
static Register<SmallDialogsWidgetTest> registerSmallDialogsWidgetTest;

}  // namespace kelmar::uitest

#include "small_dialogs_widget_test.moc"
