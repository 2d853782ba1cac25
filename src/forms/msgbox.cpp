/*
 * Lays out and shows a modal message box. msgBoxLayout breaks the text at each line break, wraps
 * every line to a width given by a caller's measuring function, and derives the box's size. MSGMY
 * calls it with the 11-point font width and two thirds of the screen width. It then defines a
 * window with a label, or a scrolling read-only edit box for tall text, one or two buttons, a
 * border from LBLBOX, and Esc and Enter hot keys. After activating the window it returns the
 * result the button handlers set.
 */
#include "forms/msgbox.h"

#include "core/qtext.h"
#include "core/state.h"
#include "core/text.h"
#include "forms/registry.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace kv::forms {

namespace {

// Breaks a line into pieces no wider than limit: at the last blank that fits, or, in a word too long for a
// line of its own (a path), after the last path separator that fits, else after the last character that fits
// (at least one character per piece).
void wrapLine(const std::string& line, int limit, const std::function<int(const std::string&)>& measureWidth,
              std::vector<std::string>& out) {
    std::string rest = line;
    // Only text too wide is split, so a line that fits is added whole below.
    while (!rest.empty() && measureWidth(rest) > limit) {
        // The longest prefix that fits; the width grows with the prefix.
        std::size_t lo = 1, hi = rest.size();
        while (lo < hi) {
            // mid rounds up so that lo always moves forward; lo starts at 1, so a piece has at
            // least one character even when the first one alone is too wide.
            const std::size_t mid = (lo + hi + 1) / 2;
            if (measureWidth(rest.substr(0, mid)) <= limit) {
                lo = mid;
            } else {
                hi = mid - 1;
            }
        }
        std::size_t cut = lo;
        // The search includes position lo, so a blank just after the fitting prefix counts. A
        // blank with only blanks before it is not used. Example: "aaa bbb" where 5 characters fit
        // gives lo 5 and a blank at 3, so the piece is "aaa" and the rest is "bbb".
        const std::size_t blank = rest.find_last_of(' ', lo);
        if (blank != std::string::npos && blank > 0 && rest.find_first_not_of(' ') < blank) {
            cut = blank;
        } else if (const std::size_t slash = rest.find_last_of("/\\", lo - 1);
                   slash != std::string::npos && slash > 0) {
            cut = slash + 1;
        }
        std::string piece = rest.substr(0, cut);
        // Trailing blanks are dropped, and a piece made only of blanks is not added.
        piece.erase(piece.find_last_not_of(' ') + 1);
        if (!piece.empty()) {
            out.push_back(piece);
        }
        // Leading blanks of what remains are skipped.
        const std::size_t next = rest.find_first_not_of(' ', cut);
        rest = next == std::string::npos ? std::string() : rest.substr(next);
    }
    if (!rest.empty()) {
        out.push_back(rest);
    }
}

} // namespace

MsgLayout msgBoxLayout(std::string_view text, const std::function<int(const std::string&)>& measureWidth,
                       int maxWidth) {
    MsgLayout m;
    std::string line;
    auto flush = [&] {
        if (line.empty()) {
            return;
        }
        if (maxWidth > 0) {
            // 60 is kept free for the margins, as in the width below; the limit never drops under
            // 1.
            wrapLine(line, std::max(1, maxWidth - 60), measureWidth, m.lines);
        } else {
            m.lines.push_back(line);
        }
        line.clear();
    };
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            // Both \r and \n end a line, and an empty line is dropped, so "a\r\nb" gives two lines
            // and blank lines vanish.
            flush();
        } else {
            line += c;
        }
    }
    flush();
    std::size_t best = 0;
    for (std::size_t i = 0; i < m.lines.size(); ++i) {
        // Picks the first line with the most characters; longest stays negative when there are no
        // lines.
        if (m.longest < 0 || m.lines[i].size() > best) {
            best = m.lines[i].size();
            m.longest = static_cast<int>(i);
        }
    }
    int widest = 0;
    if (maxWidth > 0) {
        // After wrapping the line with the most characters need not be the widest one.
        for (const auto& l : m.lines) {
            widest = std::max(widest, measureWidth(l));
        }
    } else if (m.longest >= 0) {
        // Without wrapping, only the line with the most characters is measured.
        widest = measureWidth(m.lines[m.longest]);
    }
    // At least 300: a widest line of 200 gives 300, one of 500 gives 560; the cap below keeps it
    // within maxWidth but never under 300.
    m.width = std::max(300, widest + 60);
    if (maxWidth > 0) {
        m.width = std::min(m.width, std::max(300, maxWidth));
    }
    // 80 plus 20 per line: three lines give 140.
    m.height = 80 + 20 * static_cast<int>(m.lines.size());
    return m;
}

int msgMaxWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    // Two thirds of the primary screen's available width (1024 when there is no screen), at least
    // 300: 1920 gives 1280.
    return std::max(300, screenWidth * 2 / 3);
}

int msgFontWidth(const std::string& text) {
    QFont f(core::toQString(fontFamily("Arial")));
    f.setPointSize(11);
    // The width of the text in the box's 11-point font.
    return QFontMetrics(f).horizontalAdvance(core::toQString(text));
}

