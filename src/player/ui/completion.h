#pragma once
// The end of a test run in "WinTest".

namespace kv::player::ui {

// Ends the running test: mode 0 the candidate stopped it (asked to confirm unless every question has
// been answered), 1 the time ran out, 2 stopped with every question answered, 3 nothing left to answer.
// For now the clocks stop, the window and the question table go back to idle for the next candidate;
// the counting, the result page and the protocols come with the completion step.
void ENDTEMA(int mode);

} // namespace kv::player::ui
