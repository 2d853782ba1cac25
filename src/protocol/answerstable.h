#pragma once
// The answers table: beside the results table, one CSV file per test program ("<program>-answers.csv") with one
// row per question asked in a finished run: the run's key (shared with its results-table row), the candidate,
// the question, the verdict, the attempts, the seconds, the hint, the points and the answer as entered. It is
// what the analysis of a test is made from.
//
// The file uses the results table's conventions: UTF-8 with a byte-order mark, ";" between fields, a decimal
// comma, a field holding the separator, a quote or a line break put in quotes. The rows of a run are added in one
// write of the whole file (a temporary file renamed over it), so a run is either all there or not at all.

#include "protocol/protocol.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace kv::protocol {

// The words the table uses for the answer types (by the type letter, blank for option choice) and the verdicts.
std::string_view answerTypeWord(std::string_view aType);
std::string_view verdictWord(int typeOtvet); // 0 not answered, 1 wrong, 2 right

// A new run key: the run's date and end time and 8 random hexadecimal digits, "20261213-142501-3fa9c21b", unique
// among the runs of every classroom that shares or merges its folders.
std::string newRunKey(const core::Date& date, std::string_view time);

// The heading line and the lines of one run (one per question of the run), each ending with CR LF.
std::string answersHeading();
std::string answersLines(const RunResult& run);

// The table of a program: PATHDOC / "<program>-answers.csv".
std::filesystem::path answersTablePath(const ProtocolSetup& setup);

// Adds the run's lines to the table. The caller holds the folder's lock. A new table starts with the byte-order
// mark and the heading line. A run without questions adds nothing. Returns empty text on success, else the
// reason (UTF-8).
std::string appendRunAnswers(const RunResult& run, const std::filesystem::path& table);

} // namespace kv::protocol
