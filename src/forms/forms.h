#pragma once
// The form layer: every window of the program is declared as data and then driven by name.
//
// A window is a WindowDef (name, kind, title, geometry, style, colours, handlers) plus a table of
// ControlDef rows. Each row is made by a factory named after the control's kind, with the control's
// name, column, row, width and height, followed by chained attributes and handlers. Handlers are plain
// functions (std::function<void()>). All names (windows, controls, properties, methods) are compared
// without regard to letter case. Texts are Windows-1251 strings.
//
// Example: a small modal window with a text, a button and a timer.
//
//     using namespace kv::forms;
//     WindowDef w{.name = "WinAsk", .kind = WindowKind::Modal, .width = 300, .height = 120,
//                 .style = NoCaption | NotResizable, .back = core::state().ACLR[1]};
//     w.controls = {
//         label("lblText", 5, 20, 290, 20).caption("Are you there?").transparent().center(),
//         button("butOk", 90, 80, 120, 25).caption("Ok").onAction([] { releaseWindow("WinAsk"); }),
//         timer("tmrQuit", 30000).onTick([] { releaseWindow("WinAsk"); }),
//     };
//     if (defineWindow(w)) {
//         activate("WinAsk");              // returns once WinAsk has been released
//     }
//     SETPROPERTY("WinTest", "lblTime", "Caption", "12:00");
//     int n = GETPROPERTY("WinTest", "cmbGroup", "VALUE").toInt();
//
// Windows with .scaled = true are laid out in the 800 x 600 design: columns and widths are multiplied
// by core::state().KW, rows and heights by KH, fractions dropped; a value wrapped in fixed() is left as
// it is. Fonts are given in points and never scaled here (the FONT8..FONT16 sizes already are).
//
// Misuse (a name defined twice, a name that is not defined) is reported through core::stopBox with the
// control and window named, and the call does nothing.
//
// Handlers of the user's input (click, mouse-down, button action, double click, Enter, hot key) are never
// re-entered within one window: while one runs, further input of that window is dropped. Timer ticks and
// value changes are not held back.

#include "core/colors.h"
#include "forms/value.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;
class QMediaPlayer;

namespace kv::forms {

class PageView;
class RecordSource;

using Handler = std::function<void()>;

// ---------------------------------------------------------------------------------------------------------
// Geometry

// A coordinate or size: scaled with the window unless made with fixed().
struct Dim {
    double v = 0;
    bool isFixed = false;
    Dim() = default;
    Dim(int n) : v(n) {}
    Dim(double d) : v(d) {}
};
inline Dim fixed(double v) {
    Dim d(v);
    d.isFixed = true;
    return d;
}

// The one place where design units become pixels: value * factor with the fraction dropped.
int scaleX(Dim d, bool scaled);
int scaleY(Dim d, bool scaled);

// ---------------------------------------------------------------------------------------------------------
// Controls

enum class Kind {
    Label,
    Button, // owner-drawn button
    Image,
    TextBox,
    TextButton, // text box with a button
    CheckBox,
    ComboBox,
    RadioGroup,
    Spinner,
    Grid,
    Browse, // table browse over a RecordSource
    EditBox,
    RichText,
    Masked,    // masked entry box
    Component, // embedded component: "shell.explorer.2" (page view) or "WMPlayer.OCX.7" (video)
    Timer,
    HotKey,
    MediaPlayer, // sound player bound to a file, no visible frame
    StatusBar,
};

enum class Event { Click, MouseDown, Action, Change, DblClick, Enter, GotFocus, LostFocus, Tick, Key };
enum class Align { Left, Center, Right };
enum class MaskType { String, Number, Date };
enum class Modifier { None, Alt, Ctrl, Shift };

struct GridColumn {
    std::string header;
    Dim width = 100;
    Align align = Align::Left;
    // A picture column: the cell's text is a picture number (0, 1, ...) and the cell shows that picture.
    std::vector<std::string> pictures{};
};

// A column of a table browse: header, width and the text of a record.
struct BrowseColumn {
    std::string header;
    Dim width = 100;
    std::function<std::string(int recno)> text;
    Align align = Align::Left;
};

struct StatusItem {
    Dim width = 100;
    std::string text;
};

using RowColor = std::function<core::Rgb(int row)>; // grid: 1-based row; browse: record number

struct ControlDef {
    std::string name;
    Kind kind = Kind::Label;
    Dim col, row, width, height;
    std::string parent; // another window (a panel) instead of the one being defined

