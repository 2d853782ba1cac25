#pragma once
// Which test run is going. Timers fire inside every wait of a handler (a message box, a page, the protocol
// folder's lock), and a timer can end the run there: the time runs out while "На все вопросы даны ответы" is
// open, and the next candidate may even have started when the box is closed. A handler that waits takes a
// ticket before the wait and, after it, goes on only while ticket.current() holds.
//
// The run generation in the global state changes when a run starts and again when its end begins; LTEMA
// stays true until the end is done (the window still refuses to close), but no handler serves the run then.

namespace kv::player {

// A run has started and its end has not begun.
bool runLive();

// A run starts: LTEMA true, a new generation.
void beginRun();
// The end of the live run begins: a new generation, so that every ticket of the run is void.
void beginRunEnd();
// The end is done: LTEMA false.
void finishRunEnd();

class RunTicket {
public:
    RunTicket(); // the run live now, or none
    // The run the ticket was taken in is still live: not ended, its end not begun, no other run started.
    bool current() const;

private:
    unsigned generation_;
    bool live_;
};

} // namespace kv::player
