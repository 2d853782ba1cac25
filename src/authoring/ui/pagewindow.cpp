/*
 * Shows one page in a modal window: a page view fills the top, and a row of buttons sits at the
 * bottom right. The row holds the caller's extra buttons followed by "Закрыть", and Esc releases
 * the window the same way. The size comes from sizeOnScreen using the preferred and least sizes.
 * The onSize handler captures the button names and width and recomputes the layout on each resize;
 * layout also runs once after definition, before the page is navigated.
 */
#include "authoring/ui/pagewindow.h"

#include "core/cp1251.h"
#include "forms/pageview.h"

#include <algorithm>

namespace kv::authoring::ui {

namespace {

using namespace kv::forms;

constexpr core::Rgb kBack{200, 200, 200};
constexpr core::Rgb kButton{230, 230, 230};
constexpr core::Rgb kButtonHot{255, 255, 255};
constexpr int kButtonHeight = 25, kMargin = 8;

// The left edge of button i of n in a row that ends at the window's right edge.
int buttonLeft(int windowWidth, int buttonWidth, int i, int n) {
    // Example: width 960, buttons 120 wide, n = 2: i = 0 gives 960 - 256 - 8 = 696, i = 1 gives
    // 824, so the last button ends 16 pixels (two margins) from the right edge.
    return windowWidth - (n - i) * (buttonWidth + kMargin) - kMargin;
}

// Page view above, the buttons at the bottom right: the layout for the window's current size.
void layout(const std::string& window, int buttonWidth, const std::vector<std::string>& buttons) {
    const Rect r = clientRect(window);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The top of the button row: at height 720 it is 720 - 25 - 8 = 687, and the page view gets
    // 679, never below 0.
    const int buttonRow = h - kButtonHeight - kMargin;
    moveAndSizeControl("Browser", window, 0, 0, w, std::max(0, buttonRow - kMargin));
    const int n = static_cast<int>(buttons.size());
    for (int i = 0; i < n; ++i) {
        // Arguments are top then left, unlike button()'s left then top.
        moveAndSizeControl(buttons[i], window, buttonRow, buttonLeft(w, buttonWidth, i, n), buttonWidth, kButtonHeight);
    }
}

} // namespace

bool showPageWindow(const PageWindowDef& def, const std::string& page) {
    const auto [width, height] =
        sizeOnScreen(def.preferred.width, def.preferred.height, def.least.width, def.least.height);
    std::vector<PageButton> buttons = def.extra;
    const std::string window = def.name;
    // Appended after the extra buttons, so it is the rightmost; it captures the window name by
    // value because def may be gone when it runs.
    buttons.push_back({"butClose", std::string("Закрыть"_w), {}, [window] { releaseWindow(window); }});
    std::vector<std::string> names;
    for (const PageButton& b : buttons) {
        names.push_back(b.name);
    }
    const int buttonWidth = def.buttonWidth;
    // The onSize lambda copies the names and width, so the layout does not depend on the locals of
    // this call.
    WindowDef w{.name = window,
                .kind = WindowKind::Modal,
                .title = def.title,
                .width = width,
                .height = height,
                .style = NoMinimize,
                .back = kBack,
                .fontName = "Arial",
                .fontSize = 10,
                .centered = true,
                .onSize = [window, buttonWidth, names] { layout(window, buttonWidth, names); }};
    // The initial page view height equals what layout gives, height - 25 - 16.
    w.controls.push_back(component("Browser", 0, 0, width, height - kButtonHeight - 2 * kMargin, "shell.explorer.2"));
    const int n = static_cast<int>(buttons.size());
    for (int i = 0; i < n; ++i) {
        ControlDef c = button(buttons[i].name, buttonLeft(width, buttonWidth, i, n), height - kButtonHeight - kMargin,
                              buttonWidth, kButtonHeight)
                           .caption(buttons[i].caption)
                           .back(kButton)
                           .hot(kButtonHot)
                           .onAction(buttons[i].action);
        // An empty tooltip sets none.
        if (!buttons[i].tooltip.empty()) {
            c.tooltip(buttons[i].tooltip);
        }
        w.controls.push_back(std::move(c));
    }
    w.controls.push_back(hotKey("keyEsc", Modifier::None, 27, [window] { releaseWindow(window); }));
    // Nothing is shown on failure, and the page is not opened.
    if (!defineWindow(w)) {
        return false;
    }
    layout(window, buttonWidth, names);
    // Without a page view the window still opens, but empty.
    if (PageView* view = pageView(window, "Browser")) {
        view->navigate(page);
    }
    activate(window);
    return true;
}

} // namespace kv::authoring::ui