    // Attributes; each kind reads the ones that apply to it.
    std::string captionText;
    std::string fontName;
    int fontSize = 0; // points; 0 = the window's font
    bool fontBold = false, fontItalic = false, fontUnderline = false;
    std::optional<core::Rgb> fontColor, backColor, hotColor; // hotColor: button background when focused
    std::optional<core::Rgb> hotFontColor;
    bool isTransparent = false, hasBorder = false, isAutoSize = false, vCenter = false, isFlat = false;
    Align alignment = Align::Left;
    std::string pictureName; // built-in picture name or file path
    bool isStretch = false;
    std::string tooltipText;
    Value initial; // initial "Value"
    int maxLen = 0;
    bool isReadOnly = false, isUpper = false, isEnabled = true, isVisible = true;
    bool isHorizontal = false;
    int spacing = 0;
    Value::Strings itemList; // combo items, radio options
    double minimum = 0, maximum = 100, increment = 1;
    std::vector<GridColumn> gridColumns;
    std::vector<Value::Strings> gridRows;
    std::vector<BrowseColumn> browseColumns;
    std::shared_ptr<RecordSource> source;
    RowColor rowFontColor, rowBackColor;
    bool headerHidden = false;
    bool gridLines = true; // grid and table browse
    MaskType maskType = MaskType::String;
    std::string maskText;
    std::string progId;
    int intervalMs = 0;
    Modifier modifier = Modifier::None;
    int vkey = 0; // Windows virtual-key code
    std::string fileName;
    std::vector<StatusItem> statusItems;
    std::map<Event, Handler> handlers;

