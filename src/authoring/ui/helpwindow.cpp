#include "authoring/ui/helpwindow.h"

#include "core/atomicfile.h"
#include "core/cp1251.h"
#include "core/fileio.h"
#include "core/state.h"
#include "formats/datafiles.h"
#include "formats/resources.h"
#include "forms/forms.h"
#include "forms/msgbox.h"
#include "forms/pageview.h"

#include <algorithm>

namespace kv::authoring::ui {

namespace {

using namespace kv::forms;

constexpr core::Rgb kBack{200, 200, 200};
constexpr core::Rgb kButton{230, 230, 230};
constexpr core::Rgb kButtonHot{255, 255, 255};
constexpr int kButtonWidth = 120, kButtonHeight = 25, kMargin = 8;

// Page view above, the close button at the bottom right: the layout for the window's current size.
void layoutHelp() {
    const Rect r = clientRect(kWinHelp);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int buttonRow = h - kButtonHeight - kMargin;
    moveAndSizeControl("Browser", kWinHelp, 0, 0, w, std::max(0, buttonRow - kMargin));
    moveAndSizeControl("butClose", kWinHelp, buttonRow, w - kButtonWidth - 2 * kMargin, kButtonWidth, kButtonHeight);
}

} // namespace

std::string helpPage() {
    const core::GlobalState& g = core::state();
    std::string installed = formats::shippedFile(kHelpFileName);
    if (installed.empty() && !g.PATHAPP.empty()) {
        const std::string inApp = g.PATHAPP + core::separator() + kHelpFileName;
        if (core::fileExists(inApp)) {
            installed = inApp;
        }
    }
    if (!installed.empty()) {
        return installed;
    }
    // The built-in copy goes to the scratch folder, so that the page view shows it as a file and the links
    // inside the page work as they do in the installed one.
    const auto builtin = formats::builtinResource("HELP", "HTML");
    if (!builtin || g.PATHTMP.empty()) {
        return {};
    }
    const std::string page = g.PATHTMP + kHelpFileName;
    return core::writeFileAtomic(core::fsPath(page), *builtin) ? page : std::string();
}

void showHelpWindow() {
    if (isWindowDefined(kWinHelp)) {
        return;
    }
    const std::string page = helpPage();
    if (page.empty()) {
        MSGMY("Не удалось открыть справку."_w);
        return;
    }
    const auto [width, height] = sizeOnScreen(960, 720, 400, 300);
    WindowDef w{.name = kWinHelp,
                .kind = WindowKind::Modal,
                .title = "Справка - "_w + core::state().CNAMEAPP,
                .width = width,
                .height = height,
                .style = NoMinimize,
                .back = kBack,
                .fontName = "Arial",
                .fontSize = 10,
                .centered = true,
                .onSize = layoutHelp};
    w.controls = {
        component("Browser", 0, 0, width, height - kButtonHeight - 2 * kMargin, "shell.explorer.2"),
        button("butClose", width - kButtonWidth - 2 * kMargin, height - kButtonHeight - kMargin, kButtonWidth,
               kButtonHeight)
            .caption(std::string("Закрыть"_w))
            .back(kButton)
            .hot(kButtonHot)
            .onAction([] { releaseWindow(kWinHelp); }),
        hotKey("keyEsc", Modifier::None, 27, [] { releaseWindow(kWinHelp); }),
    };
    if (!defineWindow(w)) {
        return;
    }
    layoutHelp();
    if (PageView* view = pageView(kWinHelp, "Browser")) {
        view->navigate(page);
    }
    activate(kWinHelp);
    // The scratch copy of the built-in page goes with the window, so that the scratch folder can be removed
    // at the end.
    if (page == core::state().PATHTMP + kHelpFileName) {
        core::removeFile(page);
    }
}

} // namespace kv::authoring::ui
