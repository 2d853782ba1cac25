#pragma once
// The candidate's help "WinHlp": a modal caption-less window beside the help button of "WinTest" with the
// help text of the resource "THLP" in a read-only rich-text box and an "Ok" button.

namespace kv::player::ui {

inline constexpr const char* kWinHlp = "WinHlp";

// Opens "WinHlp" and returns once it has been closed. A missing help text is reported by the resource
// layer and the window opens empty.
void HELPSHOW();

} // namespace kv::player::ui
