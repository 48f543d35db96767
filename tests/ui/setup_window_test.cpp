// varnok's set-up window, worked by keys on the real widget offscreen; its picture is
// kept in the snapshot folder.
#include <QTest>

#include "mimic_rig.h"
#include "platform/clock.h"
#include "ui_tests.h"

#ifdef KELMAR_WITH_VARNOK_WINDOW
#include <QTableWidget>
#include <QTemporaryDir>

#include "setup-utility/setup_model.h"
#include "setup-utility/setup_window.h"
#endif

namespace kelmar::uitest {

class SetupWindowTest : public QObject {
    Q_OBJECT
private slots:
#ifdef KELMAR_WITH_VARNOK_WINDOW
    void varnokSetupWindow() {
        QTemporaryDir dir;
        VirtualClock clock{DateTime{2026, 12, 12, 9, 0, 0, 0}};
        SetupModel model(dir.path().toStdString() + "/MzFull.Mdb", clock, "varnok-1");
        QVERIFY(static_cast<bool>(model.open()));
        setup::SetupWindow window(model, [] {});
        window.show();
        window.typeOnGrid(SetupGrid::Scales, 1, 11, '2');
        QVERIFY(model.box().open);
        window.typeOnGrid(SetupGrid::Scales, 1, 3, '\r');  // another cell: the first box closes unwritten
        model.closeBox();
        window.typeOnGrid(SetupGrid::Bins, 2, 4, '3');  // bin 4 is unused: refused with a message
        QVERIFY(!model.message().empty());
        window.refresh();
        // Every column of both grids lies inside its grid: the last bin as well as the first.
        for (SetupGrid grid : {SetupGrid::Scales, SetupGrid::Bins}) {
            QTableWidget* table = window.table(grid);
            const QRect last = table->visualItemRect(table->item(0, table->columnCount() - 1));
            QVERIFY2(table->viewport()->rect().contains(last), "a column is cut off");
        }
        QVERIFY(window.grab().save(snapshotPath(QStringLiteral("varnok-setup.png"))));
    }
#endif
};

static Register<SetupWindowTest> registerSetupWindow;

}  // namespace kelmar::uitest

#include "setup_window_test.moc"
