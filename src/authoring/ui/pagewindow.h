#pragma once
// A modal window of the authoring tool that shows one page: the page view above, a row of buttons at the bottom
// right, the last of which closes the window, as Esc does. The help and the analysis report use it.

#include "forms/forms.h"

#include <string>
#include <vector>

namespace kv::authoring::ui {

struct PageButton {
    std::string name;
    std::string caption; // Windows-1251
    std::string tooltip; // Windows-1251; none when empty
    forms::Handler action;
};

struct PageWindowDef {
    std::string name;
    std::string title;                // Windows-1251
    forms::Size preferred{}, least{}; // the window's size on a large screen, and its smallest (see sizeOnScreen)
    int buttonWidth = 120;
    std::vector<PageButton> extra{}; // buttons before the closing one, from the left
};

// Shows the page (a file) in the window and returns when the window is closed; false when the window could not
// be defined.
bool showPageWindow(const PageWindowDef& def, const std::string& page);

} // namespace kv::authoring::ui
