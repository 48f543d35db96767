#pragma once
// Where the keyboard focus should go next. Screen models decide it (the focus
// guard, a cursor running off a grid, Enter on a last field); the widgets move
// the real focus there and the control that gets it sets `FocusSlot`.
namespace kelmar {

enum class FocusTarget {
    None,
    OrderPanel,        // the mimic's order panel: leaves every entry grid
    PrintPanel,        // the main screen's hand-entry panel
    PrintGrid,         // its grid MfK
    PrintBox,          // its entry box txtK
    SavePrintButton,   // "저장/출력"
    DesignGrid,        // mix design screen: the design input grid
    DosingGrid,        // dosing settings: the dosing grid
    DialogBox,         // confirmation / number dialog: the number box
    DialogOk,          // … its OK button
    OrderDesignCode,   // manual order entry: design code field
    OrderVolume,       // … volume field
    OrderTruck,        // … truck field
    OrderFirstButton,
    OrderSecondButton,
    OrderThirdButton,
};

struct FocusRequest {
    FocusTarget target = FocusTarget::None;
    int serial = 0;  // counts the requests, so a widget notices a repeated one

    /// Asks the widgets to move the focus to `to`. Called by the screen models.
    void request(FocusTarget to) {
        target = to;
        ++serial;
    }
};

}  // namespace kelmar
