#pragma once
// The analysis of a test from its records: the results table ("<program>.csv", one row per run) and the answers
// table ("<program>-answers.csv", one row per question of a run) of one or more protocol folders, read as
// streams. It gives the whole test's figures (scores, times, grades, reliability), each question's (facility,
// discrimination, time, hints, attempts, the options chosen, the common wrong answers), each section's and each
// run's, and every row it had to skip with where it is. Texts are UTF-8 as the tables hold them.
//
// Definitions. A question scores 1 when answered right, else 0. Facility: the share of the runs that were asked
// the question and answered it right. Discrimination: the correlation of the question's score with the rest of
// the run, that is the share of right answers among the run's other questions (so that runs given different
// numbers of questions compare). Reliability: Cronbach's alpha (KR-20, the questions being right or wrong) over
// runs given one and the same set of questions, with the standard error of measurement SD * sqrt(1 - alpha).

#include "analysis/statistics.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kv::analysis {

// What the test program itself tells about its questions, when it is at hand.
struct OutlineQuestion {
    int number = 0;
    int section = 0;
    std::string type;    // the word of the answers table ("выбор", "текст", ...)
    std::string key;     // the right answer as the test states it
    std::string opening; // the first words of the question
};
struct TestOutline {
    std::string name; // the test's name
    std::map<int, std::string> sections;
    std::vector<OutlineQuestion> questions;
};

struct ReportOptions {
    std::vector<std::filesystem::path> folders; // protocol folders, or folders holding one ("DOCUM")
    std::string program; // the tables' name: the program's file name without ".exe"; empty: the only one found
    std::optional<TestOutline> outline;
    std::size_t minRunsForReliability = 10; // fewer runs with one set of questions give no reliability
    std::size_t listedProblems = 200;       // skipped rows listed one by one (all are counted)
    std::size_t keptWrongAnswers = 5000;    // distinct wrong answers counted per question; the rest as "others"
};

// A skipped row: the file, its line and why.
struct Problem {
    std::string file;
    long line = 0;
    std::string reason;
};

struct Run {
    std::string key, date, start, end, group, position, name, sections, grade;
    int questions = 0, right = 0, wrong = 0, unanswered = 0, points = 0, hints = 0;
    double percent = 0;
    std::optional<double> minutes; // from its start and end
    bool inResults = false;        // has a results-table row
    int answered = 0;              // rows in the answers table
};

struct OptionShare {
    double all = 0, upper = 0, lower = 0; // shares of the runs that answered
    bool inKey = false;
};

struct QuestionStats {
    int number = 0, section = 0;
    std::string type, sectionName, key, opening;
    bool keyFromAnswers = false; // the test was not at hand: key is a right answer read from the table
    std::size_t asked = 0, right = 0, wrong = 0, unanswered = 0;
    double facility = 0;
    std::optional<double> discrimination;
    double meanSeconds = 0, hintRate = 0, meanAttempts = 0;
    std::vector<std::string> flags;
    std::vector<OptionShare> options; // option questions
    std::size_t upperRuns = 0, lowerRuns = 0;
    std::vector<std::pair<std::string, std::size_t>> topWrong; // the five most frequent wrong answers
    std::size_t otherWrong = 0;                                // wrong answers beyond the distinct ones counted
};

struct SectionStats {
    int number = 0;
    std::string name;
    std::size_t questions = 0, answers = 0, right = 0;
    double facility = 0, pointsShare = 0;
};

struct ReliabilityGroup {
    std::size_t runs = 0;
    std::vector<int> questions;
    std::optional<double> alpha;
    double sd = 0;             // of the number of right answers
    std::optional<double> sem; // in right answers
    std::string why;           // when alpha is not set
};

struct Analysis {
    std::string test;               // the test's name
    std::string program;            // the tables' name
    std::vector<std::string> files; // the tables read
    std::vector<Run> runs;          // by group, name, date and start
    Summary percent, points, minutes;
    Histogram percentHistogram, minutesHistogram;
    std::vector<std::pair<std::string, std::size_t>> grades; // most frequent first
    std::size_t itemRuns = 0;     // runs with answers rows (the per-question figures are over these)
    std::size_t questionSets = 0; // distinct sets of questions among them
    std::vector<ReliabilityGroup> reliability;
    std::size_t runsWithoutReliability = 0;
    std::string reliabilityNote;
    std::vector<QuestionStats> questions; // by number
    std::vector<SectionStats> sections;
    std::size_t problemCount = 0;
    std::map<std::string, std::size_t> problemsByReason;
    std::vector<Problem> problems; // the first listedProblems
    std::vector<std::string> notes;
};

// Analyses the tables. Nothing when there is nothing to analyse, with the reason in error (UTF-8).
std::optional<Analysis> analyse(const ReportOptions& options, std::string& error);

// The table names (program names) found in the folders.
std::vector<std::string> tableNames(const std::vector<std::filesystem::path>& folders);

// The protocol folder a named folder stands for: itself, or its "DOCUM" when it has one.
std::filesystem::path protocolFolder(const std::filesystem::path& folder);

} // namespace kv::analysis
