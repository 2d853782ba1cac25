#pragma once
// Text routines over the converted test document: finding tag blocks and questions, cleaning block content,
// and preparing a question's HTML for the player. Texts are Windows-1251. None of these routines shows a
// message, so the player can use them as well as the authoring side.

#include <string>
#include <string_view>
#include <vector>

namespace kv::authoring {

// Modes of EXTRTAGHTML.
inline constexpr int kCleaned = 0; // markup removed, "&nbsp;" as a blank, line breaks removed
inline constexpr int kRaw = 1;     // the block's HTML as written, trimmed

// Content of the first `tag` block of `text`: the text after the first occurrence of the tag up to the next
// occurrence, looked for from the second character of the content on. Empty when there is no such block.
std::string EXTRTAGHTML(std::string_view tag, std::string_view text, int mode = kRaw);

// Raw content of question n (1-based): between the (2n-1)-th and the 2n-th "[QUE]", trimmed; empty when
// either is missing.
std::string EXTRQUEHTML(std::string_view doc, int n);

// All questions of the document at once, in order: element k-1 equals EXTRQUEHTML(doc, k). One pass over the
// text, for callers that walk every question of a large document.
std::vector<std::string> splitQuestions(std::string_view doc);

// The question HTML with its hint turned into a hidden panel and every "[HINT]" removed.
std::string TRANSHINT(std::string_view queHtml);

// The question HTML without its [DETAIL], [PLAN], [WAVE] and [CLIP] blocks (the first of each kind, with every
// identical copy of it). A tag that occurs once stays.
std::string DELTAGQUE(std::string_view queHtml);

// Cleaned form of a block content: every "&nbsp;" as a blank, CR LF pairs removed, markup tags removed,
// trimmed.
std::string cleanContent(std::string_view content);

// Every markup tag ("<" up to the next ">") removed in one pass. A "<" without a later ">" ends the removal:
// the rest of the text stays as it is.
std::string removeMarkup(std::string_view text);

// Number of non-overlapping occurrences of `what` in `text`.
std::size_t countOf(std::string_view text, std::string_view what);

} // namespace kv::authoring
