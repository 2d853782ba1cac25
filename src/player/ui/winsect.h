#pragma once
// The section choice "WinSect": a modal list of the test's sections under the name field of "WinTest",
// each marked chosen ("PLUS") or not ("NU16") by a double click or Enter.

#include "core/section.h"

#include <vector>

namespace kv::player::ui {

inline constexpr const char* kWinSect = "WinSect";

// The sections of this run: ASECTION becomes the sections of the test that have questions to ask; with
// SETT->T_SECT the candidate chooses among several in "WinSect" (one is taken without asking), otherwise
// all are taken. Sets TIMETEST to their minutes and the section line of "WinTest", and returns the chosen
// sections in list order (empty when none was chosen).
std::vector<core::SectionRecord> SELECTSECTION();

// Double click or Enter on the section list: toggles the chosen mark of the selected section.
void SECTIONCLICK();

} // namespace kv::player::ui
