#pragma once
// Readers of the blocks of a converted test document: the test name, the section list, the grading rule, the
// question details and the answer types. They return values and the author-facing message of the first
// problem (or of every problem, for answers); showing or logging the messages is the caller's business.

#include "core/number.h"
#include "core/section.h"

#include <string>
#include <string_view>
#include <vector>

namespace kv::authoring {

// A message about the document. `ownLineBreak` marks the messages that the validation log follows with a line
// break of their own.
struct Problem {
    std::string text;
    bool ownLineBreak = false;
};

// Test name: the cleaned [HEADER] content, trimmed.
std::string readTestName(std::string_view doc);

// ---- section list ([SECTION]) ----

// A section as the validation reads it; the same record the global state keeps.
using Section = kv::core::SectionRecord;

struct SectionList {
    std::vector<Section> sections;
    std::string error; // empty when the list is good
    bool ok() const { return error.empty(); }
};

// Reads the list from the cleaned content of a [SECTION] block.
SectionList parseSections(std::string_view content);
// Reads the [SECTION] block of the document.
SectionList readSections(std::string_view doc);
// The first section with this number, or null.
const Section* findSection(const std::vector<Section>& sections, double number);
Section* findSection(std::vector<Section>& sections, double number);

// ---- grading rule ([RESULT]) ----

struct Grade {
    double threshold = 0;
    std::string text;
};

struct GradingRule {
    std::vector<std::string> items; // mode first, then the grade entries, as written; empty without [RESULT]
    std::string error;              // empty when the rule is good (also when there is no rule)
    bool ok() const { return error.empty(); }
    // The items joined again with ":": the grading text carried in the test.
    std::string text() const;
};

// Checks the cleaned content of a [RESULT] block (empty content: no rule, no error).
GradingRule parseGradingRule(std::string_view content);
GradingRule readGradingRule(std::string_view doc);

// The player's reading of a grading text: the mode ("BALL" or "PROC" as written) and the grades in order.
struct GradeList {
    std::string mode;
    std::vector<Grade> grades;
};
GradeList parseGradeList(std::string_view gradingText);

// ---- question details ([DETAIL]) ----

struct Details {
    std::string answer; // the answer field, trimmed: type letter and answer text, or an option mask
    kv::core::Number points;
    kv::core::Number section;
    Problem problem; // empty text when the details are good
    bool ok() const { return problem.text.empty(); }
};

// Reads the cleaned content of a [DETAIL] block.
Details parseDetails(std::string_view content);

// ---- answers ----

// Letters of the typed answers; any other first character makes the whole field an option mask.
inline constexpr std::string_view kAnswerLetters = "SNDRIVZP";
inline constexpr char kOptionChoice = ' ';

struct Answer {
    char type = kOptionChoice; // a letter of kAnswerLetters, or kOptionChoice
    std::string text;          // the answer text after the letter, trimmed; the whole mask for option choice
};

Answer splitAnswer(std::string_view answerField);

// Every problem of the answer, in the order the checks run. `planContent` is the cleaned [PLAN] content of the
// question (the plan-zone type needs it).
std::vector<Problem> checkAnswer(const Answer& answer, std::string_view planContent);

// The answer as the question index carries it: a sequence keeps its digits 1 to 9 only.
std::string indexAnswer(const Answer& answer);

// ---- media ----

inline constexpr std::string_view kSoundFormats = "WAV MP3 MID";
inline constexpr std::string_view kPlanFormats = "GIF JPG PNG";
inline constexpr std::string_view kClipFormats = "MP4";

// True when the last three characters of the name, upper-cased, occur in `formats`.
bool mediaFormatAllowed(std::string_view fileName, std::string_view formats);

} // namespace kv::authoring
