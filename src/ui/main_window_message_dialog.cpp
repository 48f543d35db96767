/*
 * Builds the main screen's message dialog hidden, then on each refresh shows or hides it from
 * `sources_.messageDialog` and redraws its prompt, eight numbered choices and OK label. Clicks go
 * through `bind` to the actions "message1".."message8" and "messageOk". buildMessageDialog must
 * run first, since the refresh reads the controls it stores.
 */
#include "ui/main_window.h"
#include "ui/main_window_style.h"

// The stop banner's message dialog over the main screen: eight messages to pick
// from and "확 인".
namespace kelmar::ui {

using main_style::kButtonBack;
using main_style::paintBackground;

void MainWindow::buildMessageDialog() {
    messageDialog_ = new TwipCanvas(9000, 7200, this);
    paintBackground(messageDialog_, rgb(0xEC, 0xEC, 0xEC));
    place(messageDialog_, {5100, (kScreenHeightTwips - 7200) / 2, 9000, 7200});  // centred on the window
    LabelWidget* title = addLabel(messageDialog_, {0, 0, 9000, 600}, 11);
    title->showView(LabelView{"작업중 표시 할 Message를 선택하세요", kWhite, rgb(0x20, 0x40, 0x80), true});
    LabelWidget* prompt = addLabel(messageDialog_, {300, 700, 8400, 480}, 11);
    prompt->setTransparent(true);
    controls_["messagePrompt"] = prompt;
    for (int n = 1; n <= 8; ++n) {
        // Rows step 600 twips and are 540 high; row 8 ends at 1250 + 7 × 600 + 540 = 5990, above
        // the OK label at 6200.
        LabelWidget* choice = addLabel(messageDialog_, {300, 1250 + (n - 1) * 600, 8400, 540}, 11);
        choice->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        choice->setFrame(true);
        bind(choice, "message" + std::to_string(n));
        messageChoices_[static_cast<std::size_t>(n - 1)] = choice;
    }
    LabelWidget* ok = addLabel(messageDialog_, {3300, 6200, 2400, 600}, 12);
    ok->setFrame(true);
    bind(ok, "messageOk");
    messageDialog_->hide();
}


void MainWindow::refreshMessageDialog() {
    const bool open = sources_.messageDialog && sources_.messageDialog->open;
    if (messageDialog_->isVisible() != open) messageDialog_->setVisible(open);
    if (!open) return;
    // refreshIoMonitor raises its panel earlier in the same refresh, so this keeps the dialog
    // above it.
    messageDialog_->raise();
    const MessageDialogView& d = *sources_.messageDialog;
    controls_["messagePrompt"]->showView(LabelView{d.prompt, kBlack, rgb(0xEC, 0xEC, 0xEC), true});
    controls_["messageOk"]->showView(LabelView{d.okCaption, kBlack, kButtonBack, true});
    for (int n = 1; n <= 8; ++n) {
        // A `selected` outside 1..8 highlights no choice; `choices` is read at indices 1..8.
        const bool picked = d.selected == n;
        messageChoices_[static_cast<std::size_t>(n - 1)]->showView(
            LabelView{std::to_string(n) + ". " + d.choices[n], picked ? kWhite : kBlack,
                      picked ? rgb(0x20, 0x40, 0x80) : kWhite, true});
    }
}

}  // namespace kelmar::ui
