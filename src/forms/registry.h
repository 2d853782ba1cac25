#pragma once
// Internal: the records behind window and control names. Only the form layer's sources include this.

#include "core/qtext.h"
#include "forms/forms.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QEventLoop;
class QScrollArea;

namespace kv::forms {

struct WindowRec;

struct ControlRec {
    std::string name;   // as defined
    std::string key;    // the name as lookups compare it (upper case, trimmed), made once
    std::string window; // owning window's name as defined
    ControlDef def;     // attributes and handlers as defined
    bool scaled = false;
    QPointer<QWidget> widget; // null for timers, hot keys and sound players
    QPointer<QObject> object; // timer, shortcut, media player, page view ...
    core::Rgb normalBack{}, hotBack{};
    Value richValue; // the RTF text of a rich-text box as it was set

    void fire(Event e) const; // runs the handler bound to the event, if any
};

struct WindowRec {
    std::string name;
    WindowDef def;                 // without controls
    QPointer<QWidget> widget;      // the top-level window, or the panel's scroll area
    QPointer<QWidget> content;     // where the controls live
    QScrollArea* scroll = nullptr; // panel with a virtual height
    std::vector<std::unique_ptr<ControlRec>> controls;
    QEventLoop* loop = nullptr; // nested loop of an activated main or modal window
    bool blockCloseKey = false; // Alt+F4 swallowed by an empty hot key
    bool inUserHandler = false; // a handler of a user's event of this window is running
};

struct Registry {
    std::map<std::string, std::unique_ptr<WindowRec>> windows; // key: upper-case name
    std::function<void(const std::string&)> modalHook;
    int waitsRunning = 0; // waits of handlers inside the innermost window loop (see layoutprobe.h)
};

Registry& registry();
std::string key(const std::string& name); // upper-case form of a name

// Lookup without a message (null when undefined) and with one (reported through the stop box).
WindowRec* findWindow(const std::string& name);
ControlRec* findControl(const std::string& window, const std::string& control);
WindowRec* needWindow(const std::string& name);
ControlRec* needControl(const std::string& window, const std::string& control);
void reportError(const std::string& text);

// Building of one control's widget or object (controls.cpp).
bool buildControl(WindowRec& win, ControlRec& ctl);
void setControlProperty(ControlRec& ctl, const std::string& property, const Value& v);
Value controlProperty(ControlRec& ctl, const std::string& property);
void controlMethod(ControlRec& ctl, const std::string& method);
void refillBrowse(ControlRec& ctl);
void repaintBrowseRecord(ControlRec& ctl, int recno);

// Qt boundary.
QColor qcolor(core::Rgb c);
core::Rgb rgbOf(const QColor& c);
QFont fontOf(const WindowRec& win, const ControlDef& def);

} // namespace kv::forms
