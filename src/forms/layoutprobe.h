#pragma once
// The layout report: what a test that drives the program from outside (synthetic input on a virtual X server)
// needs to know to find its way, and the readiness signal of a start-up benchmark. Both are off unless the
// environment asks for them; the program behaves the same either way.
//
//   KVARTON_LAYOUT=FILE       Each time the program waits for input with no handler of the user's input and no
//                             page wait running, it writes to FILE (through a temporary name beside it) the
//                             windows of the form layer that are shown, with their controls: names, rectangles
//                             on the screen, states, texts, and the elements with an id of a page view, as JSON
//                             in UTF-8. It writes only when this differs from what it wrote last; "seq" counts
//                             the writes.
//   KVARTON_EXIT_WHEN_READY=1 The first time the main window is on the screen, its page views have loaded and
//                             the program waits for input, the program writes the line "ready" to its standard
//                             output and releases that window (and so ends as if it had been closed).

namespace kv::forms::probe {

// Once, after the application object exists; does nothing when neither variable is set.
void start();

// A wait inside a handler (a page view waiting for its page, say): while one runs, the program is not ready
// for input even though its event loop waits.
class Busy {
public:
    Busy();
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

// A window's own event loop: the waits of the handlers around it do not count while it runs.
class WindowLoop {
public:
    WindowLoop();
    ~WindowLoop();
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

private:
    int outer_;
};

} // namespace kv::forms::probe
