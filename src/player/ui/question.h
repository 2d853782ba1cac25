#pragma once
// Question display and answer entry in "WinTest": opening a question with its page, hint button and the
// entry control of its answer type, the nine answer tiles, the reset of the answer area, the answer-ready
// button with its judging and the statistics panel.

#include <string>

namespace kv::player::ui {

// Resets the answer area: releases pressed tiles and the plan prompt, stops the sound, disables the media
// buttons, clears the marker and stops the question clock; "OtR" is enabled when a question is being
// opened (readyOn), else the page on show is blanked with the question's label. The entry control of the
// last question stays until the next opening. Does nothing while no test runs.
void OTED(bool readyOn);

// Opens the current question of the list: refused when its attempts are used up or its text is damaged;
// else locks the list when the settings ask for one question at a time, shows its page (variant filled in,
// hint button in front), arms the media buttons, builds the entry control of its type and starts the
// question clock. Stops where it is when the run ends, or another question is chosen, while the page is
// shown (timers run meanwhile; the user's input waits).
void CLICKBIL();

// Entry controls of the answer types, built by CLICKBIL for the current question.
void DIRRECTAN(); // text, number and date box
void ZANSW();     // variant substitution: number box for a positive answer, text box otherwise
void VIBSPISK();  // list choice: the shuffled drop-down list, first item selected
void RANSW();     // sequence labels
void IANSW();     // correspondence labels
// Advances correspondence label `label` to the next of the symbols `alphabet`.
void CHANGEIANSW(const std::string& label, const std::string& alphabet);

// A press on answer tile label "LOt" + n: flips option n and its picture.
void CLICKBUTOT(const std::string& tile);
// Releases every pressed tile.
void RESETBUTOT();

// The answer-ready button: reads the answer panel, judges and records the answer, closes the question,
// refreshes the statistics, ends the test when nothing is left and opens the next unanswered question when
// the settings ask for it. Records nothing, and goes no further, once the run it was pressed in has ended
// during one of its waits (the page read, the statistics' box).
void OTREADY();

// Refreshes the statistics panel; false when the test must end.
bool STATIS();

} // namespace kv::player::ui
