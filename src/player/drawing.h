#pragma once
// The drawing of a test run: which questions of the chosen sections are asked, in what order, and how
// they are labelled in the question list. Plain functions over the question table and the random index,
// with no window, so that tests and tools can call them directly.

#include "core/questiontable.h"
#include "core/random.h"
#include "core/section.h"

#include <string>
#include <vector>

namespace kv::player {

// The order of a section of n questions: element p - 1 is the number placed at position p. Each place is
// drawn from the numbers not yet placed with the random index (the first and the last of them half as
// often as the others).
std::vector<int> drawOrder(int n, core::Random& rng);

// The n - k numbers of a section of n that are not asked when k are, in the order drawn the same way;
// none when k >= n.
std::vector<int> drawDropped(int n, int k, core::Random& rng);

// The label of a question in the list: "    Вопрос " and the number right-aligned in four characters.
std::string questionLabel(int number);

// Prepares the question table for a run over the chosen sections (count = item 3, count to ask = item 4;
// at most kMaxSectionCount) and returns the number of questions asked (KOLQUETEST):
//  1. every record is made visible again and the table goes back to record order; then every question
//     not of a chosen section, or outside 1..count of its section, is marked deleted;
//  2. per section: the order draw sets N_RND of the question placed at each position, then the subset
//     draw marks the dropped questions deleted; a number with no question changes nothing;
//  3. qMix 2 or 3: the table is ordered by N_RND (equal keys in record order), which interleaves the
//     sections;
//  4. the visible records are labelled in the current order (SHOW_Q): with their own Q_NUM for qMix 1
//     and 3, with their place in the list for qMix 2;
//  5. the current record is the first of the list.
int prepareQuestions(core::QuestionTable& test, const std::vector<core::SectionRecord>& chosen, int qMix,
                     core::Random& rng);

} // namespace kv::player
