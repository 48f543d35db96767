// Every screen and dialog opened in turn on a 1920 × 1080 and a 1280 × 1024 desktop,
// as a panel PC without a window manager shows them: every caption and value whole in
// its cell at the window's scale, the title row of the main screen in view, and the
// small floating windows (keypad, test weights) on top of the plant windows, clear of
// the open dialog and of every control of the plant windows. Under a real X server
// (xvfb-run, no window manager) the stacking is read from the server itself. With
// KELMAR_SCREENS_DIR set, the desktop of each step is kept as a small PNG there
// (scripts/screens.sh).
#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <functional>

#include "app_rig.h"
#include "core/format.h"
#include "screens/calibration_model.h"
#include "screens/design_editor_model.h"
#include "screens/dialogs/code_dialog.h"
#include "screens/dialogs/confirm_dialog.h"
#include "screens/dialogs/range_dialog.h"
#include "screens/dialogs/spare_label_dialog.h"
#include "screens/dialogs/work_date_dialog.h"
#include "screens/dialogs/yes_no_dialog.h"
#include "screens/main_screen_model.h"
#include "screens/order_entry_model.h"
#include "screens/report_screen_model.h"
#include "ui/grid_widget.h"
#include "ui/label_widget.h"
#include "ui/test_weight_panel.h"
#include "ui_tests.h"

