// The plant mimic window: gauges that follow the weighing, labels that repaint
// only on change, and the mimic's own commands through real clicks.
#include <QTest>
#include <functional>
#include <vector>

#include "mimic_rig.h"
#include "ui_tests.h"

namespace kelmar::uitest {

class MimicWindowTest : public QObject {
    Q_OBJECT
private slots:
    // A weighing is started with two set points, and the gauges are read before and after four
    // seconds of plant time.
    void gaugesFollowTheWeighing() {
        MimicRig m;
        m.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m.window.get()));
        // The window is drawn at a fixed 1280 by 1024 pixels.
        QCOMPARE(m.window->size(), QSize(1280, 1024));
        // Gravel 1 on scale 1 and cement 1 on scale 5, as planning would set them.
        m.rig.setPoint(1, 1200);
        m.rig.setPoint(11, 300);
        // The gauge's set point is written directly, so the bar's setPoint reads 1200 at the check
        // below.
        m.rig.mimic.scales[1].gaugeValue = 1200;
        m.rig.startWeighing();
        // barTopTwips is the bar's top in twips from the column's top, so a smaller value means a
        // taller bar.
        const ui::BarGaugeState before = m.window->gauge(1).bar->state();
        const std::string weightBefore = m.window->gauge(1).weight->shown().text;
        // This runs about 134 scans of 0.03 s each and refreshes on every second one, then once
        // more at the end.
        m.run(4.0);
        const ui::BarGaugeState during = m.window->gauge(1).bar->state();
        QVERIFY2(during.barTopTwips < before.barTopTwips, "the level bar rises while the scale feeds");
        QCOMPARE(during.setPoint, 1200.0);
        QVERIFY(m.window->gauge(1).weight->shown().text != weightBefore);
        // A top below kBarColumnTwips means scale 5's bar has some height, so the second scale has
        // fed too.
        QVERIFY(m.window->gauge(5).bar->state().barTopTwips < ui::kBarColumnTwips);
        // Scales beyond the plant's count have no gauge shown.
        QCOMPARE(m.window->gauge(8).bar->isVisible(), m.rig.plant.ScaleCount >= 8);
        QVERIFY(m.window->grab().save(snapshotPath(QStringLiteral("mimic-weighing.png"))));
    }

    // The clock number and the alarm line count their paints; refreshes that change nothing must
    // add no paint.
    void labelsRepaintOnlyOnChange() {
        MimicRig m;
        m.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m.window.get()));
        // The first scans and the pending paint events are processed before the count is taken, so
        // start-up paints do not enter the comparison.
        m.run(0.3);
        QCoreApplication::processEvents();
        ui::LabelWidget* clock = m.window->gauge(2).number;
        const int paints = clock->paintCount();
        m.window->refresh();
        m.window->refresh();
        // Paints run from the event loop, so pending ones are delivered here before the count is
        // read again.
        QCoreApplication::processEvents();
        QCOMPARE(clock->paintCount(), paints);

        ui::LabelWidget* alarm = m.window->alarmLine();
        const int alarmPaints = alarm->paintCount();
        m.rig.mimic.alarmMessage.text = "SCale1번의 G1 과계량";
        m.window->refresh();
        m.window->refresh();
        QCoreApplication::processEvents();
        // One new text gives exactly one paint: the first refresh repaints, and the second finds
        // the same text and skips.
        QCOMPARE(alarm->paintCount(), alarmPaints + 1);
        QCOMPARE(alarm->shown().text, std::string("SCale1번의 G1 과계량"));
    }

    void mimicCommandsThroughClicks() {
        struct Case {
            const char* control;
            // Two values are packed into one int so a change in either shows; for example, AutoNak
            // 1 with the flag "1" gives 11.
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
            // A fresh rig for each case keeps one click's effect out of the next case's before
            // value.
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
            // Only a change is checked, not the value it changes to.
            QVERIFY2(after != before, c.control);
        }
    }

    void aProbedMoistureBoxShowsTheMeasuredValueAndItsCaptionSwitchesTheProbe() {
        MimicRig m;
        Plant& plant = m.rig.plant;
        plant.aggregates.SandMoisture[1] = 4.0f;
        MeasuredMoisture& s1 = plant.aggregates.SandMeasured[1];
        s1.probe = ProbeSwitch::On;
        s1.valid = true;
        // The typed value is 4.0 and the probe's value is 6.3, so the cell shows which of the two
        // it draws.
        s1.percent = 6.3f;
        m.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m.window.get()));
        m.run(0.1);
        // Probe values are read into the grid by this explicit call, which follows the run.
        m.model.refreshMoistureProbes();
        m.window->refresh();
        auto* grid = m.window->entryGrid(EntryGrid::Moisture);
        // Row 3 of the moisture grid belongs to sand 1, matching the "S1" caption on
        // moistureCaption3; the "M" marks a measured value.
        QCOMPARE(grid->cellText(3, 1).trimmed(), QStringLiteral("6.3M"));
        auto* caption = static_cast<ui::LabelWidget*>(m.window->control("moistureCaption3"));
        QCOMPARE(caption->shown().text, std::string("S1 ●"));
        QWidget* panel = m.window->control("moisturePanel");
        QVERIFY(panel->grab().save(snapshotPath(QStringLiteral("mimic-moisture-probe.png"))));

        // The title shows the typed values; the caption switches the probe off.
        QTest::mouseClick(m.window->control("moistureTitle"), Qt::LeftButton);
        m.window->refresh();
        QCOMPARE(grid->cellText(3, 1).trimmed(), QStringLiteral("4.0"));
        // The second click on the title returns to the measured view, so the "4.0" after the
        // caption click comes from the probe being off.
        QTest::mouseClick(m.window->control("moistureTitle"), Qt::LeftButton);
        QTest::mouseClick(caption, Qt::LeftButton);
        m.window->refresh();
        QCOMPARE(s1.probe, ProbeSwitch::Off);
        QCOMPARE(caption->shown().text, std::string("S1 ○"));
        QCOMPARE(grid->cellText(3, 1).trimmed(), QStringLiteral("4.0"));
    }

    void mixingGraphDrawsTheCurveSoFarOnTheChannelsRange() {
        MimicRig m;
        m.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m.window.get()));
        Plant& plant = m.rig.plant;
        plant.ammeters[1].FullAmp = 200;
        plant.mixer.MixerPhase = 1;  // mixing: the curve grows second by second
        // The curve's values at seconds 1 to 10 are 96, 92, … down to 60, falling by 4 each
        // second.
        for (int s = 1; s <= 10; ++s) plant.SlumpCurves[3][s] = static_cast<float>(100 - 4 * s);
        for (int seconds : {9, 10}) {
            plant.mixer.MixSecond = seconds;
            m.window->refresh();
            // The graph holds one point per mixing second so far: 9 points at second 9, then 10 at
            // second 10.
            QCOMPARE(m.window->mixingGraph()->pointCount(2), seconds);
        }
        // A current above the operator's graph limits (20..50 A): the axis covers the meter's range.
        QCOMPARE(m.window->mixingGraph()->axisMinimum(), 0.0);
        // With FullAmp at 200, the axis runs from 0 to at least 200, not to the operator's
        // narrower limits.
        QVERIFY(m.window->mixingGraph()->axisMaximum() >= 200);
        QVERIFY(m.window->grab().save(snapshotPath(QStringLiteral("mimic-mixing.png"))));
    }

    void dialsAndGaugesSayWhatTheyShow() {
        MimicRig m;
        m.rig.plant.ammeters[1].Name = "MIXER";
        m.rig.plant.ammeters[1].Limit = 120;
        m.model.showDial(1);
        m.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m.window.get()));
        m.window->refresh();
        // Dial names are the two-digit number, then a space and the ammeter's name; dial 2 has no
        // name and shows "02".
        QCOMPARE(m.window->dial(1).name->shown().text, std::string("01 MIXER"));
        QCOMPARE(m.window->dial(2).name->shown().text, std::string("02"));
        QCOMPARE(m.window->dial(1).dial->state().limit, 120.0);
        QCOMPARE(m.window->dial(1).unit->shown().text, std::string("A"));
        const ui::BarGaugeState bar = m.window->gauge(1).bar->state();
        // The bar's full scale in kg is the scale's FuSc divided by its GraphRatio.
        QCOMPARE(bar.kgFullScale, m.rig.plant.scales[1].FuSc / m.rig.plant.scales[1].GraphRatio);
        QCOMPARE(m.window->gauge(1).stepCaption->shown().text, std::string("단계"));
        // The "lbllbl" control switches ShowGross, which changes the step caption from "단계" to
        // "총중량".
        QTest::mouseClick(m.window->control("lbllbl"), Qt::LeftButton);
        m.window->refresh();
        QCOMPARE(m.window->gauge(1).stepCaption->shown().text, std::string("총중량"));
        // Round kg divisions, at most five to the scale.
        QCOMPARE(ui::gaugeKgStep(2000), 500.0);
        QCOMPARE(ui::gaugeKgStep(3000), 1000.0);
        QCOMPARE(ui::gaugeKgStep(1250), 250.0);
        QCOMPARE(ui::gaugeKgStep(20), 5.0);
        QCOMPARE(ui::gaugeKgStep(0), 0.0);
    }

    void noPartOfTheBarPanelCoversAnother() {
        MimicRig m;
        m.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m.window.get()));
        m.model.toggleGradingPanel();
        m.window->refresh();
        // The bar panel is found as the mixing graph's parent, and every visible child widget is
        // compared with every other.
        QWidget* panel = m.window->mixingGraph()->parentWidget();
        std::vector<QWidget*> parts;
        for (QObject* child : panel->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            // The small captions lie over their values on purpose; the stop banner is an overlay.
            if (w && w->isVisible() && !w->testAttribute(Qt::WA_TransparentForMouseEvents)) parts.push_back(w);
        }
        // Requiring more than 50 parts keeps the check from passing with only a handful of widgets
        // in the panel.
        QVERIFY(parts.size() > 50);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                // Only a is shrunk by 1 pixel on each side, so parts that merely touch or share an
                // edge pixel do not count as overlapping.
                const QRect a = parts[i]->geometry().adjusted(1, 1, -1, -1);
                const QRect b = parts[j]->geometry();
                QVERIFY2(!a.intersects(b), qPrintable(QStringLiteral("%1 and %2 overlap")
                                                          .arg(QString::fromLatin1(parts[i]->metaObject()->className()),
                                                               QString::fromLatin1(parts[j]->metaObject()->className()))));
            }
        }
    }

    void clickAndTypeInTheMoistureGrid() {
        MimicRig m;
        m.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m.window.get()));
        ui::GridWidget* grid = m.window->entryGrid(EntryGrid::Moisture);
        const RectTwips cell = grid->cellRect(3, 1);
        // The cell's centre is converted from twips to pixels at 15 twips per pixel; for example,
        // left 1500 and width 600 give x = (1500 + 300) / 15 = 120.
        const QPoint at(static_cast<int>((cell.left + cell.width / 2) / 15), static_cast<int>((cell.top + cell.height / 2) / 15));
        QTest::mouseClick(grid, Qt::LeftButton, {}, at);
        QCOMPARE(m.rig.plant.FocusSlot, kSlotMoistureGrid);
        QCOMPARE(m.model.layout().moisture.cursorRow, 3);
        // The presses 1, 2, 3 are expected to store 12.3 in sand 1's moisture and to show "12.3"
        // in the grid cell.
        for (int digit : {1, 2, 3}) m.model.entry().press(EntryKey::Digit, digit);
        m.window->refresh();
        QCOMPARE(m.rig.plant.aggregates.SandMoisture[1], 12.3F);
        QCOMPARE(QString::fromStdString(m.model.layout().moisture.grid.at(3, 1)).trimmed(), QStringLiteral("12.3"));
    }
};

// The static object enrols this test class when the program starts.
static Register<MimicWindowTest> registerMimicWindowTest;

}  // namespace kelmar::uitest

#include "mimic_window_test.moc"
