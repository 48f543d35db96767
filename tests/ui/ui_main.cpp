// The widget tests run offscreen: no display is needed. KELMAR_UI_TESTS, a comma-separated
// list of test class names, runs only those (the tests run again on a real X server).
#include <QApplication>
#include <QStringList>
#include <QTest>
#include <cstdlib>

#include "ui/ui_tests.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList only = qEnvironmentVariable("KELMAR_UI_TESTS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    int failed = 0;
    for (const auto& make : kelmar::uitest::registry()) {
        std::unique_ptr<QObject> test = make();
        if (!only.isEmpty() && !only.contains(QString::fromLatin1(test->metaObject()->className()).section(QStringLiteral("::"), -1))) continue;
        failed += QTest::qExec(test.get(), argc, argv);
    }
    return failed == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
