/*
 * The hooks go through the program's own registry: names are looked up with needControl and
 * needWindow, so an unknown name is reported through the stop box, and events run through
 * ControlRec::fire.
 */
#include "forms/testing.h"

#include "forms/registry.h"

#include <QAbstractButton>
#include <QMouseEvent>

namespace kv::forms::testhooks {

void fireTimer(const std::string& window, const std::string& timer) {
    if (ControlRec* c = needControl(window, timer)) {
        c->fire(Event::Tick);
    }
}

void onModalOpen(std::function<void(const std::string& window)> hook) {
    // This replaces any earlier hook.
    registry().modalHook = std::move(hook);
}

void click(const std::string& window, const std::string& control) {
    ControlRec* c = needControl(window, control);
    if (!c || !c->widget) {
        return;
    }
    // A real button is clicked so that its own signals run; any other control gets MouseDown and
    // then Click.
    if (auto* b = dynamic_cast<QAbstractButton*>(c->widget.data())) {
        b->click();
    } else {
        c->fire(Event::MouseDown);
        c->fire(Event::Click);
    }
}

void closeInteractively(const std::string& window) {
    if (WindowRec* w = needWindow(window); w && w->widget) {
        w->widget->close();
    }
}

} // namespace kv::forms::testhooks
