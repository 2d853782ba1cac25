// Windows by name: definition, activation with nested loops, release, and the window-level operations.

#include "forms/layoutprobe.h"
#include "forms/registry.h"

#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/qtext.h"
#include "core/state.h"
#include "core/text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace kv::forms {

// ---------------------------------------------------------------------------------------------------------
// Registry and names

Registry& registry() {
    // Created on first use and kept in the shared state, so every function here reaches the same
    // window table through this call.
    auto& slot = core::state().forms;
    if (!slot) {
        slot = new Registry; // lives as long as the process, like the rest of the global state
    }
    return *slot;
}

// Trims and then upper-cases, which makes every lookup of a name case-blind: " winAsk " and
// "WINASK" both give the key "WINASK". A name of blanks gives an empty key, which defineWindow and
// defineControl refuse.
std::string key(const std::string& name) {
    return core::upper(core::alltrim(name));
}
QColor qcolor(core::Rgb c) {
    return QColor(c.r, c.g, c.b);
}
core::Rgb rgbOf(const QColor& c) {
    return {c.red(), c.green(), c.blue()};
}

void reportError(const std::string& text) {
    core::stopBox(text, "Form error");
}

// The pointer is into a record owned by the registry and stays valid only until releaseWindow
// erases that name. Callers that run handlers look the name up again afterwards instead of keeping
// the pointer.
WindowRec* findWindow(const std::string& name) {
    auto& w = registry().windows;
    auto it = w.find(key(name));
    return it == w.end() ? nullptr : it->second.get();
}

// Scans the controls in the order they were defined. An undefined window gives null without a
// message.
ControlRec* findControl(const std::string& window, const std::string& control) {
    WindowRec* win = findWindow(window);
    if (!win) {
        return nullptr;
    }
    const std::string k = key(control);
    for (auto& c : win->controls) {
        if (c->key == k) {
            return c.get();
        }
    }
    return nullptr;
}

// Reports the missing window and still returns null, so every caller must check the result.
// findWindow is the silent form.
WindowRec* needWindow(const std::string& name) {
    WindowRec* w = findWindow(name);
    if (!w) {
        reportError("Window \"" + name + "\" is not defined");
    }
    return w;
}

// The window is checked first, so an undefined window produces one message about the window and
// not a second one about the control.
ControlRec* needControl(const std::string& window, const std::string& control) {
    if (!needWindow(window)) {
        return nullptr;
    }
    ControlRec* c = findControl(window, control);
    if (!c) {
        reportError("Control \"" + control + "\" of window \"" + window + "\" is not defined");
    }
    return c;
}

namespace {
// Events that come from the user's own input (as opposed to timer ticks and value changes).
bool isUserEvent(Event e) {
    switch (e) {
    case Event::Click:
    case Event::MouseDown:
    case Event::Action:
    case Event::DblClick:
    case Event::Enter:
    case Event::Key:
        return true;
    default:
        return false;
    }
}
} // namespace