namespace kelmar::uitest {
namespace {

bool onXServer() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

QRect globalRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

bool shownOnScreen(const QWidget* w) {
    if (!w->isVisible()) return false;
    // Hidden behind a parent that is hidden, or cut away entirely by its parents.
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (!p->isVisible()) return false;
    }
    return !w->visibleRegion().isEmpty();
}

// Every text of the widgets under `root` that the operator sees, measured in the font it
// is drawn in against the room it is drawn in; each fault names the text and its place.
void collectClippedTexts(QWidget* root, const QString& where, QStringList& faults) {
    const auto fault = [&](const QString& text, const QString& what) {
        faults << QStringLiteral("%1: \"%2\" %3").arg(where, QString(text).replace(QLatin1Char('\n'), QLatin1Char('/')), what);
    };
    for (ui::LabelWidget* l : root->findChildren<ui::LabelWidget*>()) {
        if (!shownOnScreen(l)) continue;
        const QString text = l->drawnText();
        if (text.trimmed().isEmpty()) continue;
        const QFont font = l->drawnFont();
        const QFontMetricsF m(font);
        const QRectF room = l->textRect();
        const QRectF needed = m.boundingRect(room, static_cast<int>(Qt::AlignCenter) | Qt::TextWordWrap, text);
        if (needed.width() > room.width() + 0.5 || needed.height() > room.height() + 1) {
            fault(text, QStringLiteral("needs %1 x %2 px, has %3 x %4")
                            .arg(needed.width()).arg(needed.height()).arg(room.width()).arg(room.height()));
        }
        // Made smaller to fit, but not into a smudge (the window's own scale aside).
        if (font.pixelSize() < l->baseFont().pixelSize() && font.pixelSize() < 5) {
            fault(text, QStringLiteral("shrunk to %1 px").arg(font.pixelSize()));
        }
    }
    for (ui::GridWidget* g : root->findChildren<ui::GridWidget*>()) {
        if (!shownOnScreen(g)) continue;
        for (int r = 0; r < 64; ++r) {
            for (int c = 0; c < 16; ++c) {
                const QString text = g->cellText(r, c);
                const RectTwips cell = g->cellRect(r, c);
                if (text.trimmed().isEmpty() || cell.width <= 0 || cell.height <= 0) continue;
                const QRectF room = g->cellTextRect(r, c);
                // Rows below the grid's own height are scrolled away, not cut.
                if (room.top() >= g->height()) continue;
                const QFontMetricsF m(g->cellFont(r, c));
                if (m.horizontalAdvance(text) > room.width() + 0.5 || m.height() > room.height() + 1) {
                    fault(text, QStringLiteral("cell %1,%2 needs %3 px, has %4").arg(r).arg(c).arg(m.horizontalAdvance(text)).arg(room.width()));
                }
            }
        }
    }
}

void collectClippedKeys(ui::VirtualKeypad* keypad, QStringList& faults) {
    if (!keypad || !keypad->isVisible()) return;
    for (int r = 1; r <= 5; ++r) {
        for (int b = 1; b <= 8; ++b) {
            QPushButton* key = keypad->button({r, b});
            const QFontMetricsF m(key->font());
            for (const QString& line : key->text().split(QLatin1Char('\n'))) {
                if (m.horizontalAdvance(line) > key->width() - 2 * ui::kKeyPadding + 0.5) {
                    faults << QStringLiteral("keypad key %1.%2: \"%3\" needs %4 px, has %5")
                                  .arg(r).arg(b).arg(line).arg(m.horizontalAdvance(line)).arg(key->width());
                }
            }
        }
    }
}

// The desktop as the operator sees it: read from the X server, or put together from the
// windows offscreen (where nothing stacks).
QImage desktopPicture(ui::OperatorWindows& w, const QRect& desktop, QWidget* weights) {
    if (onXServer()) return QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(desktop);
    QImage image(desktop.size(), QImage::Format_RGB32);
    image.fill(QColor(0x30, 0x30, 0x30));
    QPainter painter(&image);
    std::vector<QWidget*> windows{&w.mainWindow(), &w.mimicWindow()};
    for (QWidget* f : w.floatingWindows()) windows.push_back(f);
    if (weights && std::find(windows.begin(), windows.end(), weights) == windows.end()) windows.push_back(weights);
    for (QWidget* window : windows) {
        if (window->isVisible()) painter.drawPixmap(window->pos(), window->grab());
    }
    return image;
}

void savePicture(const QImage& picture, const QString& path) {
    // Palette colours: the screens use few, and the pictures stay small.
    QImage small = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    QVERIFY2(small.save(path, "PNG", 9), qPrintable(path));
}

struct Step {
    const char* name;
    std::function<void(AppRig&)> open;
    std::function<void(AppRig&)> close;
};

std::vector<Step> tour() {
    using A = AppRig;
    return {
        {"main", [](A&) {}, [](A&) {}},
        {"order-strip",
         [](A& r) {
             if (r.plant().ShippingLinkOn) r.app->commands().switchShippingLink();
             r.app->mainScreenModel().shippingOrderButton();
         },
         [](A& r) { r.app->orderEntry().cancel(); }},
        {"water-ratio", [](A& r) { r.app->mainScreenModel().waterRatioButton(); },
         [](A& r) { r.app->confirmDialog().cancel(); }},
        {"end-of-work", [](A& r) { r.app->mainScreenModel().endOfWorkButton(); },
         [](A& r) { r.app->confirmDialog().cancel(); }},
        {"design-editor", [](A& r) { r.app->mainScreenModel().mixDesignsButton(); },
         [](A& r) { r.app->designEditor().close(); }},
        {"dosing", [](A& r) { r.app->mainScreenModel().dosingButton(); }, nullptr},
        {"reports", [](A& r) { r.app->mainScreenModel().reportsButton(); },
         [](A& r) { r.app->reportScreen().close(); }},
        {"environment", [](A& r) { r.app->mainScreenModel().environmentButton(); }, nullptr},
        {"ammeter", [](A& r) { r.app->mainScreenModel().ammeterButton(); }, nullptr},
        {"code-dialog", [](A& r) { r.app->mainScreenModel().calibrationButton(); },
         [](A& r) { r.app->codeDialog().close(); }},
        {"calibration", [](A& r) { r.app->calibration().open(); }, nullptr},
        {"calibration-slump",
         [](A& r) {
             r.app->calibration().open();
             r.app->calibration().toggleSlumpPanel();
         },
         nullptr},
        {"work-date", [](A& r) { r.app->workDateDialog().open(); }, [](A& r) { r.app->workDateDialog().cancel(); }},
        {"range-dialog", [](A& r) { r.app->rangeDialog().open([](const std::string&) {}); },
         [](A& r) {
             r.app->rangeDialog().cancel();
             r.app->reportScreen().close();  // the range dialog belongs to the report screen
         }},
        {"yes-no-dialog",
         [](A& r) { r.app->yesNoDialog().open("배합코드[0001]인 계절코드를 모두 삭제하시겠습니까?", 1, [](bool) {}); },
         [](A& r) { r.app->yesNoDialog().no(); }},
        {"spare-label-dialog", [](A& r) { r.app->spareLabelDialog().open(3); },
         [](A& r) { r.app->spareLabelDialog().close(); }},
        {"io-monitor", [](A& r) { r.app->mainScreenModel().previousValueDoubleClick(); },
         [](A& r) { r.app->mainScreenModel().closeIoMonitor(); }},
    };
}

}  // namespace

