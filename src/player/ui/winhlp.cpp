/*
 * Shows the candidate's help in a modal window placed below and to the right of the help button of
 * WinTest.
 */
#include "player/ui/winhlp.h"

#include "core/state.h"
#include "formats/resources.h"
#include "forms/forms.h"
#include "forms/msgbox.h"
#include "player/ui/wintest.h"

namespace kv::player::ui {

using namespace kv::forms;

void HELPSHOW() {
    // A call made while the window already exists does nothing, so repeated clicks do not stack
    // windows.
    if (isWindowDefined(kWinHlp)) {
        return;
    }
    constexpr core::Rgb kPaper{255, 245, 220};
    constexpr int kWidth = 590, kHeight = 500;
    const core::Rgb c3 = core::state().ACLR[2];
    // The position of btnHelp is relative to WinTest, so the window's own Col or Row is added to
    // it.
    const auto at = [](const char* property) {
        return GETPROPERTY(kWinTest, property).toInt() + GETPROPERTY(kWinTest, "btnHelp", property).toInt();
    };
    const int col = at("Col") + GETPROPERTY(kWinTest, "btnHelp", "Width").toInt() + 10;
    // Example: WinTest at row 0 with the button at row 40 and height 24 puts the help window at
    // row 40 + 24 + 10 = 74.
    const int row = at("Row") + GETPROPERTY(kWinTest, "btnHelp", "Height").toInt() + 10;

    WindowDef w{.name = kWinHlp,
                .kind = WindowKind::Modal,
                .col = col,
                .row = row,
                .width = kWidth,
                .height = kHeight,
                .style = NoCaption | NotResizable,
                .back = kPaper};
    w.controls = {
        richText("Edit_1", 0, 0, kWidth, kHeight - 40).readOnly().back(kPaper),
        button("btnOk", 450, kHeight - 35, 100, 25)
            .caption("Ok")
            .font("Arial", 11)
            .back({250, 230, 190})
            .hot(kPaper)
            .onAction([] { releaseWindow(kWinHlp); }),
    };
    // The border uses the third colour of ACLR, two pixels wide, just inside the window's edge.
    for (ControlDef& edge : LBLBOX("lblW", 0, 0, kHeight - 2, kWidth - 2, 2, {c3, c3})) {
        w.controls.push_back(std::move(edge));
    }
    // When the window cannot be defined, no text is loaded and nothing is shown.
    if (!defineWindow(w)) {
        return;
    }
    // The help is HTML in the rich-text box: the same headings, text and colours as a formatted document.
    SETPROPERTY(kWinHlp, "Edit_1", "Html", formats::GETRESTEXT("THLP", "TEXT"));
    activate(kWinHlp);
}

} // namespace kv::player::ui
