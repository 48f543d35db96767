#pragma once
// The I/O monitor: a maintenance panel with four grids of 32 lines, one line per
// card offset (0..127; grid 3's lower half stands for the upper output rows at
// 128..143). Column 0 is the address, column 1 what the port reads, column 2
// what the program last wrote, each as "0"/"1" characters with bit 1 first so a
// technician can read them against the wiring list.
#include <string>

#include "core/one_based.h"
#include "core/views.h"
#include "io/io_image.h"

namespace kelmar {

/// A port byte as 8 characters "0"/"1", bit 1 first; an analogue count as 16.
std::string bitText(int value, int bits = 8);

class IoMonitorModel {
public:
    static constexpr int kGrids = 4;
    static constexpr int kLines = 32;
    static constexpr int kColumns = 3;
    static constexpr int kAddressColumn = 0;
    static constexpr int kInputColumn = 1;
    static constexpr int kOutputColumn = 2;

    /// Built once with the main screen: addresses written, values "00000000".
    IoMonitorModel();

    /// The address text of a card offset: the offset right-aligned in three
    /// characters, a dash, then its hexadecimal form right-aligned in two
    /// (" 64-40"). Used when the grids are built.
    static std::string addressText(int offset);

    /// The card offset shown on line `line` of grid `grid`.
    static int offsetOf(int grid, int line);

    /// The main screen opens the monitor on a double click of its previous-value
    /// label; only while the main screen is in front (`screenNo` 1). Returns
    /// whether it opened.
    bool openFromMainScreen(int screenNo);
    /// The monitor's button "IO 상태보기종료" closes it.
    void close() { shown_ = false; }
    /// The writers fill the input columns only while the monitor is shown.
    bool shown() const { return shown_; }

    /// While shown, the monitor reads what the image last read from and wrote to
    /// every card offset it lists; the plant thread calls this before it publishes
    /// the views, so the grids are right the moment the monitor opens.
    void refresh(const IoImage& io);

    /// Sets one cell; lines 1..32, columns 0..2. A cell outside the grid is ignored.
    void setCell(int grid, int line, int column, const std::string& text);
    /// The text of a cell, for the widget and for tests; "" outside the grid.
    const std::string& cell(int grid, int line, int column) const;
    /// The whole grid `grid` (1..4), rows 0..31 for lines 1..32.
    const GridView& grid(int grid) const { return grids_[grid]; }

private:
    OneBased<GridView, kGrids> grids_{};
    bool shown_ = false;
};

}  // namespace kelmar
