#pragma once
// The named state of the open question kept in the global state: its start values, the opening of a
// question's page into it, and what judging reads back from it.

#include "core/questiontable.h"
#include "player/judging.h"

#include <string>
#include <string_view>
#include <vector>

namespace kv::player {

// Start values of the answer state, set when the test window is built: the hint button markup, released
// tiles, no variant drawn, no list position, no marker, not every question answered.
void setAnswerStartValues();

// Makes question q ready to show (see prepareQuestion) with the hint button of BUTHINT and the process's
// random generator, and on success keeps the page in TEXTQUE, the variants in AOTVZSEL, AOTVZVAL and RNDZ,
// and for an option choice the number of numbered tiles in NLOTV. Returns the message to show when the question cannot
// be opened, else "".
std::string openQuestionPage(const core::Question& q, bool hintsAllowed);

// Shuffles the items of list question q with the process's random generator and keeps the correct position
// in COTVSPIS; the items in the order to show.
std::vector<std::string> openListChoice(const core::Question& q);

// Flips the tile of a tile label's name in ABUTOT; the tile's number, 0 when the name names none.
int toggleStateTile(std::string_view labelName);

// The drawn state of the open question, for judging: the drawn variant's answer and COTVSPIS.
DrawnState drawnState();

// The parts of an entry that live in the state rather than in a control: the tiles (ABUTOT) and the
// marker (ARCZONA).
void readStateEntry(Entry& entry);

} // namespace kv::player