// Sends one event to the handler stored in the definition. A missing entry or an empty
// std::function does nothing.
void ControlRec::fire(Event e) const {
    auto it = def.handlers.find(e);
    if (it == def.handlers.end() || !it->second) {
        return;
    }
    Handler h = it->second; // the handler may release this control
    // Ticks, value changes and focus events run at once, even while a user's handler of the same
    // window is running, for example a timer tick during a pumped wait.
    if (!isUserEvent(e)) {
        h();
        return;
    }
    // A user's handler of a window is never re-entered by the next click, key or double click on the same
    // window: a handler that waits (page view, pumped events) would otherwise run a second time inside the
    // first. Input that arrives meanwhile is dropped, as on a disabled control. Modal windows opened by the
    // handler have their own windows and handlers, and timers are not held up.
    const std::string wn = window;
    WindowRec* win = findWindow(wn);
    if (!win) {
        return;
    }
    if (win->inUserHandler) {
        return;
    }
    win->inUserHandler = true;
    h();
    // Looked up again because the handler may have released the window. If it did, there is no
    // flag left to clear.
    if (WindowRec* still = findWindow(wn)) {
        still->inUserHandler = false;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Geometry, fonts, pictures

int scaleX(Dim d, bool scaled) {
    // Fixed dims, and all dims of an unscaled window, keep v. The rest are multiplied and
    // truncated toward zero: with KW at 1.28, col 33 becomes 42.24 and then 42, and width 100
    // becomes 128.
    return static_cast<int>(std::trunc(scaled && !d.isFixed ? d.v * core::state().KW : d.v));
}
int scaleY(Dim d, bool scaled) {
    return static_cast<int>(std::trunc(scaled && !d.isFixed ? d.v * core::state().KH : d.v));
}

// Matching uses the key, so " arial " and an empty name also map to Liberation Sans. Any other
// name is returned as given, untrimmed and in its own case.
std::string fontFamily(const std::string& name) {
    const std::string k = key(name);
    if (k.empty() || k == "ARIAL" || k == "MS SANS SERIF" || k == "TAHOMA" || k == "VERDANA") {
        return "Liberation Sans";
    }
    if (k == "TIMES" || k == "TIMES NEW ROMAN") {
        return "Liberation Serif";
    }
    if (k == "LUCIDA CONSOLE" || k == "COURIER" || k == "COURIER NEW") {
        return "Liberation Mono";
    }
    return name;
}

// Name and size come from the control when it sets them, else from the window. Bold, italic and
// underline come only from the control. A control size of 0 together with a window size of 0 gives
// 9 points.
QFont fontOf(const WindowRec& win, const ControlDef& def) {
    QFont f(core::toQString(fontFamily(def.fontName.empty() ? win.def.fontName : def.fontName)));
    const int size = def.fontSize > 0 ? def.fontSize : win.def.fontSize;
    f.setPointSize(size > 0 ? size : 9);
    f.setBold(def.fontBold);
    f.setItalic(def.fontItalic);
    f.setUnderline(def.fontUnderline);
    return f;
}

// A resource of that name under ":/kvres/BITMAP/" wins. Otherwise the name is returned unchanged
// as a file path, whether or not that file exists.
std::string picturePath(const std::string& name) {
    if (name.empty()) {
        return {};
    }
    const QString res = ":/kvres/BITMAP/" + core::pathToQString(name);
    if (QFileInfo::exists(res)) {
        return core::pathFromQString(res);
    }
    return name;
}

// The reader takes the size from the image header where the format allows it, without decoding the
// picture. An invalid size gives {0, 0}.
Size pictureSize(const std::string& file) {
    QImageReader reader(core::pathToQString(file));
    const QSize s = reader.size();
    if (!s.isValid()) {
        return {};
    }
    return {s.width(), s.height()};
}

// ---------------------------------------------------------------------------------------------------------
// Factories

namespace {
// All factories go through here, so every attribute not listed keeps its ControlDef default until
// a chained setter changes it.
ControlDef make(Kind kind, std::string name, Dim col, Dim row, Dim width, Dim height) {
    ControlDef d;
    d.kind = kind;
    d.name = std::move(name);
    d.col = col;
    d.row = row;
    d.width = width;
    d.height = height;
    return d;
}
} // namespace

// Each expansion defines one public factory with the five-argument signature declared in the
// header.
#define KV_FACTORY(fn, kind)                                                                                           \
    ControlDef fn(std::string name, Dim col, Dim row, Dim width, Dim height) {                                         \
        return make(kind, std::move(name), col, row, width, height);                                                   \
    }
KV_FACTORY(label, Kind::Label)
KV_FACTORY(button, Kind::Button)
KV_FACTORY(image, Kind::Image)
KV_FACTORY(textBox, Kind::TextBox)
KV_FACTORY(textButton, Kind::TextButton)
KV_FACTORY(checkBox, Kind::CheckBox)
KV_FACTORY(comboBox, Kind::ComboBox)
KV_FACTORY(radioGroup, Kind::RadioGroup)
KV_FACTORY(spinner, Kind::Spinner)
KV_FACTORY(grid, Kind::Grid)
KV_FACTORY(editBox, Kind::EditBox)
KV_FACTORY(richText, Kind::RichText)
#undef KV_FACTORY

ControlDef browse(std::string name, Dim col, Dim row, Dim width, Dim height, std::shared_ptr<RecordSource> source) {
    ControlDef d = make(Kind::Browse, std::move(name), col, row, width, height);
    d.source = std::move(source);
    return d;
}

ControlDef masked(std::string name, Dim col, Dim row, Dim width, Dim height, MaskType type, std::string mask) {
    return make(Kind::Masked, std::move(name), col, row, width, height).mask(type, std::move(mask));
}

ControlDef component(std::string name, Dim col, Dim row, Dim width, Dim height, std::string progId) {
    ControlDef d = make(Kind::Component, std::move(name), col, row, width, height);
    d.progId = std::move(progId);
    return d;
}

ControlDef timer(std::string name, int intervalMs, bool enabled) {
    // Timers, hot keys, media players and status bars are made with zero geometry.
    ControlDef d = make(Kind::Timer, std::move(name), 0, 0, 0, 0);
    d.intervalMs = intervalMs;
    d.isEnabled = enabled;
    return d;
}

ControlDef hotKey(std::string name, Modifier mod, int vkey, Handler action) {
    ControlDef d = make(Kind::HotKey, std::move(name), 0, 0, 0, 0);
    d.modifier = mod;
    d.vkey = vkey;
    // With no action the control has no Key entry, so fire finds nothing to run for it.
    if (action) {
        d.handlers[Event::Key] = std::move(action);
    }
    return d;
}

ControlDef mediaPlayer(std::string name, std::string file) {
    ControlDef d = make(Kind::MediaPlayer, std::move(name), 0, 0, 0, 0);
    d.fileName = std::move(file);
    return d;
}

ControlDef statusBar(std::string name, std::vector<StatusItem> items) {
    ControlDef d = make(Kind::StatusBar, std::move(name), 0, 0, 0, 0);
    d.statusItems = std::move(items);
    return d;
}

// ---------------------------------------------------------------------------------------------------------
// Windows

namespace {

// The top-level widget of a main or modal window.
class FormWindow : public QWidget {
public:
    // Keeps the window's name rather than its record, so each event looks the record up and copes
    // with it having been released.
    explicit FormWindow(std::string name) : name_(std::move(name)) {}

protected:
    void closeEvent(QCloseEvent* e) override {
        e->ignore(); // the window goes away only through releaseWindow
        WindowRec* w = findWindow(name_);
        if (!w) {
            return;
        }
        // Spontaneous closes come from the window system (close button, system menu, keyboard). A
        // close() from code is not spontaneous and passes this check.
        if (w->blockCloseKey && e->spontaneous()) {
            return;
        }
        // onClose can veto the close by returning false. When onClose is absent, the close goes
        // ahead.
        if (w->def.onClose && !w->def.onClose()) {
            return;
        }
        const std::string n = name_;
        // The release is posted to run after this event returns, so it does not happen inside the
        // widget's own closeEvent. The check skips it when the window was released in between,
        // which would otherwise raise the not-defined message.
        QTimer::singleShot(0, [n] {
            if (findWindow(n)) {
                releaseWindow(n);
            }
        });
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        // Runs after the base class has handled the event, for every resize including those made
        // from code.
        if (WindowRec* w = findWindow(name_); w && w->def.onSize) {
            w->def.onSize();
        }
    }

private:
    std::string name_;
};

// NoCaption gives a frameless window and ignores the menu and button bits, and CustomizeWindowHint
// makes Qt show only the hints added here. NoSysMenu removes the close, minimise and maximise
// buttons together, and NotResizable also removes maximise. Example: NoCaption | NotResizable
// gives Window | FramelessWindowHint.
Qt::WindowFlags flagsOf(unsigned style) {
    Qt::WindowFlags f = Qt::Window;
    if (style & NoCaption) {
        f |= Qt::FramelessWindowHint;
    } else {
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (!(style & NoSysMenu)) {
            f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (!(style & NoMinimize)) {
                f |= Qt::WindowMinimizeButtonHint;
            }
            if (!(style & NoMaximize) && !(style & NotResizable)) {
                f |= Qt::WindowMaximizeButtonHint;
            }
        }
    }
    if (style & TopMost) {
        f |= Qt::WindowStaysOnTopHint;
    }
    return f;
}

// With no colour the palette is left alone. Autofill is turned on so that a plain QWidget actually
// paints the Window role.
void paintBack(QWidget* w, std::optional<core::Rgb> back) {
    if (back) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, qcolor(*back));
        w->setPalette(p);
        w->setAutoFillBackground(true);
    }
}

} // namespace

