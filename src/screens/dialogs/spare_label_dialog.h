#pragma once
// The spare label dialog ("Label 내용을 입력하세요"): the six spare labels of the
// main screen are captions the plant names itself (a second silo, a site note).
// A grid lists the six captions; the text typed into the entry box becomes the
// caption of the row under the cursor, on the main screen at once and in its
// setting text (26, 27, 54..57), which reaches table S with the settings block.
#include <array>
#include <string>

#include "core/plant.h"
#include "core/views.h"

namespace kelmar {

inline constexpr int kSpareLabelDialogScreen = 19;
inline constexpr int kSpareLabels = 6;
inline constexpr const char* kSpareLabelCaption = "Label 내용을 입력하세요";

/// The setting text that holds spare label n (1..6): 26, 27, then 54..57.
int spareLabelText(int n);
/// The main screen's label of spare label n: "lblSpare" followed by n.
std::string spareLabelName(int n);

struct SpareLabelDialogView {
    bool open = false;
    std::array<std::string, kSpareLabels> captions{};  // the grid, rows 1..6
    int row = 1;                                       // the grid's cursor
    bool boxFocused = false;
    std::string boxText;
};

class SpareLabelDialog {
public:
    SpareLabelDialog(Plant& plant, MainScreenView& main) : plant_(plant), main_(main) {}
    SpareLabelDialog(const SpareLabelDialog&) = delete;
    SpareLabelDialog& operator=(const SpareLabelDialog&) = delete;

    /// A click on spare label n of the main screen (the main screen model checks
    /// that it is in front): the grid's cursor on row n, the empty box in focus.
    void open(int n);

    /// A click on row n of the grid: the cursor moves there and the box, emptied,
    /// takes the focus.
    void selectRow(int n);
    /// Keyboard into the focused box: text as typed (UTF-8), Backspace removes
    /// the last character.
    bool typeText(const std::string& text);
    bool erase();
    /// Enter: the trimmed text, or "SPARE" and the row number when nothing is
    /// left, becomes the row's caption and its setting text; the box empties.
    void enterKey();
    /// Esc: the box loses the focus, nothing is stored.
    void escapeKey();
    /// "확 인": closes; the main screen is in front again.
    void close();

    bool isOpen() const { return view_.open; }
    const SpareLabelDialogView& view() const { return view_; }

private:
    void showCaptions();

    Plant& plant_;
    MainScreenView& main_;
    SpareLabelDialogView view_;
};

}  // namespace kelmar
