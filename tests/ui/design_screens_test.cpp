// The mix design screen over the main window and the order strip over the mimic's
// order grid, worked by clicks on the real widgets offscreen; pictures of both are
// kept in the snapshot folder.
#include <QTest>

#include "app_rig.h"
#include "core/format.h"
#include "designs/design_store.h"
#include "mimic_rig.h"
#include "screens/design_editor_model.h"
#include "screens/order_entry_model.h"
#include "screens/dialogs/yes_no_dialog.h"
#include "ui/dialogs/small_dialog_widgets.h"
#include "ui_tests.h"

namespace kelmar::uitest {

class DesignScreensTest : public QObject {
    Q_OBJECT
private slots:
    void designScreenByClicks() {
        AppRig r;
        QTest::mouseClick(r.windows->mainWindow().control("cmdBahap"), Qt::LeftButton);
        r.settle();
        ui::DesignEditorWidget* screen = r.windows->designEditor();
        QVERIFY(screen && screen->isVisible());
        QCOMPARE(r.plant().ScreenNo, kDesignScreenNo);
        QVERIFY(screen->list()->isVisible());

        // A double click on the first listed design fills the input row.
        const int firstCode = r.app->designEditor().view().listCodes.at(0);
        // List rows are 360 twips (24 px): row 1 lies under the heading row.
        QTest::mouseDClick(screen->list(), Qt::LeftButton, {}, QPoint(20, 36));
        r.settle();
        QCOMPARE(r.app->designEditor().view().fields[kFieldCode], formatNumber(firstCode, "0000"));

        // The question of "전체배합삭제", answered "아니오": every design stays.
        const std::size_t designs = r.plant().designTable.size();
        QTest::mouseClick(screen->button("전체배합삭제"), Qt::LeftButton);
        r.settle();
        // It stands in the shared yes/no dialog, over the design screen.
        QVERIFY(r.app->yesNoDialog().isOpen());
        QCOMPARE(r.plant().ScreenNo, kYesNoDialogScreen);
        ui::YesNoDialogWidget* question = r.windows->yesNoDialog();
        QVERIFY(question->isVisible());
        ui::LabelWidget* no = nullptr;
        for (ui::LabelWidget* label : question->findChildren<ui::LabelWidget*>()) {
            if (label->drawnText().startsWith(QStringLiteral("아니오"))) no = label;
        }
        QVERIFY(no != nullptr);
        QVERIFY(r.windows->saveSnapshots(snapshotPath(QString()), QStringLiteral("design-question-")));
        QTest::mouseClick(no, Qt::LeftButton);
        r.settle();
        QCOMPARE(r.plant().designTable.size(), designs);
        QCOMPARE(r.plant().ScreenNo, kDesignScreenNo);

        QVERIFY(r.windows->saveSnapshots(snapshotPath(QString()), QStringLiteral("design-editor-")));
        QTest::mouseClick(screen->button("닫기"), Qt::LeftButton);
        r.settle();
        QCOMPARE(r.plant().ScreenNo, 1);
        QVERIFY(!screen->isVisible());
    }

    void keyboardOnARealPanelWorksBothScreens() {
        AppRig r(false);
        if (r.plant().ShippingLinkOn) r.app->commands().switchShippingLink();
        QWidget* main = &r.windows->mainWindow();
        QTest::keyClick(main, Qt::Key_F3);
        r.run(0.3);
        QCOMPARE(r.plant().ScreenNo, kDesignScreenNo);
        for (Qt::Key key : {Qt::Key_0, Qt::Key_0, Qt::Key_3, Qt::Key_1}) QTest::keyClick(main, key);
        r.run(0.3);
        QCOMPARE(r.app->designEditor().view().fields[kFieldCode], std::string("0031"));
        QCOMPARE(r.app->designEditor().view().field, static_cast<int>(kFieldSize));
        QTest::keyClick(main, Qt::Key_F8);
        r.run(0.3);
        QCOMPARE(r.plant().ScreenNo, 1);

        QTest::mouseClick(r.windows->mainWindow().control("출하지령"), Qt::LeftButton);
        r.run(0.3);
        QCOMPARE(r.plant().ScreenNo, kOrderEntryScreenNo);
        const std::string code = formatNumber(val(r.plant().designTable.at(0).SN), "0000");
        for (char c : code + "300" + "5") QTest::keyClick(main, static_cast<Qt::Key>(Qt::Key_0 + (c - '0')));
        QTest::keyClick(main, Qt::Key_Return);
        r.run(0.3);
        QCOMPARE(r.plant().FocusSlot, kSlotOrderOk);
        QTest::keyClick(main, Qt::Key_Return);  // Enter on OK presses it
        r.run(0.3);
        QCOMPARE(r.plant().ScreenNo, 1);
        QCOMPARE(r.plant().orders[1].CarNo, 5.0F);
    }

    void orderStripOverTheMimic() {
        AppRig r;
        if (r.plant().ShippingLinkOn) r.app->commands().switchShippingLink();
        QTest::mouseClick(r.windows->mainWindow().control("출하지령"), Qt::LeftButton);
        r.settle();
        ui::OrderStripWidget* strip = r.windows->orderStrip();
        QVERIFY(strip && strip->isVisible());
        QCOMPARE(r.plant().ScreenNo, kOrderEntryScreenNo);
        // The strip lies over the row it edits: the first queue row ("금회") while the queue is empty.
        ui::GridWidget* grid = r.windows->mimicWindow().orderGrid();
        const auto rowTop = [grid](int row) {
            return grid->mapTo(grid->window(), QPoint(0, static_cast<int>(grid->cellTextRect(row, 0).top()))).y();
        };
        QCOMPARE(strip->mapTo(strip->window(), QPoint(0, 0)).y(), rowTop(1));

        OrderEntryModel& model = r.app->orderEntry();
        const int code = static_cast<int>(val(r.plant().designTable.at(0).SN));
        for (char c : formatNumber(code, "0000") + "300") model.digit(c - '0');
        model.digit(7);
        model.digit(7);
        r.settle();
        QVERIFY(r.windows->saveSnapshots(snapshotPath(QString()), QStringLiteral("order-strip-")));
        QTest::mouseClick(strip->field(kSlotOrderOk), Qt::LeftButton);
        r.settle();
        QCOMPARE(r.plant().orders[1].SN, static_cast<double>(code));
        QCOMPARE(r.plant().panel.Lamp[2][1], 1);
        QVERIFY(!strip->isVisible());

        // With 금회 filled and 차회 empty the strip edits 차회 and lies on it, leaving 금회 and
        // 차차회 in view.
        QTest::mouseClick(r.windows->mainWindow().control("출하지령"), Qt::LeftButton);
        r.settle();
        QVERIFY(strip->isVisible());
        QCOMPARE(r.app->orderEntry().view().entryRow, 2);
        QCOMPARE(strip->mapTo(strip->window(), QPoint(0, 0)).y(), rowTop(2));
        QVERIFY(std::abs(strip->height() - (rowTop(3) - rowTop(2))) <= 1);
        QTest::mouseClick(strip->field(kSlotOrderCancel), Qt::LeftButton);
        r.settle();
    }
};

static Register<DesignScreensTest> registerDesignScreensTest;

}  // namespace kelmar::uitest

#include "design_screens_test.moc"
