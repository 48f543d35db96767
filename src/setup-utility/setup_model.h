#pragma once
// The set-up window of the utility: which scales the plant has (capacity, division,
// decimals, material kind) and which scale each bin feeds, edited in two grids and
// stored in the calibration database "MzFull.Mdb". Span and zero count of a scale
// are never touched here; they belong to the controller's calibration screen. The
// controller reads what is stored here at its next start.
#include <array>
#include <filesystem>
#include <string>

#include "core/one_based.h"
#include "core/plant.h"
#include "core/result.h"
#include "core/views.h"
#include "platform/clock.h"

namespace kelmar {

struct ScaleSetup {
    float FuSc = 0;
    int Enkg = 0;
    int Pnt = 0;
    int SoJa = 0;
};

struct BinSetup {
    int BnSe = 0;
    int BnSc = 0;
};

/// The defaults the tables start with before the database is read, unpacked from the
/// plant builder's four scale texts and two bin texts.
OneBased<ScaleSetup, kScaleRows> defaultScaleSetup();
OneBased<BinSetup, kBinCount> defaultBinSetup();

/// Which grid an edit acts on.
enum class SetupGrid { Scales, Bins };

/// The entry box laid over a grid cell.
struct SetupEntryBox {
    bool open = false;
    SetupGrid grid = SetupGrid::Scales;
    int row = 0;  // 1..4 on the scale grid, 1..2 on the bin grid
    int col = 0;  // scale 1..16 or bin 1..35
    std::string text;
};

inline constexpr const char* kSetupWindowCaption = " Full Scale 변경";
inline constexpr const char* kRestartNote = "저장한 값은 계량제어 프로그램(kelmar)을 다시 시작해야 적용됩니다";

class SetupModel {
public:
    /// `database` is "MzFull.Mdb" in the data folder; `writer` goes into Dam1 of every
    /// row written. The clock outlives the model.
    SetupModel(std::filesystem::path database, const Clock& clock, std::string writer);

    /// Opening the window: the defaults, then table Sc (missing rows stay defaults and
    /// are not created), then table Bn (missing rows are created from the defaults),
    /// and both grids filled. A database that cannot be read leaves the defaults.
    Status open();

    /// Grid cells as the window shows them: row 0 the headings 1..16 / 1..35, column
    /// 0 the row names, rows 1..4 / 1..2 the values.
    const GridView& scaleGrid() const { return scaleGrid_; }
    const GridView& binGrid() const { return binGrid_; }
    const SetupEntryBox& box() const { return box_; }
    /// The last refusal, for the window's message line; empty when the last edit went through.
    const std::string& message() const { return message_; }

    /// A key typed on a cell: a digit '0'..'9' or '\r' (Enter). Other keys are ignored.
    /// Returns whether something changed (a cell, or a box opened).
    bool keyOnCell(SetupGrid grid, int row, int col, char key);
    /// Keys into the open box: digits as its cell allows, Backspace, Enter.
    bool boxKey(char key);
    bool boxBackspace();
    void boxEnter();
    /// The box loses the focus: it closes without writing.
    void closeBox();

    /// "현상태저장" beside each grid: the grid read back and stored in one transaction.
    Status storeScales();
    Status storeBins();

    /// The tables as the grids hold them now.
    ScaleSetup scale(int s) const;
    BinSetup bin(int b) const;

private:
    void fillGrids();
    std::string& scaleCell(int row, int col);
    std::string& binCell(int row, int col);
    const std::string& scaleCellOf(int row, int col) const;
    const std::string& binCellOf(int row, int col) const;
    bool scaleInUse(int col) const;
    bool scaleFedByABin(int col) const;
    /// Digits a cell of `row` takes: any on the capacity and bin rows; the division
    /// 0, 1, 2, 5; the decimals 0..2; the material kind 1..5.
    static bool allowedDigit(SetupGrid grid, int row, char key);
    void openBox(SetupGrid grid, int row, int col, std::string text);
    void writeScaleCapacity(int col, double value);
    bool refuse(std::string why);

    std::filesystem::path database_;
    const Clock& clock_;
    std::string writer_;
    OneBased<ScaleSetup, kScaleRows> scales_{};
    OneBased<BinSetup, kBinCount> bins_{};
    GridView scaleGrid_;
    GridView binGrid_;
    SetupEntryBox box_;
    std::string message_;
};

}  // namespace kelmar