class ScreenTourTest : public QObject {
    Q_OBJECT
private slots:
    void everyScreenWholeAndUncoveredAtBothDesktopSizes() {
        const QString pictures = qEnvironmentVariable("KELMAR_SCREENS_DIR");
        for (const QSize size : {QSize(1920, 1080), QSize(1280, 1024)}) {
            const QString sizeName = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            const QRect desktop(QPoint(0, 0), size);
            AppRig r;
            r.windows->show(desktop);
            ui::TestWeightPanel weights([&r](int scale, double kg) { r.site->card()->plant().setTestWeightKg(scale, kg); });
            r.windows->showTestWeights(&weights);
            r.run(2.0);
            if (!pictures.isEmpty()) QDir().mkpath(pictures + QLatin1Char('/') + sizeName);

            const QRect mainRect = r.windows->mainWindow().frameGeometry();
            const QRect mimicRect = r.windows->mimicWindow().frameGeometry();
            QStringList faults;
            for (const Step& step : tour()) {
                const QString where = sizeName + QLatin1Char(' ') + QString::fromUtf8(step.name);
                step.open(r);
                r.run(0.3);
                QApplication::processEvents();

                collectClippedTexts(&r.windows->mainWindow(), where + QStringLiteral(" main"), faults);
                collectClippedTexts(&r.windows->mimicWindow(), where + QStringLiteral(" mimic"), faults);
                collectClippedKeys(r.windows->keypad(), faults);

                // On both sizes the band below the plant windows holds the floating windows:
                // they cover nothing of the windows, and nothing of an open dialog.
                for (QWidget* f : r.windows->floatingWindows()) {
                    const QRect frame = f->frameGeometry();
                    QVERIFY2(desktop.contains(frame), qPrintable(where + QLatin1Char(' ') + f->windowTitle()));
                    QVERIFY2(!frame.intersects(mainRect) && !frame.intersects(mimicRect),
                             qPrintable(where + QLatin1Char(' ') + f->windowTitle()));
                    for (QWidget* dialog : r.windows->dialogs()) {
                        if (dialog->isVisible()) QVERIFY2(!frame.intersects(globalRect(dialog)), qPrintable(where));
                    }
                    if (onXServer()) {
                        // What the X server shows at the window's middle is the window itself.
                        QWindow* top = QGuiApplication::topLevelAt(frame.center());
                        QVERIFY2(top == f->windowHandle(), qPrintable(where + QStringLiteral(": covered ") + f->windowTitle()));
                    }
                }
                // The main screen's title row stays in view over every screen that leaves it.
                for (const char* name : {"lblStatus", "lblWkDate", "lblNo", "lblPrLine"}) {
                    QWidget* label = r.windows->mainWindow().namedLabel(name);
                    if (!label) label = r.windows->mainWindow().control(name);
                    QVERIFY2(label, name);
                    const QRect inMain(label->mapTo(&r.windows->mainWindow(), QPoint(0, 0)), label->size());
                    for (QWidget* screen : {static_cast<QWidget*>(r.windows->dosingWindow()),
                                            static_cast<QWidget*>(r.windows->environmentWindow())}) {
                        if (screen->isVisible()) QVERIFY2(!screen->geometry().intersects(inMain), qPrintable(where + name));
                    }
                }
                if (!pictures.isEmpty()) {
                    savePicture(desktopPicture(*r.windows, desktop, &weights),
                                pictures + QLatin1Char('/') + sizeName + QLatin1Char('/') + QString::fromUtf8(step.name) + QStringLiteral(".png"));
                }
                if (step.close) {
                    step.close(r);
                } else {
                    QTest::keyClick(&r.windows->mainWindow(), Qt::Key_F8);
                }
                r.run(0.3);
                QVERIFY2(r.plant().ScreenNo == 1, qPrintable(where + QStringLiteral(" left open: screen ") + QString::number(r.plant().ScreenNo)));
            }
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        }
    }
};

static Register<ScreenTourTest> registerScreenTourTest;

}  // namespace kelmar::uitest

#include "screen_tour_test.moc"
