#include "app/application.h"

#include <utility>

#include "app/application_parts.h"
#include "control/program_end.h"

namespace kelmar {

Application::Application(AppEnvironment env)
    : env_(std::move(env)),
      settings_(env_.settingsFile.empty() ? SettingsStore::defaultPath() : env_.settingsFile),
      ports_(serialPorts_[0], serialPorts_[1], serialPorts_[2], linkStatus_,
             env_.devicePath ? env_.devicePath : std::function<std::string(int)>(defaultDevicePath)) {}

Application::~Application() = default;

void Application::scanTick() {
    if (!parts_ || ended_) return;
    parts_->scan.scanTick();
    ++scans_;
}

void Application::linkTick() {
    if (!parts_ || ended_) return;
    parts_->mimicModel.refreshClock();
    // Neither link touches a port whose lamp is lit.
    if (!ports_.lampLit(kShippingRole)) parts_->shipping.receiveTick();
    if (!ports_.lampLit(kAmmeterRole)) parts_->ammeter.receiveTick();
    ports_.flushAll();
}

void Application::pollTick() {
    if (!parts_ || ended_) return;
    parts_->ammeter.pollTick();
}

void Application::endOfWork() {
    if (ended_) return;
    ended_ = true;
    // A failing step is in the diagnostic log; the others have run all the same.
    if (parts_) (void)programEnd(plant_, parts_->io, settings_, *env_.clock);
}

IoImage& Application::io() { return parts_->io; }
ShippingLink& Application::shippingLink() { return parts_->shipping; }
MimicModel& Application::mimicModel() { return parts_->mimicModel; }
PortSettingsModel& Application::portSettings() { return parts_->portSettings; }
PlantCommands& Application::commands() { return parts_->commands; }
MainScreenModel& Application::mainScreenModel() { return parts_->mainScreen; }
ConfirmDialog& Application::confirmDialog() { return parts_->confirm; }
DesignEditorModel& Application::designEditor() { return parts_->designs; }
OrderEntryModel& Application::orderEntry() { return parts_->orderEntry; }
WorkDateDialog& Application::workDateDialog() { return parts_->workDate; }

}  // namespace kelmar
