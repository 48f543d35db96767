// The plant mimic window: gauges that follow the weighing, labels that repaint
// only on change, and the mimic's own commands through real clicks.
#include <QTest>
#include <functional>

#include "mimic_rig.h"
#include "ui_tests.h"

namespace kelmar::uitest {

class MimicWindowTest : public QObject {
    Q_OBJECT
private slots:
    void gaugesFollowTheWeighing() {
        MimicRig m;
        m.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m.window.get()));
        QCOMPARE(m.window->size(), QSize(1280, 1024));
        // Gravel 1 on scale 1 and cement 1 on scale 5, as planning would set them.
        m.rig.setPoint(1, 1200);
        m.rig.setPoint(11, 300);
        m.rig.mimic.scales[1].gaugeValue = 1200;
        m.rig.startWeighing();
        const ui::BarGaugeState before = m.window->gauge(1).bar->state();
        const std::string weightBefore = m.window->gauge(1).weight->shown().text;
        m.run(4.0);
        const ui::BarGaugeState during = m.window->gauge(1).bar->state();
        QVERIFY2(during.barTopTwips < before.barTopTwips, "the level bar rises while the scale feeds");
        QCOMPARE(during.setPoint, 1200.0);
        QVERIFY(m.window->gauge(1).weight->shown().text != weightBefore);
        QVERIFY(m.window->gauge(5).bar->state().barTopTwips < ui::kBarColumnTwips);
        // Scales beyond the plant's count have no gauge shown.
        QCOMPARE(m.window->gauge(8).bar->isVisible(), m.rig.plant.ScaleCount >= 8);
        QVERIFY(m.window->grab().save(snapshotPath(QStringLiteral("mimic-weighing.png"))));
    }

    void labelsRepaintOnlyOnChange() {
        MimicRig m;
        m.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m.window.get()));
        m.run(0.3);
        QCoreApplication::processEvents();
        ui::LabelWidget* clock = m.window->gauge(2).number;
        const int paints = clock->paintCount();
        m.window->refresh();
        m.window->refresh();
        QCoreApplication::processEvents();
        QCOMPARE(clock->paintCount(), paints);

        ui::LabelWidget* alarm = m.window->alarmLine();
        const int alarmPaints = alarm->paintCount();
        m.rig.mimic.alarmMessage.text = "SCale1번의 G1 과계량";
        m.window->refresh();
        m.window->refresh();
        QCoreApplication::processEvents();
        QCOMPARE(alarm->paintCount(), alarmPaints + 1);
        QCOMPARE(alarm->shown().text, std::string("SCale1번의 G1 과계량"));
    }

    void mimicCommandsThroughClicks() {
        struct Case {
            const char* control;
            std::function<int(MimicRig&)> state;  // what the click must change
        };
        const Case cases[] = {
            {"cmdNak1", [](MimicRig& m) { return m.rig.plant.scales[1].AutoNak * 10 + (m.rig.plant.settings.Texts[39].substr(0, 1) == "1"); }},
            {"cmdNak3", [](MimicRig& m) { return m.rig.plant.scales[3].AutoNak; }},
            {"CWButton3", [](MimicRig& m) { return m.rig.plant.panel.Lamp[1][1] * 10 + m.rig.plant.outputImage[15][2]; }},
            {"lblLpDo", [](MimicRig& m) { return m.model.layout().gradingPanelVisible ? 1 : 0; }},
            {"lbllbl", [](MimicRig& m) { return m.rig.plant.ShowGross ? 1 : 0; }},
            {"cmdMark", [](MimicRig& m) { return m.rig.plant.FocusSlot; }},
            {"cmdSlumpAll", [](MimicRig& m) { return m.rig.plant.FocusSlot; }},
        };
        for (const Case& c : cases) {
            MimicRig m;
            m.window->show();
            QVERIFY(QTest::qWaitForWindowExposed(m.window.get()));
            // The focus commands need something to take the focus from.
            m.model.entry().focusGrid(EntryGrid::Moisture, 1, 1);
            m.window->refresh();
            QWidget* control = m.window->control(c.control);
            QVERIFY2(control != nullptr, c.control);
            QVERIFY2(control->isVisible(), c.control);
            const int before = c.state(m);
            QTest::mouseClick(control, Qt::LeftButton);
            const int after = c.state(m);
            QVERIFY2(after != before, c.control);
        }
    }

    void clickAndTypeInTheMoistureGrid() {
        MimicRig m;
        m.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m.window.get()));
        ui::GridWidget* grid = m.window->entryGrid(EntryGrid::Moisture);
        const RectTwips cell = grid->cellRect(3, 1);
        const QPoint at(static_cast<int>((cell.left + cell.width / 2) / 15), static_cast<int>((cell.top + cell.height / 2) / 15));
        QTest::mouseClick(grid, Qt::LeftButton, {}, at);
        QCOMPARE(m.rig.plant.FocusSlot, kSlotMoistureGrid);
        QCOMPARE(m.model.layout().moisture.cursorRow, 3);
        for (int digit : {1, 2, 3}) m.model.entry().press(EntryKey::Digit, digit);
        m.window->refresh();
        QCOMPARE(m.rig.plant.aggregates.SandMoisture[1], 12.3F);
        QCOMPARE(QString::fromStdString(m.model.layout().moisture.grid.at(3, 1)).trimmed(), QStringLiteral("12.3"));
    }
};

static Register<MimicWindowTest> registerMimicWindowTest;

}  // namespace kelmar::uitest

#include "mimic_window_test.moc"
