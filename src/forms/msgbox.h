#pragma once
// The program's own message box and the frame helpers drawn with it.

#include "core/colors.h"
#include "forms/forms.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::forms {

// Size of the message box for a text: its lines (split at CR and LF, empty ones dropped), the index of
// the longest (most characters, the first of equal ones), width = max(300, measured width of that line
// + 60) and height = 80 + 20 * lines. With maxWidth above 0 the box is at most that wide: a line wider
// than maxWidth - 60 is broken at blanks (a word too long for a line of its own at a character), and
// each piece counts as a line.
struct MsgLayout {
    std::vector<std::string> lines;
    int longest = -1;
    int width = 300;
    int height = 80;
};
MsgLayout msgBoxLayout(std::string_view text, const std::function<int(const std::string&)>& measureWidth,
                       int maxWidth = 0);
// The widest message box: two thirds of the screen's width, and never below the narrowest box.
int msgMaxWidth();
// The tallest message box: nine tenths of the screen's height. The text of a taller message scrolls.
int msgMaxHeight();
// The pixel width of a text in the box's own font ("Arial" 11), the measure MSGMY uses, so that the
// longest line always fits the box.
int msgFontWidth(const std::string& text);

// Shows the message modally in the current colour scheme with one "Ok" button, or with two buttons when
// exactly two captions are given. Returns 1 for the first of two buttons, 2 in every other case. Enter
// presses the button that has the focus, else the first button; Escape closes the box (result 2).
int MSGMY(std::string_view text, const std::vector<std::string>& buttons = {});

// A rectangular frame of four thin labels named name+"1".."4" (top, left, bottom, right), sides in
// pixels of the window's client area; with a title also the caption strip "CapBox", by which the window
// can be dragged, and the line "Line1" under it. The rows go into the window's control table.
std::vector<ControlDef> LBLBOX(const std::string& name, int top, int left, int bottom, int right, int pen,
                               std::array<core::Rgb, 2> colors, const std::string& title = {});

// Starts a system move of the window (the active one when no name is given), as if its title bar had
// been pressed.
void MOVEACTIVEWINDOW(const std::string& window = {});

// Cross-hair cursor over a control; the caller sets the arrow back with setCursor(..., Cursor::Arrow).
void SETCROSSCURSOR(const std::string& window, const std::string& control);

} // namespace kv::forms
