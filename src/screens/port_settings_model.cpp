/*
 * Builds the port dialog's texts and edits one role's port assignment. open() reads the role's
 * current port number and settings text from Ports and splits the text into dialog fields.
 * confirm() joins the fields back into "speed,parity,data,stop" and lets Ports reassign the port.
 * The plant settings and the assignments text then take whatever Ports kept.
 */
#include "screens/port_settings_model.h"
#include "core/format.h"

namespace kelmar {
namespace {

// -1 for an unknown letter leaves the parity field as it was.
int parityIndexOf(char letter) {
    switch (letter) {
        case 'e': case 'E': return 0;
        case 'o': case 'O': return 1;
        case 'n': case 'N': return 2;
        case 'm': case 'M': return 3;
        case 's': case 'S': return 4;
        default: return -1;
    }
}

}  // namespace

// Index 0 gives " 1[Comm1]".
std::string portChoice(int index) {
    const std::string n = std::to_string(index + 1);
    return " " + n + "[Comm" + n + "]";
}

std::string portDialogCaption(int role) {
    switch (role) {
        case kPrintRole: return "생산 프린트 통신Port 설정";
        case kShippingRole: return "출하관리 통신Port 설정";
        case kAmmeterRole: return "암페어 통신Port 설정";
        default: return {};
    }
}

void splitSettingsText(std::string_view text, PortSettingsFields& fields) {
    const long length = static_cast<long>(text.size());
    // The fields are read from the end of the text. For "9600,n,8,1" (10 characters, no point),
    // the speed is the first 4 characters, the parity is character 6, the data bits character 8,
    // and the stop bits run from character 10 on. A point, as in stop bits "1.5", shifts these two
    // places to the right. Texts under 7 characters leave the fields unchanged.
    const long d = text.find('.') != std::string_view::npos ? 2 : 0;
    const long speedChars = length - d - 6;
    if (speedChars < 1) return;
    // at takes a position counted from 1.
    const auto at = [&](long position) { return text[static_cast<std::size_t>(position - 1)]; };
    fields.speed = std::string(text.substr(0, static_cast<std::size_t>(speedChars)));
    if (const int parity = parityIndexOf(at(length - d - 4)); parity >= 0) fields.parityIndex = parity;
    fields.dataBits = std::string(1, at(length - d - 2));
    fields.stopBits = std::string(text.substr(static_cast<std::size_t>(length - d - 1)));
}

PortSettingsModel::PortSettingsModel(Plant& plant, Ports& ports) : plant_(plant), ports_(ports) {}

bool PortSettingsModel::openFromLabel(int role) {
    if (plant_.ScreenNo != 1) return false;
    open(role);
    return true;
}

void PortSettingsModel::open(int role) {
    role_ = role;
    open_ = true;
    caption_ = portDialogCaption(role);
    const int number = ports_.portNumber(role);
    // A port number outside 1..kPortChoices selects no choice.
    fields_.portIndex = number >= 1 && number <= kPortChoices ? number - 1 : -1;
    splitSettingsText(ports_.portSettings(role), fields_);
}

std::string PortSettingsModel::settingsText() const {
    const std::string parity =
        fields_.parityIndex >= 0 && fields_.parityIndex < static_cast<int>(kParityChoices.size())
            ? std::string(1, kParityChoices[static_cast<std::size_t>(fields_.parityIndex)][0])
            : std::string{};
    return trimmed(fields_.speed) + "," + parity + "," + trimmed(fields_.dataBits) + "," + trimmed(fields_.stopBits);
}

void PortSettingsModel::confirm() {
    if (!open_) return;
    // With no choice selected, port number 0 is passed on.
    const int number = fields_.portIndex >= 0 ? fields_.portIndex + 1 : 0;
    const PortAssignment kept = ports_.reassign(role_, number, settingsText());
    // Ports may keep a number or settings other than those asked for, so the plant stores the kept
    // ones.
    plant_.settings.PortNo[role_] = kept.number;
    plant_.settings.PortSetting[role_] = kept.settings;
    plant_.settings.text(SettingText::PortAssignments) =
        formatPortAssignments(plant_.settings.text(SettingText::PortAssignments), ports_.assignments());
    open_ = false;
}

}  // namespace kelmar
