#pragma once
// The section list of a test (CSECTION): sections, each ending in "*", of five fields at ":" (number, name,
// question count, count to ask, minutes). Plain functions over values and the question table, so that the
// section choice and tools can use them without a window.

#include "core/questiontable.h"
#include "core/section.h"

#include <string>
#include <string_view>
#include <vector>

namespace kv::player {

// The largest question count a section can have (Q_NUMSECT is a four-digit field).
inline constexpr int kMaxSectionCount = 9999;

// Every non-empty piece of the list, in order: number, name, count, count to ask (0 = all), minutes, not
// chosen. Fields are picked with empty ones skipped; text that is not a number reads as 0. Values a tool
// other than ours may have written are brought into range: the count to 0..9999, the count to ask to
// 1..count (0 and anything larger mean all), the minutes to 0 or more.
std::vector<core::SectionRecord> parseSectionList(std::string_view csection);

// Whether a section has a question to ask: a count above 0 and at least one record of the table with its
// number and a Q_NUMSECT in 1..count.
bool hasQuestions(const core::SectionRecord& s, const core::QuestionTable& test);

// The sections a candidate is offered: those with a question to ask and those that declare none (a count
// of 0), the first of several with the same number, in list order.
std::vector<core::SectionRecord> offeredSections(std::string_view csection, const core::QuestionTable& test);

// The row of a section in the section choice: field 1 trimmed, three blanks, the name.
std::string sectionRowText(const core::SectionRecord& s);

// The section line of the test window for the chosen sections: " (Раздел: 1 3 )".
std::string sectionLine(const std::vector<core::SectionRecord>& chosen);

// The time limit of a run: the minutes of the chosen sections added up.
int totalMinutes(const std::vector<core::SectionRecord>& chosen);

} // namespace kv::player