// Registers the record first and then builds each control through defineControl, which needs the
// window to be findable by name. A blank name is refused with the same already-defined message as
// a duplicate.
bool defineWindow(const WindowDef& def) {
    const std::string k = key(def.name);
    if (k.empty() || findWindow(def.name)) {
        reportError("Window \"" + def.name + "\" is already defined");
        return false;
    }
    auto rec = std::make_unique<WindowRec>();
    rec->name = def.name;
    rec->def = def;
    // The record keeps its built controls in its own list, so its copy of the definition drops the
    // rows.
    rec->def.controls.clear();
    const bool sc = def.scaled;
    const int x = scaleX(def.col, sc), y = scaleY(def.row, sc);
    const int w = scaleX(def.width, sc), h = scaleY(def.height, sc);

    if (def.kind == WindowKind::Panel) {
        WindowRec* parent = needWindow(def.parent);
        if (!parent) {
            return false;
        }
        // The panel is a child of its parent's content widget, so its geometry is relative to that
        // window's client area.
        auto* area = new QScrollArea(parent->content);
        area->setGeometry(x, y, w, h);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget;
        const int vh = scaleY(def.virtualHeight, sc);
        // When the scroll height exceeds the visible height, the content is narrowed by the scroll
        // bar's width so nothing sits under the bar. Example: w 300, h 200, virtual 500 and a bar
        // 16 wide give content 284 x 500 with the bar always on. Virtual 0 gives 300 x 200 with no
        // bar.
        content->setFixedSize(vh > h ? w - area->verticalScrollBar()->sizeHint().width() : w, std::max(vh, h));
        area->setWidget(content);
        area->setVerticalScrollBarPolicy(vh > h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        paintBack(content, def.back);
        rec->widget = area;
        rec->content = content;
        rec->scroll = area;
        // A panel defined into a window that is not shown yet stays hidden; activate shows it
        // together with its window.
        area->setVisible(parent->widget && parent->widget->isVisible());
    } else {
        auto* top = new FormWindow(def.name);
        // Closing never deletes the widget; its lifetime ends only with the deleteLater in
        // releaseWindow.
        top->setAttribute(Qt::WA_DeleteOnClose, false);
        top->setWindowFlags(flagsOf(def.style));
        top->setWindowTitle(core::toQString(def.title));
        top->move(x, y);
        top->resize(w, h);
        if (def.style & NotResizable) {
            // A fixed size also stops the user from resizing the window; the WIDTH and HEIGHT
            // properties can still change it.
            top->setFixedSize(w, h);
        }
        if (!def.icon.empty()) {
            top->setWindowIcon(QIcon(core::pathToQString(picturePath(def.icon))));
        }
        // An empty ControlDef makes fontOf fall back to the window's font name and size, with no
        // bold, italic or underline.
        ControlDef fontOnly;
        top->setFont(fontOf(*rec, fontOnly));
        paintBack(top, def.back);
        if (def.kind == WindowKind::Modal) {
            // Application modality blocks input to every other window while this one is shown.
            top->setWindowModality(Qt::ApplicationModal);
        }
        rec->widget = top;
        rec->content = top;
    }
    WindowRec& win = *rec;
    registry().windows[k] = std::move(rec);
    for (const ControlDef& c : def.controls) {
        // A row made with in() goes to that window, which must already be defined, such as a panel
        // defined earlier; otherwise needWindow reports it.
        defineControl(c.parent.empty() ? def.name : c.parent, c);
    }
    (void)win;
    return true;
}

// The record takes the window's stored name and its scaled flag. If buildControl fails, the new
// record is discarded and nothing is added.
bool defineControl(const std::string& window, const ControlDef& def) {
    WindowRec* win = needWindow(window);
    if (!win) {
        return false;
    }
    if (key(def.name).empty() || findControl(window, def.name)) {
        reportError("Control \"" + def.name + "\" of window \"" + win->name + "\" is already defined");
        return false;
    }
    auto ctl = std::make_unique<ControlRec>();
    ctl->name = def.name;
    ctl->key = key(def.name);
    ctl->window = win->name;
    ctl->def = def;
    ctl->scaled = win->def.scaled;
    if (!buildControl(*win, *ctl)) {
        return false;
    }
    win->controls.push_back(std::move(ctl));
    return true;
}

// Panels are only shown. Main and modal windows are shown and then run a nested event loop here
// until releaseWindow quits it, so the call returns only after the window is gone.
void activate(const std::string& window) {
    WindowRec* win = needWindow(window);
    if (!win || !win->widget) {
        return;
    }
    QWidget* w = win->widget;
    if (win->def.kind == WindowKind::Panel) {
        w->show();
        return;
    }
    // Centres on the primary screen's free area. Example: a free area of 1920 x 1040 at 0,0 has
    // its centre at 959,519, so a 400 x 300 window moves to 759,369.
    if (win->def.centered) {
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            const QRect r = s->availableGeometry();
            w->move(r.center() - QPoint(w->width() / 2, w->height() / 2));
        }
    }
    // Panels defined before activation show with their window.
    for (auto& [k, other] : registry().windows) {
        if (other->def.kind == WindowKind::Panel && key(other->def.parent) == key(win->name) && other->widget) {
            other->widget->show();
        }
    }
    w->show();
    w->raise();
    w->activateWindow();
    // A second activate of a window whose loop is already running only shows and raises it,
    // without nesting another loop.
    if (win->loop) {
        return; // already running
    }
    // The loop lives in this stack frame, and the record keeps its address so that releaseWindow
    // can quit it.
    QEventLoop loop;
    win->loop = &loop;
    const std::string name = win->name;
    if (win->def.kind == WindowKind::Modal && registry().modalHook) {
        // Posted so that the hook runs once the modal loop is executing. The window may have been
        // released before then, hence the checks.
        QTimer::singleShot(0, [name] {
            if (findWindow(name) && registry().modalHook) {
                registry().modalHook(name);
            }
        });
    }
    {
        // A probe::WindowLoop is held for exactly as long as the loop executes.
        const probe::WindowLoop own;
        loop.exec();
    }
    // The record is gone once the loop ends (releaseWindow quits it).
}

