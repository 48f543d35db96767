// Keys typed on the PC keyboard faster than the 30 ms scan, in the real windows: every
// digit reaches the screen in the order typed, on the simulated plant (through the
// on-screen keypad's held keys) and on a plant with its real panel (straight to the
// screen models), one key per scan.
#include <QTest>

#include "app_rig.h"
#include "screens/dialogs/confirm_dialog.h"
#include "ui_tests.h"

namespace kelmar::uitest {
namespace {

Qt::Key digitKey(char c) { return static_cast<Qt::Key>(Qt::Key_0 + (c - '0')); }

// What the operator types: F2 (the water share question), the digits, and how long
// the plant runs between two keys (0: the keys come faster than the scan).
struct Typing {
    const char* digits;
    double secondsBetween;
    const char* box;  // the question's box once the digits are in
    float share;      // the water share stored by Enter and F1; < 0: refused (above 100)
};

const Typing kTypings[] = {
    {"90", 0, "90", 90},
    {"42", 0, "42", 42},
    {"100", 0, "100", 100},
    {"77", 0, "77", 77},          // the same key twice in a row
    {"8765", 0.04, "8765", -1},   // 40 ms a key: longer than a scan, shorter than two
    {"8765", 0, "8765", -1},
};

void typeWaterShare(AppRig& r, const Typing& t) {
    QWidget* window = &r.windows->mainWindow();
    const float before = r.plant().settings.Limits[8];
    QTest::keyClick(window, Qt::Key_F2);
    if (t.secondsBetween > 0) r.run(t.secondsBetween);
    for (const char* c = t.digits; *c != '\0'; ++c) {
        QTest::keyClick(window, digitKey(*c));
        if (t.secondsBetween > 0) r.run(t.secondsBetween);
    }
    r.run(0.6);
    QCOMPARE(r.plant().ScreenNo, kConfirmDialogScreen);
    QCOMPARE(r.app->confirmDialog().view().boxText, std::string(t.box));
    QTest::keyClick(window, Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_F1);
    r.run(0.6);
    QCOMPARE(r.plant().ScreenNo, 1);
    QCOMPARE(r.plant().settings.Limits[8], t.share >= 0 ? t.share : before);
}

}  // namespace

class FastTypingTest : public QObject {
    Q_OBJECT
private slots:
    void everyDigitReachesTheQuestionThroughTheOnScreenKeypad() {
        AppRig r;
        QVERIFY(r.windows->keypad() != nullptr);
        for (const Typing& t : kTypings) typeWaterShare(r, t);
        QCOMPARE(r.keys->waiting(), std::size_t{0});
    }

    void everyDigitReachesTheQuestionOnARealPanel() {
        AppRig r(false);
        QVERIFY(r.windows->keypad() == nullptr);
        for (const Typing& t : kTypings) typeWaterShare(r, t);
        QCOMPARE(r.app->pcKeys().waiting(), std::size_t{0});
    }

    // The keypad's own rule stays: a scan sees at most one new key, so the keys held for
    // the panel go down one per scan, each seen down by a scan before it comes up.
    void theHeldKeysGoDownOnePerScanInOrder() {
        std::vector<std::pair<int, int>> downs;  // (scan, key) as each key went down
        std::array<bool, 40> down{};
        int scan = 0;
        bool seenTwoNew = false;
        ui::KeyHolder keys(ui::KeypadPort{
            [&](int row, int bit) {
                down[static_cast<std::size_t>((row - 1) * 8 + bit - 1)] = true;
                downs.emplace_back(scan, row * 10 + bit);
            },
            [&](int row, int bit) { down[static_cast<std::size_t>((row - 1) * 8 + bit - 1)] = false; },
            nullptr});
        // 9, 0, 0, 5 tapped between two scans (9 is key 1.5, 0 key 2.4, 5 key 2.8).
        for (ui::KeypadKey k : {ui::KeypadKey{1, 5}, ui::KeypadKey{2, 4}, ui::KeypadKey{2, 4}, ui::KeypadKey{2, 8}}) keys.tap(k);
        std::array<bool, 40> seen{};
        for (scan = 1; scan <= 10; ++scan) {
            int fresh = 0;
            for (std::size_t i = 0; i < down.size(); ++i) {
                if (down[i] && !seen[i]) ++fresh;
            }
            seenTwoNew = seenTwoNew || fresh > 1;
            seen = down;
            keys.afterScan();
        }
        QVERIFY(!seenTwoNew);
        QCOMPARE(downs.size(), std::size_t{4});
        const int order[] = {15, 24, 24, 28};
        for (std::size_t i = 0; i < 4; ++i) QCOMPARE(downs[i].second, order[i]);
        // The second 0 waits for a scan that sees the key up.
        QVERIFY(downs[2].first >= downs[1].first + 2);
        QCOMPARE(keys.waiting(), std::size_t{0});
        QVERIFY(!keys.down({2, 8}));
    }
};

static Register<FastTypingTest> registerFastTypingTest;

}  // namespace kelmar::uitest

#include "fast_typing_test.moc"
