#pragma once
// The key check through the test window's own entry controls. The loaded test is opened question by question
// in a "WinTest" that is never shown, as the candidate opens a question (its row picked in the question list
// and Enter pressed); the key's right answer is typed into the entry box the player built for it (so that its
// mask refuses what it cannot take), or its tiles and labels are clicked, or its item picked in the list, or
// the plan window opened with "План" and its picture clicked (that window is kept off the screen); the answer
// button is pressed and the verdict the player recorded is read back. Then a wrong answer, which must
// be judged wrong. A variant question is opened until every variant has been drawn, a list question until
// its correct item has stood in every place of the shuffled list. Texts are Windows-1251.

#include "player/keycheck.h"

#include <ostream>
#include <string>
#include <vector>

namespace kv::player::ui {

struct KeyCheckResult {
    std::vector<KeyProblem> problems; // in the order of the question numbers
    std::string error;                // not empty: the check could not run, and why
};

// Checks every question of the test loaded into the global state (TEST, TEXTTEST and the media in PATHTMP).
// Runs inside a QApplication, or where there is no application yet (one on the offscreen platform is made for
// the check); not while a test window is defined. The global state is left as it was.
KeyCheckResult checkKeysInTestWindow();

// The problem lines of checkKeysInTestWindow: the reason it could not run, or one line per question.
std::vector<std::string> keyCheckLines();

// "kvarton-cli check" and the check after a build (see player/testreport.h) with this key check.
int checkCommand(const std::string& path, std::ostream& out);
std::string checkBuiltTest(const std::string& path);

} // namespace kv::player::ui