// Releases the window's panels first, then removes the record, schedules deletion of its objects,
// ends its loop and calls onRelease.
void releaseWindow(const std::string& window) {
    auto& wins = registry().windows;
    auto it = wins.find(key(window));
    if (it == wins.end()) {
        reportError("Window \"" + window + "\" is not defined");
        return;
    }
    // Panels inside this window go with it.
    std::vector<std::string> panels;
    // The names are collected first because each recursive release erases entries from the map
    // being iterated.
    for (auto& [k, w] : wins) {
        if (w->def.kind == WindowKind::Panel && key(w->def.parent) == it->first) {
            panels.push_back(w->name);
        }
    }
    for (const auto& p : panels) {
        releaseWindow(p);
    }
    // Found again because the panel releases have changed the map since the first lookup.
    it = wins.find(key(window));
    // Taken out of the map before anything else, so while the loop ends and onRelease runs, the
    // name already counts as undefined and may be defined again.
    std::unique_ptr<WindowRec> rec = std::move(it->second);
    wins.erase(it);
    for (auto& c : rec->controls) {
        // Only objects without a widget are deleted here; control widgets are left to the deletion
        // of the window widget.
        if (c->object && !c->widget) {
            c->object->deleteLater();
        }
    }
    if (rec->widget) {
        rec->widget->hide();
        rec->widget->deleteLater(); // a handler of one of its controls may still be running
    }
    // quit makes the exec in activate return once control is back in that loop; activate does not
    // touch the record afterwards.
    if (rec->loop) {
        rec->loop->quit();
    }
    // Runs last, after the name has been freed and the loop has been told to quit.
    if (rec->def.onRelease) {
        rec->def.onRelease();
    }
}

