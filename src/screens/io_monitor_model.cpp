/*
 * Keeps the I/O monitor's four text grids and fills them from the I/O image. Each grid line maps
 * to a card offset through offsetOf. The constructor writes every line's address once and seeds
 * both value columns. refresh rewrites the value columns on each call, but only while
 * openFromMainScreen has set the shown flag and close has not cleared it. setCell and cell check
 * bounds on a 1-based grid and line and a 0-based column.
 */
#include "screens/io_monitor_model.h"

#include "core/format.h"

namespace kelmar {

namespace {
// Grid 3 shows the output rows; its lower half stands for rows 17..32, which sit
// at 128..143 and not at the offsets that would follow 64..79 on the card.
constexpr int kOutputGrid = 3;
constexpr int kUpperRowsFirstLine = 17;
constexpr int kUpperRowsFirstOffset = 128;
// This is the text bitText(0) gives, so a port that reads and writes zero shows no change at the
// first refresh.
constexpr char kStartBits[] = "00000000";
}  // namespace

// Character k holds bit k, lowest bit first: value 5 with 8 bits gives "10100000".
std::string bitText(int value, int bits) {
    std::string text(static_cast<std::size_t>(bits), '0');
    for (int k = 0; k < bits; ++k) {
        if ((value >> k) & 1) text[static_cast<std::size_t>(k)] = '1';
    }
    return text;
}

std::string IoMonitorModel::addressText(int offset) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string hex;
    unsigned rest = static_cast<unsigned>(offset);
    // A do-while, so offset 0 still yields the single digit "0"; each pass puts the next-higher
    // hex digit in front, so 143 gives "8F".
    do {
        hex.insert(hex.begin(), kHexDigits[rest % 16]);
        rest /= 16;
    } while (rest != 0);
    return alignRight(formatNumber(offset, "0"), "@@@") + "-" + alignRight(hex, "@@");
}

int IoMonitorModel::offsetOf(int grid, int line) {
    if (grid == kOutputGrid && line >= kUpperRowsFirstLine) {
        return kUpperRowsFirstOffset + line - kUpperRowsFirstLine;
    }
    return 32 * (grid - 1) + line - 1;
}

IoMonitorModel::IoMonitorModel() {
    for (int g = 1; g <= kGrids; ++g) {
        grids_[g].resize(kLines, kColumns);
        for (int line = 1; line <= kLines; ++line) {
            grids_[g].at(line - 1, kAddressColumn) = addressText(offsetOf(g, line));
            grids_[g].at(line - 1, kInputColumn) = kStartBits;
            grids_[g].at(line - 1, kOutputColumn) = kStartBits;
        }
    }
}

void IoMonitorModel::refresh(const IoImage& io) {
    if (!shown_) return;
    for (int g = 1; g <= kGrids; ++g) {
        for (int line = 1; line <= kLines; ++line) {
            const int offset = offsetOf(g, line);
            grids_[g].at(line - 1, kInputColumn) = bitText(io.lastRead(offset));
            grids_[g].at(line - 1, kOutputColumn) = bitText(io.lastWritten(offset));
        }
    }
}

bool IoMonitorModel::openFromMainScreen(int screenNo) {
    if (screenNo != 1) return false;
    shown_ = true;
    return true;
}

void IoMonitorModel::setCell(int grid, int line, int column, const std::string& text) {
    if (!OneBased<GridView, kGrids>::contains(grid) || line < 1 || line > kLines || column < 0 ||
        column >= kColumns) {
        return;
    }
    grids_[grid].at(line - 1, column) = text;
}

const std::string& IoMonitorModel::cell(int grid, int line, int column) const {
    // A static empty string, so the returned reference stays valid after the call.
    static const std::string kNone;
    if (!OneBased<GridView, kGrids>::contains(grid) || line < 1 || line > kLines || column < 0 ||
        column >= kColumns) {
        return kNone;
    }
    return grids_[grid].at(line - 1, column);
}

}  // namespace kelmar
