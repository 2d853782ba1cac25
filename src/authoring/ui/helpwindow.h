#pragma once
// The author's help "WinHelp": the help page in the program's own page view, in a modal window with a
// "Закрыть" button. The page is the help file installed with the program when there is one, else the copy
// built into the program, so that help opens on a machine with only the program file and no web browser.

#include <string>

namespace kv::authoring::ui {

inline constexpr const char* kWinHelp = "WinHelp";

// The name of the help page, installed beside the program or in ../share/kvarton.
inline constexpr const char* kHelpFileName = "kvarton-help.html";

// The help page to show: the installed file (beside the program, then in ../share/kvarton, then in the
// application folder PATHAPP), else the built-in copy written to the scratch folder. Empty when neither can
// be had (no built-in copy, scratch folder not writable).
std::string helpPage();

// Opens "WinHelp" on the help page and returns once it has been closed; the scratch copy of the built-in page
// is removed then.
void showHelpWindow();

} // namespace kv::authoring::ui
