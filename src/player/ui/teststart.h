#pragma once
// The start of a test run in "WinTest": the check of the candidate's entries, the section choice, the
// drawing of the questions and the two clocks of a run.

#include <string>

namespace kv::player::ui {

// A clock value as the timer panel shows it: zero-padded to three digits (30 shows as 030).
std::string threeDigits(int value);

// The start button while no test runs: the full name must be there and a section chosen; then the run
// is prepared and started and the registration fields are locked.
void STARTTEMA();

// Prepares the question table for the chosen sections ASECTIONSEL with the process's random generator,
// fills the question list, starts the test clock and shows the description page.
void TESTDBSETTING();

// Tick of the test clock TmrTst (each minute): counts the minute, shows the minutes left and ends the test
// in time-out mode once the limit is reached. The timer is off while its action runs, and stays off when no
// run is live.
void TIMERTST();

// Tick of the question clock TmrQ (each second): adds a second to the open question and shows its total.
// When no run is live it turns the clock off and counts nothing.
void TIMERQ();

} // namespace kv::player::ui
