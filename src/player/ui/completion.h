#pragma once
// The end of a test run in "WinTest".

namespace kv::player::ui {

// Ends the running test: mode 0 the candidate stopped it (asked to confirm unless every question has
// been answered), 1 the time ran out, 2 stopped with every question answered, 3 nothing left to answer.
// Stops the clocks, counts and grades the run, writes its documents, shows the result page and returns the
// window and the question table to idle for the next candidate. Does nothing when no run is live (one that
// ended while the confirmation was open included): a run ends once.
void ENDTEMA(int mode);

} // namespace kv::player::ui
