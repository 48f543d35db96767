#pragma once
// The ammeter settings screen (" 전류계(AmMetar) 정보 설정"): the 16 current
// channels' names, full-scale currents, dial divisions, overload limits, dial
// markers, full counts, sources, kinds and overload outputs, beside a live grid of
// the current, zero count and raw count. Changes are in force at once (the scan
// converts with them on its next pass) and reach table Am when the screen closes.
#include <functional>
#include <string>

#include "core/plant.h"
#include "core/result.h"
#include "core/views.h"
#include "screens/key_map.h"
#include "screens/mimic_model.h"

namespace kelmar {

inline constexpr int kAmmeterScreen = 14;
inline constexpr int kSlotAmmeterGrid = 1;
inline constexpr int kSlotAmmeterBox = 2;
inline constexpr const char* kAmmeterCaption = " 전류계(AmMetar) 정보 설정";
inline constexpr int kAmmeterGridCols = 10;
inline constexpr int kAmmeterNameBytes = 14;

struct AmmeterScreenView {
    bool open = false;
    GridView settings;  // 17 rows, 10 columns
    GridView live;      // 17 rows: current, zero count, raw count
    int row = 1, col = 1;
    bool boxVisible = false;
    std::string boxText;
    bool zeroButtonVisible = false;  // "전류계Zero설정" beside the row of the cursor
};

/// Where the screen reaches the panel: the output rows and the keypad lamp rows.
struct AmmeterPanel {
    std::function<void(int row)> writeOutputRow;  // Io192OutPut
    std::function<void(int row)> writeLampRow;    // TenKeyLedOutPut
};

class AmmeterScreen : public KeypadScreen {
public:
    /// `save` writes the channels (saveAmmeters in the program).
    AmmeterScreen(Plant& plant, MimicModel& mimic, AmmeterPanel panel, std::function<Status(const Plant&)> save);
    AmmeterScreen(const AmmeterScreen&) = delete;
    AmmeterScreen& operator=(const AmmeterScreen&) = delete;

    /// The main screen's ammeter command, once it knows the main screen is in front.
    void open();
    /// F8 or "작업종료[F8]": the main screen in front, the channels written to table Am.
    /// A write failure is logged and returned; the channels in memory stay in force.
    Status endSave();

    /// The keypad while `ScreenNo` is 14. Each key it takes lights lamp 4.7.
    bool handleKeypad(const PanelBits& panel) override;
    FunctionKeyCaptions functionKeys() const override {
        return view_.open ? captionsOf({{8, "저장/닫기"}}) : FunctionKeyCaptions{};
    }

    /// Keyboard on the grid and in the box.
    void enterKey();
    void spaceKey();
    bool typeDigit(int digit);
    bool typeText(const std::string& text);  // the name box takes any text
    bool erase();
    void escapeKey();
    void moveCursor(int dRow, int dCol);
    void clickCell(int row, int col);
    /// "전류계Zero설정": the channel's zero count becomes its raw count, when there is one.
    void zeroButton();
    /// After each scan while the screen is in front: the live grid.
    void refreshLive();

    bool isOpen() const { return view_.open; }
    const AmmeterScreenView& view() const { return view_; }

private:
    void fillRow(int n);
    void openBox(std::string text);
    void apply();
    void digitOnGrid(int digit);
    void stepRight();
    void recomputeFactor(int n);
    void lamp();

    Plant& plant_;
    MimicModel& mimic_;
    AmmeterPanel panel_;
    std::function<Status(const Plant&)> save_;
    AmmeterScreenView view_;
};

}  // namespace kelmar
