#pragma once
// Checking a converted test document and building its payload: the question index "testd", the test content
// "testc" and the working container archive with the media and picture files.
//
// Document-level errors are shown at once with MSGMY; errors of single questions are collected in the
// validation log "testlog.txt" in PATHAPP. The state lives in the global state: CLOG, AZIP, ASECTION, HTMLTEST.

#include "authoring/blocks.h"
#include "core/section.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::authoring {

// "[RESULT]" + the grading text + "[RESULT]" + CR LF: the grading block carried in the test content.
std::string resultBlock(const GradingRule& rule);

// The grading rule of the document, or nothing after an error it has shown.
std::optional<GradingRule> VERIFYRESULT(std::string_view htmlDoc);

// The section list with found counts at 0, or nothing after an error it has shown.
std::optional<std::vector<core::SectionRecord>> VERIFYSECTION(std::string_view htmlDoc);

// Checks every question, logging each error in CLOG; appends the index lines to queIndex, counts the questions
// of each section and adds the media files to AZIP. Returns the description and questions text, or nothing when
// any error was logged.
std::optional<std::string> VERIFYQUE(std::string_view htmlDoc, int queCount, std::vector<core::SectionRecord>& sections,
                                     std::string& queIndex);

// The fields of one line of the question index "testd".
struct IndexLine {
    int number = 0;
    core::Number section;
    int numberInSection = 0;
    core::Number points;
    char type = kOptionChoice;
    std::string answer; // as the index carries it (see indexAnswer)
    std::string wave;
    std::string plan;
    std::string clip;
};

// The line of the question index, each field followed by "|", without a line break. Nothing when a field would
// be empty: the reader takes adjacent separators as one, so an empty field would shift the fields after it.
std::optional<std::string> indexLine(const IndexLine& line);

// Checks the document and, when it is valid, writes the working archive CFILEZIP. Writes "testlog.txt" once it
// has got as far as the questions; a note of the conversion (a line, Windows-1251) goes into its head. True when
// the payload was built.
bool CONTRTEST(std::string_view styleHtml, std::string_view htmlDoc, std::string_view note = {});

// The archive comment: test name, product, version, format, "!!" and the section list.
std::string archiveComment(std::string_view testName, const std::vector<core::SectionRecord>& sections);

// Compresses a payload string and masks bytes 26 and 0 with the given markers. Empty with a shown message when
// compression fails or when the masking could not be reversed exactly.
std::optional<std::string> packPayload(std::string_view data, std::string_view mark26, std::string_view mark0);

// The file name of a media block is one the player can use: no path separator, at most 30 characters.
inline constexpr std::size_t kMediaNameWidth = 30;

} // namespace kv::authoring
