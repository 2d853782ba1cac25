#pragma once
// The check of a test's answer key before a candidate sees it. The test window's entry controls are driven
// with the key's right answer and a wrong one elsewhere (player/ui/entrycheck.h); here are the parts that
// need no control: the keys no candidate can answer from whatever is entered, the test and section names a
// ":" or "*" cuts apart, the media files that are not what their extension says and the plan zones outside
// their picture, and the problem lines. Texts are Windows-1251.

#include "core/questiontable.h"

#include <optional>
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

// The first words of question qNum's page in the test content textTest (TEXTTEST), naming it in a problem line.
std::string questionWords(std::string_view textTest, int qNum);

// A key no candidate can answer from, seen from the key alone: an option key without a "1", an empty key, a
// date key that is no date, a list key whose k names no item, a variant key without values, a zone key that
// is not four numbers. The problem without the question's number and words; nothing when the key is to be
// tried in the entry controls.
std::optional<KeyProblem> keyProblem(const core::Question& q);

// The first placeholder Z1, Z2, .. left in the text of a filled-in page, empty when none is.
std::string leftPlaceholder(std::string_view text);

// One line for a problem: "Вопрос N «words»: problem. hint".
std::string problemLine(const KeyProblem& p);

// The test name of an archive comment that the candidate sees cut: a ":" in the name ends it there, a "!" in
// the name or a section name also loses the sections. The line to print, empty when all is well.
std::string testNameProblem(std::string_view comment);

// Section entries of a section list ("n:name:count:asked:minutes*...") that a ":" or "*" in the name has cut
// apart: one line per entry, empty when all is well.
std::vector<std::string> sectionProblems(std::string_view csection);

// The media of the loaded test (the names the loader listed, read from its container file): a file whose
// content is not what its extension says, and the zone of a plan question that lies outside its picture. One
// line per problem.
std::vector<std::string> mediaProblems(const std::vector<std::string>& media, const core::QuestionTable& test);

} // namespace kv::player