bool isWindowDefined(const std::string& window) {
    return findWindow(window) != nullptr;
}

bool isControlDefined(const std::string& control, const std::string& window) {
    return findControl(window, control) != nullptr;
}

// Deletes the widget or object later, because the control's own handler may still be running, then
// erases the record, after which c is dangling.
void releaseControl(const std::string& control, const std::string& window) {
    ControlRec* c = needControl(window, control);
    if (!c) {
        return;
    }
    WindowRec* win = findWindow(window);
    if (c->widget) {
        c->widget->hide();
        c->widget->deleteLater();
    } else if (c->object) {
        c->object->deleteLater();
    }
    std::erase_if(win->controls, [c](const auto& p) { return p.get() == c; });
}

// These wrappers take control then window, but pass window then control to the generic calls.
void enableControl(const std::string& control, const std::string& window) {
    SETPROPERTY(window, control, "Enabled", true);
}
void disableControl(const std::string& control, const std::string& window) {
    SETPROPERTY(window, control, "Enabled", false);
}
void setValue(const std::string& control, const std::string& window, const Value& v) {
    SETPROPERTY(window, control, "Value", v);
}
Value getValue(const std::string& control, const std::string& window) {
    return GETPROPERTY(window, control, "Value");
}
void setFocus(const std::string& control, const std::string& window) {
    DOMETHOD(window, control, "SetFocus");
}

