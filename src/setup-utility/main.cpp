// varnok, the scale set-up utility. It asks for its access code first; a wrong code
// ends it at once (one line on standard error and in the diagnostic log, no second
// try). With the right code the set-up window opens on "MzFull.Mdb" of the data folder.
#include <QApplication>
#include <QMessageBox>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/version.h"
#include "calibration/calibration_store.h"
#include "platform/clock.h"
#include "platform/diag_log.h"
#include "platform/settings_store.h"
#include "setup-utility/code_entry_dialog.h"
#include "setup-utility/setup_codes.h"
#include "setup-utility/setup_model.h"
#include "setup-utility/setup_window.h"
#include "setup-utility/varnok_command_line.h"

namespace {

// True when any of the three variables is non-empty. A set QT_QPA_PLATFORM counts on its own, so
// an explicitly chosen platform passes without DISPLAY or WAYLAND_DISPLAY.
bool displayAvailable() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (kelmar::answeredVersion(args, "varnok", std::cout)) return 0;
    const auto cl = kelmar::parseVarnokCommandLine(args);
    if (!cl) {
        std::cerr << "varnok: " << cl.error().message << "\n\n" << kelmar::varnokUsageText();
        return kelmar::kVarnokUsageStatus;
    }
    if (cl->help) {
        std::cout << kelmar::varnokUsageText();
        return 0;
    }
    if (!displayAvailable()) {
        std::cerr << "varnok: no display to show the set-up window on\n";
        return kelmar::kVarnokRefusedStatus;
    }

    QApplication app(argc, argv);
    // Slots are prepared before the code is asked for. A failure is already logged inside, and an
    // empty slot still checks against its built-in hash.
    kelmar::SettingsStore store(kelmar::SettingsStore::defaultPath());
    (void)kelmar::prepareSetupCodes(store);

    kelmar::setup::CodeEntryDialog ask(QStringLiteral("작업권한 코드를 입력하세요"), true);
    const bool answered = ask.exec() == QDialog::Accepted;
    // A cancelled dialog counts as a wrong code and ends the program with the refused status.
    const auto slot = answered ? kelmar::checkSetupCode(store, ask.typed().toStdString()) : std::nullopt;
    if (!slot) {
        std::cerr << "varnok: access code refused\n";
        kelmar::diag().write("set-up", "access code refused");
        return kelmar::kVarnokRefusedStatus;
    }

    // A folder that cannot be created is only kept in ec. The model's open then reports any
    // database failure itself and keeps the defaults.
    std::error_code ec;
    std::filesystem::create_directories(cl->dataDir, ec);
    const kelmar::SystemClock clock;
    kelmar::SetupModel model(cl->dataDir / kelmar::kCalibrationDatabase, clock, kelmar::setupWriterName(*slot));
    (void)model.open();

    // The change-code lambda needs the window as its dialog parent before the window exists. The
    // pointer is set right after construction, and the lambda only runs on a click inside
    // app.exec().
    kelmar::setup::SetupWindow* windowPtr = nullptr;
    kelmar::setup::SetupWindow window(model, [&] {
        kelmar::setup::CodeEntryDialog change(QStringLiteral(" 변경 할 작업권한 코드를 입력하세요"), false, windowPtr);
        if (change.exec() != QDialog::Accepted) return;
        // Blanks are trimmed before storing, just as checkSetupCode trims before comparing, so the
        // new code can be typed back the same way.
        const bool changed = static_cast<bool>(kelmar::changeSetupCode(store, *slot, change.typed().trimmed().toStdString()));
        QMessageBox::information(windowPtr, QStringLiteral(" Full Scale 변경"),
                                 changed ? QStringLiteral("작업코드를 변경했습니다")
                                         : QStringLiteral("작업코드는 1 에서 11 자입니다: 변경하지 않았습니다"));
    });
    windowPtr = &window;
    window.show();
    return app.exec();
}
