#pragma once
// Loading the test a program carries: the container archive (resource "TEST"/"IMG") and the settings table
// (resource "TPTL"/"SETT") are extracted into the scratch folder PATHTMP, the question index becomes the
// question table TEST, the test content is kept in memory, the grade list is parsed and the start page
// "sh.html" is written. The media files stay in the archive until used (player/mediastore.h).
//
// Nothing here shows a message: a failed load comes back as a LoadResult with the text to show, so that the
// player can show it in its message box and the command-line tool can print it.

#include "core/questiontable.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::player {

// Files the loader writes into PATHTMP.
inline constexpr std::string_view kArchiveFile = "Kvarton.pkd";
inline constexpr std::string_view kSettingsFile = "tptl.dbf";
inline constexpr std::string_view kStartPage = "sh.html";

// The two payload entries and the marker pairs (for byte 26, for byte 0) that mask them.
inline constexpr std::string_view kIndexEntry = "testd";
inline constexpr std::string_view kContentEntry = "testc";
inline constexpr std::pair<std::string_view, std::string_view> kIndexMarkers{"%DATA", "%RND0"};
inline constexpr std::pair<std::string_view, std::string_view> kContentMarkers{"%QUE0", "%TEST"};

// Limits no real test approaches (a 1,000-question test has an index of about 3 MB): a payload entry that
// decompresses to more, an index with more lines than the question table can number (Q_NUM has four digits)
// or a grade list with more grades is a damaged file. They keep a small crafted entry from taking the memory
// of the machine.
inline constexpr std::size_t kIndexLimit = std::size_t{64} << 20;
inline constexpr std::size_t kContentLimit = std::size_t{512} << 20;
inline constexpr std::size_t kMaxQuestionLines = 9999;
inline constexpr std::size_t kMaxGrades = 999;

// The archive comment: the test name is the header part up to its first ":", the section list the part after
// "!!" (the comment's fields at "!", empty ones skipped).
struct ArchiveComment {
    std::string NAMETEST;
    std::string CSECTION;
};
ArchiveComment parseArchiveComment(std::string_view comment);

// The question index cut into lines at every CR LF. Quotes do not protect a line break: no field of the index
// ever holds one, and an apostrophe in an answer ("it's", "O'Neil") must not swallow the questions after it.
// Empty lines count; an empty index has no lines.
std::vector<std::string> splitQuestionLines(std::string_view index);

// One question record from an index line: the fields at "|" (empty ones skipped) give Q_NUM, Q_SECT,
// Q_NUMSECT, Q_BALL (rounded half away from zero), A_TYPE (first character), A_TRUE, F_WAVE and F_PLAN.
// Trailing blanks of the text fields are dropped, as a table field drops them. A number that its table field
// cannot hold (more digits than the field's width) gives no record: the index is damaged.
std::optional<core::Question> parseQuestionLine(std::string_view line);

// The grade list "BALL:90=Отлично:70=Хорошо:0=Плохо": the scoring basis and (threshold, text) pairs.
struct Grades {
    std::string CPROCBALL;
    std::vector<std::pair<double, std::string>> ARESULT;
};
Grades parseGrades(std::string_view gradeList);

// The pieces of the test content. TEXTTEST is the content's own buffer with the part before it removed, so
// that the largest piece is never copied.
struct Content {
    std::string styleBlock;  // everything before the first "[DESCR]"
    std::string description; // the first [DESCR] block, HTML kept, trimmed
    std::string gradeList;   // the first [RESULT] block as plain text
    std::string TEXTTEST;    // the content from the first "[DESCR]" on, less that tag's first two characters
};
Content splitContent(std::string content);

// The HTML of question q_num: the text between the first two "[QUE" q_num "]" markers of TEXTTEST.
std::string questionHtml(std::string_view textTest, int qNum);

// The outcome of a load.
struct LoadResult {
    bool ok = false;
    // What to tell the user when the load failed; empty when the failing step has shown its own message.
    std::string message;
    // The archive entries written into PATHTMP, in archive order.
    std::vector<std::string> media;
};

// Loads the test of program module (the running program when empty) into the global state: PATHTMP must
// exist and PARTEST be set. On success TEST, SETT, NAMETEST, CSECTION, KOLQUEALL, TEXTTEST, CPROCBALL,
// ARESULT and CZAGHTML are filled and "sh.html" is written; on failure they are left empty and the files
// already written stay in PATHTMP for the caller to remove (see emptyScratchFolder).
LoadResult READTEST(std::string_view module = {});

// The same from a container file (a ".pkd" test of the sibling product): no settings are loaded, TEST is
// created empty before it is filled, and the file itself is left where it is.
LoadResult READPACKAGE(std::string_view archivePath);

// Empties the loaded parts of the global state (TEST, SETT and the values above).
void clearLoadedTest();

// Removes every file inside folder (a private scratch folder), leaving the folder itself and its owner record.
// An empty path does nothing.
void emptyScratchFolder(std::string_view folder);

} // namespace kv::player