// Also processes user input; clicks on a window whose handler is running are still dropped by
// fire.
void pumpEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void showChanges() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Takes pixels as given, not scaled: col becomes x and row becomes y. Nothing happens for a
// control without a widget.
void moveAndSizeControl(const std::string& control, const std::string& window, int row, int col, int width,
                        int height) {
    if (ControlRec* c = needControl(window, control); c && c->widget) {
        c->widget->setGeometry(col, row, width, height);
    }
}

// Returns 0 both for an undefined control, after the message, and for a control without a widget.
int controlWidth(const std::string& control, const std::string& window) {
    ControlRec* c = needControl(window, control);
    return c && c->widget ? c->widget->width() : 0;
}
int controlHeight(const std::string& control, const std::string& window) {
    ControlRec* c = needControl(window, control);
    return c && c->widget ? c->widget->height() : 0;
}

// The result is the free area less 80, held between the minimum and the wish. Example: a free area
// of 1366 x 728, a wish of 1200 x 900 and a minimum of 640 x 480 give 1200 x 648. Without a
// primary screen the wish comes back unchanged. std::clamp needs minWidth <= width and minHeight
// <= height.
Size sizeOnScreen(int width, int height, int minWidth, int minHeight) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        width = std::clamp(avail.width() - 80, minWidth, width);
        height = std::clamp(avail.height() - 80, minHeight, height);
    }
    return {width, height};
}

