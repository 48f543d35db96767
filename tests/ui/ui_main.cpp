// The widget tests run offscreen: no display is needed.
#include <QApplication>
#include <QTest>
#include <cstdlib>

#include "ui/ui_tests.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int failed = 0;
    for (const auto& make : kelmar::uitest::registry()) {
        std::unique_ptr<QObject> test = make();
        failed += QTest::qExec(test.get(), argc, argv);
    }
    return failed == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