// Four coloured labels form a frame: top and left in colors[0], bottom and right in colors[1]. A
// title adds a caption strip that moves the window when pressed, and a one-pixel line under it.
std::vector<ControlDef> LBLBOX(const std::string& name, int top, int left, int bottom, int right, int pen,
                               std::array<core::Rgb, 2> colors, const std::string& title) {
    std::vector<ControlDef> rows;
    const auto edge = [&](const std::string& n, int col, int row, int w, int h, core::Rgb c) {
        rows.push_back(label(n, fixed(col), fixed(row), fixed(w), fixed(h)).back(c));
    };
    if (!title.empty()) {
        rows.push_back(label("CapBox", fixed(0), fixed(1), fixed(right - left), fixed(25))
                           .caption(title)
                           .font("Arial", 11)
                           .color({255, 255, 255}, colors[0])
                           .center()
                           .vcenter()
                           .onMouseDown([] { MOVEACTIVEWINDOW(); }));
        edge("Line1", 0, 27, right - left, 1, colors[0]);
    }
    edge(name + "1", left, top, right - left, pen, colors[0]);
    edge(name + "2", left, top, pen, bottom - top, colors[0]);
    edge(name + "3", left, bottom, right - left, pen, colors[1]);
    // The right edge is longer by pen so that it covers the bottom-right corner.
    edge(name + "4", right, top, pen, bottom - top + pen, colors[1]);
    return rows;
}

void MOVEACTIVEWINDOW(const std::string& window) {
    // With no window name given, the active window is moved, and the system takes over the move.
    QWidget* w = window.empty() ? QApplication::activeWindow() : widgetOf(window);
    if (w && w->window()->windowHandle()) {
        w->window()->windowHandle()->startSystemMove();
    }
}

void SETCROSSCURSOR(const std::string& window, const std::string& control) {
    setCursor(window, control, Cursor::Cross);
}

int msgMaxHeight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->availableGeometry().height() : 768;
    // Nine tenths of the primary screen's available height (768 when there is no screen), at least
    // 100.
    return std::max(100, screenHeight * 9 / 10);
}

int MSGMY(std::string_view text, const std::vector<std::string>& buttons) {
    const MsgLayout m = msgBoxLayout(text, msgFontWidth, msgMaxWidth());
    const int W = m.width, L = static_cast<int>(m.lines.size());
    // A message taller than the screen keeps its buttons on the screen: its text scrolls.
    const bool scrolls = m.height > msgMaxHeight();
    const int H = scrolls ? msgMaxHeight() : m.height;
    const core::ColorScheme& aclr = core::state().ACLR;
    const core::Rgb light = aclr[0];
    // Each channel 16 darker, no lower than 0.
    const core::Rgb lowered{std::max(0, light.r - 16), std::max(0, light.g - 16), std::max(0, light.b - 16)};

    // A message may come from a timer while another one is open: the second box gets a name of its own.
    std::string name = "WinMsg";
    // WinMsg, then WinMsg2, WinMsg3 and so on.
    for (int n = 2; isWindowDefined(name); ++n) {
        name = "WinMsg" + std::to_string(n);
    }
    // The handlers write result through a reference. Esc, the single Ok button (value 0 leaves it
    // alone) and a failed definition all leave 2.
    int result = 2;
    WindowDef w{.name = name,
                .kind = WindowKind::Modal,
                .width = W,
                .height = H,
                .style = NoCaption | NotResizable,
                .back = aclr[1],
                .fontName = "Arial",
                .fontSize = 11,
                .centered = true};
    std::string joined;
    for (const auto& line : m.lines) {
        joined += (joined.empty() ? "" : "\n") + line;
    }
    if (scrolls) {
        // The editor ends 80 above the bottom, so the buttons at H-40 stay visible.
        w.controls.push_back(editBox("lblMess", 5, 20, W - 10, H - 80).value(joined).readOnly().back(aclr[1]));
    } else {
        // 20 pixels per line, matching the height computed by msgBoxLayout.
        w.controls.push_back(label("lblMess", 5, 20, W - 10, 20 * L).caption(joined).transparent().center());
    }
    // What each button does; Enter runs the one that has the focus, else the first.
    std::vector<std::pair<std::string, Handler>> actions;
    const auto press = [name, &result](int value) {
        return [name, value, &result] {
            if (value) {
                result = value;
            }
            releaseWindow(name);
        };
    };
    const auto makeButton = [&](const char* id, int col, const std::string& caption, int value) {
        actions.emplace_back(id, press(value));
        return button(id, col, H - 40, 120, 25).caption(caption).back(lowered).hot(light).onAction(press(value));
    };
    if (buttons.size() == 2) {
        // Two 120-wide buttons centred with a 10-pixel gap: one from W/2-125 to W/2-5, the other
        // from W/2+5.
        w.controls.push_back(makeButton("But1", W / 2 - 125, buttons[0], 1));
        w.controls.push_back(makeButton("But2", W / 2 + 5, buttons[1], 2));
    } else {
        w.controls.push_back(makeButton("But1", W / 2 - 60, "Ok", 0));
    }
    // The border traces the whole window, two pixels wide, in one colour.
    for (auto& edge : LBLBOX("lblW", 0, 0, H - 2, W - 2, 2, {aclr[2], aclr[2]})) {
        w.controls.push_back(std::move(edge));
    }
    w.controls.push_back(hotKey("keyEsc", Modifier::None, 27, [name] { releaseWindow(name); }));
    // actions is copied into the handler, so it outlives this call. Enter runs the button that has
    // the focus; otherwise it runs But1.
    w.controls.push_back(hotKey("keyEnter", Modifier::None, 13, [name, actions] {
        const QWidget* focused = QApplication::focusWidget();
        for (const auto& [id, action] : actions) {
            if (focused != nullptr && focused == widgetOf(name, id)) {
                action();
                return;
            }
        }
        actions.front().second();
    }));
    if (!defineWindow(w)) {
        return 2;
    }
    // The scroll bar and frame settings apply only when the text scrolls.
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widgetOf(name, "lblMess")); edit && scrolls) {
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        edit->setFrameShape(QFrame::NoFrame);
    }
    // The focus starts on the text, not a button, so Enter first runs But1.
    setFocus("lblMess", name);
    activate(name);
    return result;
}

} // namespace kv::forms
