#pragma once
// Question display and answer entry in "WinTest". For now a question opens with its page and its clock
// only; the entry controls of the answer types, the answer buttons and the judging of an answer are added
// here and in the judging step next.

#include <string>

namespace kv::player::ui {

// Closes the open question (selection change, start and end of a test): stops the question clock and
// clears the label of the open question and the answer entry. With show true the entry would be shown
// for the current question; the page itself is left as it is.
void OTED(bool show);

// Opens the current question of the list (double click or Enter): while a test runs, shows its page,
// its label and its seconds so far, and starts the question clock.
void CLICKBIL();

// A press on answer tile "LOt" + i. Not used before answer entry exists.
void CLICKBUTOT(const std::string& tile);

// The answer-ready button. Not used before judging exists (the button stays disabled).
void OTREADY();

} // namespace kv::player::ui
