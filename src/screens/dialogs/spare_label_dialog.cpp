/*
 * Lets the plant rename the six spare labels. open fills the grid from the setting texts and
 * focuses the box on one row. enterKey writes the box text into both the setting text and the main
 * screen label, then refills the grid, and close returns to the main screen.
 */
#include "screens/dialogs/spare_label_dialog.h"
#include "core/format.h"

#include <algorithm>

namespace kelmar {
namespace {

constexpr int kMainScreen = 1;

}  // namespace

// Rows 1 and 2 map to texts 26 and 27, and rows 3 to 6 map to 54 to 57 (for example, 3 maps to
// 54).
int spareLabelText(int n) { return n <= 2 ? 25 + n : 51 + n; }

std::string spareLabelName(int n) { return "lblSpare" + std::to_string(n); }

void SpareLabelDialog::open(int n) {
    view_ = SpareLabelDialogView{};
    view_.open = true;
    // open sets the view open before selectRow, which does nothing while the dialog is closed.
    showCaptions();
    plant_.ScreenNo = kSpareLabelDialogScreen;
    selectRow(n);
}

void SpareLabelDialog::selectRow(int n) {
    if (!view_.open) return;
    view_.row = std::clamp(n, 1, kSpareLabels);
    view_.boxText.clear();
    view_.boxFocused = true;
}

bool SpareLabelDialog::typeText(const std::string& text) {
    if (!view_.open || !view_.boxFocused || text.empty()) return false;
    view_.boxText += text;
    return true;
}

bool SpareLabelDialog::erase() {
    if (!view_.open || !view_.boxFocused || view_.boxText.empty()) return false;
    // One character back, whole: a Korean syllable is three bytes of UTF-8.
    std::size_t end = view_.boxText.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(view_.boxText[end]) & 0xC0) == 0x80) --end;
    view_.boxText.erase(end);
    return true;
}

void SpareLabelDialog::enterKey() {
    if (!view_.open || !view_.boxFocused) return;
    std::string caption = trimmed(view_.boxText);
    if (caption.empty()) caption = "SPARE" + std::to_string(view_.row);
    // The caption goes to the setting text and to the visible label together, so the grid refilled
    // below shows it.
    plant_.settings.Texts[spareLabelText(view_.row)] = caption;
    main_.labels[spareLabelName(view_.row)].text = caption;
    view_.boxText.clear();
    showCaptions();
}

void SpareLabelDialog::escapeKey() {
    if (!view_.open) return;
    view_.boxFocused = false;
    // The dialog stays open with its row. Only the box text is dropped.
    view_.boxText.clear();
}

void SpareLabelDialog::close() {
    if (!view_.open) return;
    view_.open = false;
    view_.boxFocused = false;
    view_.boxText.clear();
    plant_.ScreenNo = kMainScreen;
    plant_.FocusSlot = 0;
}

void SpareLabelDialog::showCaptions() {
    for (int n = 1; n <= kSpareLabels; ++n) view_.captions[n - 1] = plant_.settings.Texts[spareLabelText(n)];
}

}  // namespace kelmar
