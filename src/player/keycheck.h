#pragma once
// The check of a test's answer key before a candidate sees it: for every question the key's correct answer is
// entered the way the candidate would enter it (through the same masks, label cycles, shuffled list and drawn
// variants the entry controls are built from) and judged by the player's judging; then a wrong answer. A
// question fails when its right answer cannot be entered or is judged wrong, or a wrong answer is judged
// right. Texts are Windows-1251.

#include "core/questiontable.h"

#include <string>
#include <string_view>
#include <vector>

namespace kv::player {

struct KeyProblem {
    int qNum = 0;
    std::string words;   // the first words of the question's text
    std::string problem; // what could not be entered, or how it was judged
    std::string hint;    // what the author can do
};

// Checks every question of test against the test content textTest (TEXTTEST).
std::vector<KeyProblem> checkKeys(const core::QuestionTable& test, std::string_view textTest);

// One line for a problem: "Вопрос N «words»: problem. hint".
std::string problemLine(const KeyProblem& p);

// The test name of an archive comment that the candidate sees cut: a ":" in the name ends it there. The line
// to print, empty when all is well.
std::string testNameProblem(std::string_view comment);

// Section entries of a section list ("n:name:count:asked:minutes*...") that a ":" or "*" in the name has cut
// apart: one line per entry, empty when all is well.
std::vector<std::string> sectionProblems(std::string_view csection);

// The media of a loaded test in folder (the names the loader wrote there): a file whose content is not what
// its extension says, and the zone of a plan question that lies outside its picture. One line per problem.
std::vector<std::string> mediaProblems(std::string_view folder, const std::vector<std::string>& media,
                                       const core::QuestionTable& test);

} // namespace kv::player
