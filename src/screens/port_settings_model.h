#pragma once
// The port settings dialog: one per serial role, opened by a click on the
// role's "Com" label while the main screen is in front. It shows the port
// number and the line settings, and on "확 인" reopens the port with them and
// keeps them in setting text 13.
#include <array>
#include <string>
#include <string_view>

#include "core/plant.h"
#include "links/ports.h"

namespace kelmar {

inline constexpr int kPortChoices = 8;
inline constexpr std::array<const char*, 5> kSpeedChoices{"1200", "2400", "4800", "9600", "19200"};
inline constexpr std::array<const char*, 2> kDataBitChoices{"7", "8"};
inline constexpr std::array<const char*, 5> kParityChoices{"Even", "Odd", "None", "Mark", "Space"};
inline constexpr std::array<const char*, 3> kStopBitChoices{"1", "1.5", "2"};

/// What the dialog's fields show. List fields hold the index of their entry (-1 none).
struct PortSettingsFields {
    int portIndex = -1;   // entry " n[Commn]" is index n − 1
    std::string speed;
    int parityIndex = -1;
    std::string dataBits;
    std::string stopBits;
    bool operator==(const PortSettingsFields&) const = default;
};

/// The port list entry for index 0..7: " 1[Comm1]" .. " 8[Comm8]".
std::string portChoice(int index);

/// The caption of the dialog for a role ("출하관리 통신Port 설정" for the shipping port).
std::string portDialogCaption(int role);

/// Splits a settings text into the fields by position, as the dialog has always read it:
/// with L its length and d = 2 when it holds a "." (stop bits 1.5), else 0, the speed is
/// the first L − d − 6 characters, the parity letter character L − d − 4, the data bits
/// character L − d − 2 and the stop bits the last d + 1 characters. A parity letter other
/// than e, o, n, m, s leaves the parity as it was; a text too short for the layout leaves
/// every field as it was. Called when the dialog opens.
void splitSettingsText(std::string_view text, PortSettingsFields& fields);

class PortSettingsModel {
public:
    /// One model serves the three roles; the references outlive it.
    PortSettingsModel(Plant& plant, Ports& ports);

    /// Click on the port label of `role`: opens the dialog when the main screen is in front
    /// and returns whether it did (on another screen the click only brings the main screen
    /// back, which the keypad dispatcher does).
    bool openFromLabel(int role);

    /// Opens the dialog for `role` showing the port's number and settings text.
    void open(int role);

    bool isOpen() const { return open_; }
    int role() const { return role_; }
    const std::string& caption() const { return caption_; }
    PortSettingsFields& fields() { return fields_; }
    const PortSettingsFields& fields() const { return fields_; }

    /// "확 인": reopens the port with the number and settings shown, lights or puts out
    /// its lamp, keeps the number and settings in the settings block (`PortNo`,
    /// `PortSetting` and setting text 13, rebuilt from the three roles) and closes the dialog.
    void confirm();
    /// "취 소": closes the dialog without any change.
    void cancel() { open_ = false; }

    /// The settings text the fields make: speed "," parity letter "," data bits "," stop bits.
    std::string settingsText() const;

private:
    Plant& plant_;
    Ports& ports_;
    bool open_ = false;
    int role_ = 0;
    std::string caption_;
    PortSettingsFields fields_;
};

}  // namespace kelmar