    // Chained setters, so a control reads as one row of a table.
    ControlDef& caption(std::string s) { return captionText = std::move(s), *this; }
    ControlDef& font(std::string name, int size, bool bold = false, bool italic = false) {
        fontName = std::move(name), fontSize = size, fontBold = bold, fontItalic = italic;
        return *this;
    }
    ControlDef& underline(bool on = true) { return fontUnderline = on, *this; }
    ControlDef& color(core::Rgb fore) { return fontColor = fore, *this; }
    ControlDef& color(core::Rgb fore, core::Rgb back) { return fontColor = fore, backColor = back, *this; }
    ControlDef& back(core::Rgb c) { return backColor = c, *this; }
    ControlDef& hot(core::Rgb back) { return hotColor = back, *this; }
    ControlDef& hotFont(core::Rgb fore) { return hotFontColor = fore, *this; }
    ControlDef& transparent(bool on = true) { return isTransparent = on, *this; }
    ControlDef& border(bool on = true) { return hasBorder = on, *this; }
    ControlDef& autoSize(bool on = true) { return isAutoSize = on, *this; }
    ControlDef& center() { return alignment = Align::Center, *this; }
    ControlDef& right() { return alignment = Align::Right, *this; }
    ControlDef& align(Align a) { return alignment = a, *this; }
    ControlDef& vcenter(bool on = true) { return vCenter = on, *this; }
    ControlDef& flat(bool on = true) { return isFlat = on, *this; }
    ControlDef& picture(std::string p) { return pictureName = std::move(p), *this; }
    ControlDef& stretch(bool on = true) { return isStretch = on, *this; }
    ControlDef& tooltip(std::string s) { return tooltipText = std::move(s), *this; }
    ControlDef& value(Value v) { return initial = std::move(v), *this; }
    ControlDef& maxLength(int n) { return maxLen = n, *this; }
    ControlDef& readOnly(bool on = true) { return isReadOnly = on, *this; }
    ControlDef& upperCase(bool on = true) { return isUpper = on, *this; }
    ControlDef& enabled(bool on) { return isEnabled = on, *this; }
    ControlDef& visible(bool on) { return isVisible = on, *this; }
    ControlDef& horizontal(bool on = true) { return isHorizontal = on, *this; }
    ControlDef& space(int px) { return spacing = px, *this; }
    ControlDef& items(Value::Strings list) { return itemList = std::move(list), *this; }
    ControlDef& range(double lo, double hi, double step = 1) {
        return minimum = lo, maximum = hi, increment = step, *this;
    }
    ControlDef& columns(std::vector<GridColumn> c) { return gridColumns = std::move(c), *this; }
    ControlDef& rows(std::vector<Value::Strings> r) { return gridRows = std::move(r), *this; }
    ControlDef& columns(std::vector<BrowseColumn> c) { return browseColumns = std::move(c), *this; }
    ControlDef& rowColors(RowColor fore, RowColor back) {
        return rowFontColor = std::move(fore), rowBackColor = std::move(back), *this;
    }
    ControlDef& noHeader(bool on = true) { return headerHidden = on, *this; }
    ControlDef& noGridLines() { return gridLines = false, *this; }
    ControlDef& mask(MaskType t, std::string m) { return maskType = t, maskText = std::move(m), *this; }
    ControlDef& file(std::string f) { return fileName = std::move(f), *this; }
    ControlDef& in(std::string window) { return parent = std::move(window), *this; }
    ControlDef& on(Event e, Handler h) { return handlers[e] = std::move(h), *this; }
    ControlDef& onClick(Handler h) { return on(Event::Click, std::move(h)); }
    ControlDef& onMouseDown(Handler h) { return on(Event::MouseDown, std::move(h)); }
    ControlDef& onAction(Handler h) { return on(Event::Action, std::move(h)); }
    ControlDef& onChange(Handler h) { return on(Event::Change, std::move(h)); }
    ControlDef& onDblClick(Handler h) { return on(Event::DblClick, std::move(h)); }
    ControlDef& onEnter(Handler h) { return on(Event::Enter, std::move(h)); }
    ControlDef& onGotFocus(Handler h) { return on(Event::GotFocus, std::move(h)); }
    ControlDef& onLostFocus(Handler h) { return on(Event::LostFocus, std::move(h)); }
    ControlDef& onTick(Handler h) { return on(Event::Tick, std::move(h)); }
};

// Factories, one per kind: name, column, row, width, height.
ControlDef label(std::string name, Dim col, Dim row, Dim width, Dim height);
ControlDef button(std::string name, Dim col, Dim row, Dim width, Dim height);
ControlDef image(std::string name, Dim col, Dim row, Dim width, Dim height);
ControlDef textBox(std::string name, Dim col, Dim row, Dim width, Dim height);
ControlDef textButton(std::string name, Dim col, Dim row, Dim width, Dim height);
ControlDef checkBox(std::string name, Dim col, Dim row, Dim width, Dim height);
ControlDef comboBox(std::string name, Dim col, Dim row, Dim width, Dim height);
ControlDef radioGroup(std::string name, Dim col, Dim row, Dim width, Dim height);
ControlDef spinner(std::string name, Dim col, Dim row, Dim width, Dim height);
ControlDef grid(std::string name, Dim col, Dim row, Dim width, Dim height);
ControlDef browse(std::string name, Dim col, Dim row, Dim width, Dim height, std::shared_ptr<RecordSource> source);
ControlDef editBox(std::string name, Dim col, Dim row, Dim width, Dim height);
ControlDef richText(std::string name, Dim col, Dim row, Dim width, Dim height);
ControlDef masked(std::string name, Dim col, Dim row, Dim width, Dim height, MaskType type, std::string mask);
ControlDef component(std::string name, Dim col, Dim row, Dim width, Dim height, std::string progId);
ControlDef timer(std::string name, int intervalMs, bool enabled = true);
// An empty action swallows the key combination while the window is active.
ControlDef hotKey(std::string name, Modifier mod, int vkey, Handler action = {});
ControlDef mediaPlayer(std::string name, std::string file = {});
ControlDef statusBar(std::string name, std::vector<StatusItem> items);

// ---------------------------------------------------------------------------------------------------------
// Windows

enum class WindowKind { Main, Modal, Panel };

enum Style : unsigned {
    NoMinimize = 1,
    NoMaximize = 2,
    NotResizable = 4,
    NoSysMenu = 8,
    NoCaption = 16,
    TopMost = 32,
};
inline unsigned operator|(Style a, Style b) {
    return static_cast<unsigned>(a) | static_cast<unsigned>(b);
}
inline unsigned operator|(unsigned a, Style b) {
    return a | static_cast<unsigned>(b);
}

struct WindowDef {
    std::string name;
    WindowKind kind = WindowKind::Main;
    std::string title{};
    Dim col{}, row{}, width = 400, height = 300;
    unsigned style = 0;
    std::optional<core::Rgb> back{};
    std::string icon{};             // built-in picture name or file path
    std::string fontName = "Arial"; // default font of the window's controls
    int fontSize = 9;
    bool scaled = false;             // geometry in the 800 x 600 design, see the header comment
    bool centered = false;           // centre on the screen when activated
    std::string parent{};            // a panel: the window it lives in
    Dim virtualHeight = 0;           // a panel: scrollable height (0 = no scrolling)
    Handler onRelease{};             // after the window has been released
    std::function<bool()> onClose{}; // interactive close; false keeps the window open
    Handler onSize{};
    std::vector<ControlDef> controls{};
};

// Defines a window with its controls. False (after a message) when the name is live or a control is bad.
bool defineWindow(const WindowDef& def);
// Adds one control to a defined window (a panel's controls may also name it with ControlDef::in).
bool defineControl(const std::string& window, const ControlDef& def);

// Shows a window. Main window: runs the event loop until it is released. Modal window: blocks input to
// the others and returns after it has been released. Panel: shows it inside its parent.
void activate(const std::string& window);
void releaseWindow(const std::string& window);

bool isWindowDefined(const std::string& window);
bool isControlDefined(const std::string& control, const std::string& window);
void releaseControl(const std::string& control, const std::string& window);
void enableControl(const std::string& control, const std::string& window);
void disableControl(const std::string& control, const std::string& window);
void setValue(const std::string& control, const std::string& window, const Value& v);
Value getValue(const std::string& control, const std::string& window);
void setFocus(const std::string& control, const std::string& window);
void pumpEvents();
// Lets pending window events run (painting, timers, the page engine) but not the user's input, which waits
// until the handler is back in the event loop: a handler can show its changes at once without a click being
// handled in the middle of it.
void showChanges();
void moveAndSizeControl(const std::string& control, const std::string& window, int row, int col, int width, int height);
int controlWidth(const std::string& control, const std::string& window);
int controlHeight(const std::string& control, const std::string& window);
// The client rectangle of a window: left, top, right, bottom.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
Rect clientRect(const std::string& window);

// The size of a window that would like to be width x height: as large as the screen's free area allows less
// 80 pixels each way, and never smaller than minWidth x minHeight.
// Width and height in pixels.
struct Size {
    int width = 0, height = 0;
};
Size sizeOnScreen(int width, int height, int minWidth, int minHeight);
void redraw(const std::string& window, const std::string& control = {});
std::string activeWindow(); // name of the window that has the input focus, empty when none

// The hand is the built-in picture "HAND" (its fingertip the hot spot), the others are the system's.
enum class Cursor { Arrow, Hand, Cross };
void setCursor(const std::string& window, const std::string& control, Cursor c);

// Grid cells (1-based row and column), status-bar items (1-based) and their look.
void setCell(const std::string& window, const std::string& grid, int row, int col, const std::string& text);
std::string getCell(const std::string& window, const std::string& grid, int row, int col);
void setStatusItem(const std::string& window, const std::string& bar, int item, const std::string& text);
std::string statusItem(const std::string& window, const std::string& bar, int item);
void setStatusItemLook(const std::string& window, const std::string& bar, int item, core::Rgb color, Align align);
void hideHeader(const std::string& window, const std::string& control);
// Redraws the row of one record in a table browse (its texts and its colours from the row handlers), for a
// record whose content changed, without listing the table again.
void refreshRecord(const std::string& window, const std::string& browse, int recno);
// Rows of a grid: replace all, add one at the end, count.
void setGridRows(const std::string& window, const std::string& grid, const std::vector<Value::Strings>& rows);
void addGridRow(const std::string& window, const std::string& grid, const Value::Strings& row);
int gridRowCount(const std::string& window, const std::string& grid);

// Generic operations. Properties: Value, Enabled, Visible, Caption, FontColor, BackColor, Width,
// Height, Row, Col, Picture, CaretPos, DisplayValue, Name, Items, ToolTip, Interval; a rich-text box
// also takes Html (its text as an HTML page).
// Window properties: Title (or Caption), BackColor, Width, Height, Row, Col, Visible, Enabled.
// Methods: Release, SetFocus, Center, Refresh, Show, Hide; media player: Open, Play, Stop, Close.
void SETPROPERTY(const std::string& window, const std::string& control, const std::string& property, const Value& v);
void SETPROPERTY(const std::string& window, const std::string& property, const Value& v);
Value GETPROPERTY(const std::string& window, const std::string& control, const std::string& property);
Value GETPROPERTY(const std::string& window, const std::string& property);
void DOMETHOD(const std::string& window, const std::string& control, const std::string& method);
void DOMETHOD(const std::string& window, const std::string& method);

// The objects behind embedded components (the "XObject" of the control), null when it is no such thing.
PageView* pageView(const std::string& window, const std::string& control);
QMediaPlayer* videoPlayer(const std::string& window, const std::string& control);
// The widget of a control or window, for drawing code that needs Qt directly (null when undefined).
QWidget* widgetOf(const std::string& window, const std::string& control = {});

// ---------------------------------------------------------------------------------------------------------
// Helpers

// Qt font family for a font name of the program ("Arial", "Times", "Lucida Console" ...).
std::string fontFamily(const std::string& name);
// A built-in picture (":/kvres/BITMAP/<name>") or else a file; the pixmap is null when neither exists.
// Files here and in ControlDef::fileName are paths in the platform's own form (core/fileio.h).
std::string picturePath(const std::string& name);
// Width and height in pixels of a GIF, JPG or PNG file; {0, 0} when unreadable.
Size pictureSize(const std::string& file);

} // namespace kv::forms