// A scrolled panel reports its viewport, not its taller content. QRect's right and bottom are
// inclusive, hence the +1: a 300 x 200 area gives 0, 0, 300, 200.
Rect clientRect(const std::string& window) {
    WindowRec* w = needWindow(window);
    if (!w || !w->content) {
        return {};
    }
    const QRect r = w->scroll ? w->scroll->viewport()->rect() : w->content->rect();
    return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

// A silent lookup. For a panel, the window's widget is its scroll area, not its content.
QWidget* widgetOf(const std::string& window, const std::string& control) {
    if (control.empty()) {
        WindowRec* w = findWindow(window);
        return w ? w->widget.data() : nullptr;
    }
    ControlRec* c = findControl(window, control);
    return c ? c->widget.data() : nullptr;
}

// repaint paints at once instead of scheduling a paint.
void redraw(const std::string& window, const std::string& control) {
    if (QWidget* w = widgetOf(window, control)) {
        w->repaint();
    }
}

// Compares the application's top-level active window with each record's widget. A panel's widget
// sits inside another window, so a panel's name is never returned.
std::string activeWindow() {
    QWidget* a = QApplication::activeWindow();
    if (!a) {
        return {};
    }
    for (auto& [k, w] : registry().windows) {
        if (w->widget == a) {
            return w->name;
        }
    }
    return {};
}

void setCursor(const std::string& window, const std::string& control, Cursor c) {
    QWidget* w = control.empty() ? widgetOf(window) : widgetOf(window, control);
    if (!w) {
        // The message names the control even when an empty control name selected the window
        // itself.
        reportError("Control \"" + control + "\" of window \"" + window + "\" is not defined");
        return;
    }
    switch (c) {
    case Cursor::Arrow:
        w->setCursor(Qt::ArrowCursor);
        break;
    case Cursor::Hand: {
        // When neither a HAND resource nor a file of that name loads, the pixmap is null and the
        // system's pointing hand is used. The hot spot is 6,1.
        const QPixmap hand(core::toQString(picturePath("HAND")));
        w->setCursor(hand.isNull() ? QCursor(Qt::PointingHandCursor) : QCursor(hand, 6, 1));
        break;
    }
    case Cursor::Cross:
        w->setCursor(Qt::CrossCursor);
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Generic operations

void SETPROPERTY(const std::string& window, const std::string& control, const std::string& property, const Value& v) {
    // VSCROLLBAR is a pseudo-control for the window's panel scroll bar. Only VALUE is taken; other
    // properties, and windows without a scroll area, are ignored without a message.
    if (key(control) == "VSCROLLBAR") {
        if (WindowRec* w = needWindow(window); w && w->scroll && key(property) == "VALUE") {
            w->scroll->verticalScrollBar()->setValue(v.toInt());
        }
        return;
    }
    if (ControlRec* c = needControl(window, control)) {
        setControlProperty(*c, key(property), v);
    }
}

Value GETPROPERTY(const std::string& window, const std::string& control, const std::string& property) {
    if (key(control) == "VSCROLLBAR") {
        WindowRec* w = needWindow(window);
        if (w && key(property) == "VALUE") {
            // Returns 0 for a window without a scroll area; any other property of the
            // pseudo-control returns an empty Value.
            return w->scroll ? w->scroll->verticalScrollBar()->value() : 0;
        }
        return {};
    }
    ControlRec* c = needControl(window, control);
    return c ? controlProperty(*c, key(property)) : Value{};
}

void DOMETHOD(const std::string& window, const std::string& control, const std::string& method) {
    if (ControlRec* c = needControl(window, control)) {
        const std::string m = key(method);
        // RELEASE is handled here because it removes the record itself. The original names go to
        // releaseControl, which turns them into keys again.
        if (m == "RELEASE") {
            releaseControl(control, window);
        } else {
            controlMethod(*c, m);
        }
    }
}

// Window properties act on the outer widget, except BACKCOLOR, which paints the content.
void SETPROPERTY(const std::string& window, const std::string& property, const Value& v) {
    WindowRec* w = needWindow(window);
    if (!w || !w->widget) {
        return;
    }
    const std::string p = key(property);
    QWidget* wid = w->widget;
    if (p == "TITLE" || p == "CAPTION") {
        wid->setWindowTitle(core::toQString(v.toString()));
    } else if (p == "BACKCOLOR") {
        // Also stored in the definition, so that GETPROPERTY returns exactly the colour that was
        // set.
        paintBack(w->content, v.toColor());
        w->def.back = v.toColor();
    } else if (p == "WIDTH") {
        // Fixes the size, so the user can no longer resize that dimension.
        wid->setFixedWidth(v.toInt());
    } else if (p == "HEIGHT") {
        wid->setFixedHeight(v.toInt());
    } else if (p == "ROW") {
        // The position is relative to the screen for a top window and to the parent's content for
        // a panel.
        wid->move(wid->x(), v.toInt());
    } else if (p == "COL") {
        wid->move(v.toInt(), wid->y());
    } else if (p == "VISIBLE") {
        wid->setVisible(v.toBool());
    } else if (p == "ENABLED") {
        wid->setEnabled(v.toBool());
    } else {
        reportError("Window \"" + w->name + "\" has no property \"" + property + "\"");
    }
}

Value GETPROPERTY(const std::string& window, const std::string& property) {
    WindowRec* w = needWindow(window);
    if (!w || !w->widget) {
        return {};
    }
    const std::string p = key(property);
    QWidget* wid = w->widget;
    if (p == "TITLE" || p == "CAPTION") {
        return core::fromQString(wid->windowTitle());
    }
    if (p == "BACKCOLOR") {
        // When no colour was ever set, the colour comes from the outer widget's palette.
        return w->def.back ? Value(*w->def.back) : Value(rgbOf(wid->palette().color(QPalette::Window)));
    }
    if (p == "WIDTH") {
        return wid->width();
    }
    if (p == "HEIGHT") {
        return wid->height();
    }
    if (p == "ROW") {
        return wid->y();
    }
    if (p == "COL") {
        return wid->x();
    }
    if (p == "VISIBLE") {
        return wid->isVisible();
    }
    if (p == "ENABLED") {
        return wid->isEnabled();
    }
    if (p == "NAME") {
        return w->name;
    }
    reportError("Window \"" + w->name + "\" has no property \"" + property + "\"");
    return {};
}

// Uses the same names as the control methods, applied to the window's outer widget.
void DOMETHOD(const std::string& window, const std::string& method) {
    WindowRec* w = needWindow(window);
    if (!w || !w->widget) {
        return;
    }
    const std::string m = key(method);
    QWidget* wid = w->widget;
    if (m == "RELEASE") {
        // Nothing else runs after this, since the record is gone once it returns.
        releaseWindow(window);
    } else if (m == "CENTER") {
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            const QRect r = s->availableGeometry();
            wid->move(r.center() - QPoint(wid->width() / 2, wid->height() / 2));
        }
    } else if (m == "SETFOCUS") {
        wid->activateWindow();
        wid->setFocus();
    } else if (m == "REFRESH") {
        wid->update();
    } else if (m == "SHOW") {
        wid->show();
    } else if (m == "HIDE") {
        wid->hide();
    } else {
        reportError("Window \"" + w->name + "\" has no method \"" + method + "\"");
    }
}

} // namespace kv::forms
