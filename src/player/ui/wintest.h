#pragma once
// The test window "WinTest": the candidate's registration fields and the start button in the header band,
// the page view and the question list, the statistics and timer panels and the answer entry, laid out for
// 800 x 600 and scaled by KW and KH, in the colours of the current scheme.

#include "core/colors.h"
#include "core/questiontable.h"

#include <string>

namespace kv::player::ui {

inline constexpr const char* kWinTest = "WinTest";

// Text colour of a question-list row by the indication setting Q_IND and the row's answer state
// (TYPE_OTVET 0 not answered, 1 wrong, 2 right); the row background stays white.
core::Rgb rowTextColor(int qInd, int typeOtvet);

// Sets the row colour handler BFRCOLOR by SETT->Q_IND, the answer-button pictures CPICTBUT0/CPICTBUT1 by
// SETT->STYLE_ and the timer background CLRFS.
void setWindowLooks();

// The title page: an inline page with the trimmed title centred under three line breaks.
std::string titlePage(const std::string& title);

// What the test window is defined for: a run, or the key check, which drives the entry controls of a window
// that is never shown: without the page view (the question's page is only read from TEXTQUE), the sound
// player and the release handler that empties the scratch folder.
enum class TestWindowUse { Run, KeyCheck };

// Defines "WinTest" with its hot keys, controls and timers (the tables of the window), hides the column
// header of the question list. False when the form layer refused it.
bool defineTestWindow(TestWindowUse use = TestWindowUse::Run);

// Shows one question's new answer state in the question list without listing it again.
void refreshQuestionRow(std::size_t rec);

// Close request of the close button: refused with a message while a test runs, else the window goes.
void closeRequest();

} // namespace kv::player::ui
