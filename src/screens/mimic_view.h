#pragma once
// What the plant mimic model keeps for the widgets besides the live fields of
// `MimicView` that the sequences write: where the window and its panels stand,
// the fixed parts of the scale gauges and current dials, the grids' row heights
// and column widths, the moisture, time and grading entry grids with their entry
// boxes, the stop banner and its message dialog. Positions and sizes are in
// twips, colours &HBBGGRR, grid rows and columns from 0 as the grid numbers them.
#include <string>
#include <vector>

#include "core/one_based.h"
#include "core/plant.h"
#include "core/views.h"

namespace kelmar {

inline constexpr int kScreenWidthTwips = 19200;
inline constexpr int kScreenHeightTwips = 15360;
inline constexpr int kGaugePanels = 8;
inline constexpr Colour kAutoCorrectionOn = 0xC0FFC0;   // light green
inline constexpr Colour kAutoCorrectionOff = 0xE0E0E0;  // grey

struct RectTwips {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const RectTwips&) const = default;
};

struct FontSpec {
    std::string name;
    int points = 0;
    bool bold = false;
};

/// A row height or column width the grid chooses itself.
inline constexpr int kGridDefaultSize = -1;

/// Row heights and column widths of a grid; 0 hides the row or column.
struct GridLayout {
    std::vector<int> rowHeights;
    std::vector<int> colWidths;
    FontSpec font;

    /// Left and top edge of a cell from the grid's origin, the widths and
    /// heights of the rows and columns before it added up (for grids whose
    /// sizes are all given, as the entry grids). Used to lay the entry box over a cell.
    int cellLeft(int col) const;
    int cellTop(int row) const;
};

/// The fixed parts of scale gauge n (the live parts are `MimicView::scales`).
struct GaugeFrameView {
    bool visible = false;
    int leftTwips = 0;
    LabelView number;                 // the scale number, "0"
    bool sliderMaximumSet = false;    // false: the set-point slider keeps its own default scale
    double sliderMaximum = 0;         // the scale's capacity when set
    // The weight in kg at the top of the gauge: the bar and slider show weight × the
    // scale's graph ratio on a scale up to its capacity, so the top is capacity / ratio.
    // 0 when the scale has no capacity (no kg ticks then).
    double kgFullScale = 0;
    Colour autoCorrectionColour = kAutoCorrectionOff;  // the free-fall learning button
};

/// One current dial: its scale, colours and name; the needle and the current
/// label are `MimicView::dialAmps` and `currentLabels`.
struct AmmeterDialView {
    int row = 1;          // two rows of eight dials
    int column = 1;
    double maximum = 0;   // full-scale current
    double majorStep = 0; // major division; the minor division is half of it
    double minorStep = 0;
    double marker = 0;    // the dial's reference pointer
    double limit = 0;     // the overload current: the red mark
    Colour dialColour = kWhite;
    Colour frameColour = kWhite;
    LabelView name;       // the channel's name as stored
    std::string caption;  // above the dial: the channel number and its name, "01 MIXER"
};

/// A grid the operator types into, with its cursor.
struct EntryGridView {
    GridView grid;
    GridLayout layout;
    int cursorRow = 1;
    int cursorCol = 1;
    std::string caption;
    std::string toolTip;
};

/// The box laid over the cursor cell while a value is typed; positions from the grid's origin.
struct EntryBoxView {
    bool visible = false;
    std::string text;
    RectTwips rect;
};

struct StopBannerView {
    bool visible = false;
    RectTwips rect;
    std::string caption = "작업중 판넬조작 금지";
    int captionPoints = 72;
    LabelView message{"계량/방출 Line 전체가 정지 되어 있습니다."};
};

/// The dialog in which the operator picks the stop banner's message.
struct MessageDialogView {
    bool open = false;
    std::string caption = "작업중 표시 할 Message를 선택하세요";
    std::string prompt = "표시 할 Message를 선택 하세요";
    std::string okCaption = "확 인";
    OneBased<std::string, 8> choices{};
    int selected = 0;  // 1..8; 0 none
};

/// Where the mimic's order panel stands (at the top, or at the bottom with option 91)
/// and the height of the order grid's rows, twips: the panel is laid out with them and
/// the manual order strip is laid over the row it edits with them.
inline constexpr int kOrderPanelTopTwips = 60;
inline constexpr int kOrderPanelBottomTopTwips = 12330;
inline constexpr int kOrderGridRowTwips = 480;

struct MimicLayout {
    RectTwips window{kScreenWidthTwips, 0, kScreenWidthTwips, kScreenHeightTwips};
    int orderPanelTop = kOrderPanelTopTwips;
    int orderPanelHeight = 2460;
    int barPanelTop = 2565;
    int alarmStripTop = 14835;
    std::string alarmCaption = "ALarm Message";
    std::string gradingSwitchToolTip = "입도 표시/숨기 Flg";
    bool grossWeightShown = false;  // each scale's number label shows its gross weight, not its step

    OneBased<GaugeFrameView, kGaugePanels> gauges{};
    OneBased<AmmeterDialView, kAmmeterCount> dials{};
    bool shippingBellOn = false;

    // Grids whose texts live in `MimicView` (or are fixed, as the sequence grid's captions).
    GridLayout orderGrid;      // MimicView::orderGrid
    GridLayout truckGrid;      // MimicView::truckGrid
    GridView sequenceGrid;     // the row captions beside the order grid and, last, the finished order's row
    GridLayout sequenceLayout;
    GridLayout stateGrid;      // MimicView::batchSummary
    GridLayout timeGrid;       // MimicView::timeGrid
    std::vector<Colour> timeGridRowColours;  // by row: belt time blue, mixing time red
    GridLayout materialGrid;   // MimicView::materialGrid
    GridLayout scaleSlotGrid;  // MimicView::scaleSlotGrid

    // The operator's entry grids and their boxes.
    bool moisturePanelVisible = true;
    bool timePanelVisible = true;
    bool gradingPanelVisible = false;
    EntryGridView moisture;       // rows 1..2 G1, G2, rows 3..4 S1, S2
    std::string moistureTitle = "수분(%)";  // the panel's title; says when the typed values are shown
    bool moistureTypedShown = false;         // the operator asked for the typed values (screens/mimic_moisture)
    EntryGridView times;          // rows 1..5: limits 2..6
    EntryGridView gravelGrading;  // gravel rows by sand columns, "통과율(%)"
    EntryGridView sandGrading;    // sand rows by gravel columns, "잔류율(%)"
    EntryBoxView moistureBox;
    EntryBoxView timeBox;
    EntryBoxView gravelBox;
    EntryBoxView sandBox;

    LabelView waterShare;                 // "30:70": water 2 and water 1 share
    LabelView ownerName{"", kBlue};       // the plant owner's name; blue while the first table set is shown
    double graphAxisMinimum = 0;          // the mixing graph's second axis
    double graphAxisMaximum = 0;

    bool diagnosticPanelVisible = false;  // holds the material and scale-slot grids
    RectTwips diagnosticPanel{4425, 10950, 14295, 1305};
    StopBannerView banner;
    MessageDialogView messageDialog;
};

}  // namespace kelmar
