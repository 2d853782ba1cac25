#pragma once
// The end of a test run, without the window: the counts, points, percent, summary and grade of the run, the
// documents written for it, the result page and the reset of the question table for the next candidate.
//
// ENDTEMA(mode) of the test window runs, in this order:
//   1. take the page body the browser shows;
//   2. mode = confirmEnd(mode, LALLQUE); stop when it gives nothing (the candidate answered "Нет");
//   3. let pending events run, TIME2 = now, disable TmrTst, OTED(false) (stops TmrQ), announceEnd(mode);
//   4-9, 11. finishRun() below: counts, percent, CREZLOG, NRAS, grade, the standard protocol (P_ISET), the
//      journal (P_SSET), the results table (when either is on), then the reset of TEST (the window refreshes
//      Grid1);
//   10. return the window to idle (entry fields enabled, lblNQ empty, statistics bars and captions, timer
//      displays "000", answer-entry controls released, answer buttons shown);
//   12. LTEMA and LALLQUE false;
//   13. put EndOfRun::resultPage into the page body taken in step 1;
//   14. clear txtFio and focus it; Start reads "Старт тест" on colour 2; txtGrup and txtDolgn keep their values.
// The window steps live with the test window; everything computed lives here.

#include "core/dbtable.h"
#include "core/questiontable.h"
#include "core/section.h"
#include "protocol/protocol.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::player {

// Step 2 of ENDTEMA: the mode the run ends in, or nothing when the candidate goes on. Mode 0 (Start pressed
// during the run) asks "Вы хотите прервать тестирование ?" in the program's message box while a question is
// left (LALLQUE false): "Да" ends in mode 0, "Нет" goes on; with every question answered it ends in mode 2
// without asking. Modes 1 and 3 end as they are.
std::optional<int> confirmEnd(int mode, bool LALLQUE);

// Step 3 of ENDTEMA after the clocks have stopped: mode 1 (time-out) shows "Ваше время вышло !".
void announceEnd(int mode);

// Counts over the visible records of TEST (unanswered, wrong, right: AKOLOTV) and the points of the rightly
// answered questions.
struct Tally {
    std::array<int, 3> AKOLOTV{};
    int points = 0;
};
Tally countAnswers(const core::QuestionTable& TEST);

// 100 x right / all counted questions; 0 when there are none.
double percentOf(const std::array<int, 3>& AKOLOTV);

// The HTML summary of the counts: the percent rounded to a whole number and right-aligned in five characters.
std::string CREZLOG(int KOLQUETEST, const std::array<int, 3>& AKOLOTV, double percent, int points);

// The value graded: the points when CPROCBALL begins with "BALL", otherwise the unrounded percent.
double NRAS(std::string_view CPROCBALL, int points, double percent);

// The text of the first grade whose threshold is reached, in the order of the list; the last grade when none
// is; empty when the list is empty.
std::string chooseGrade(const std::vector<std::pair<double, std::string>>& ARESULT, double nras);

// The result page body: test name and candidate's name (trimmed, shown as text) centred, the summary in blue
// and the grade underlined in red.
std::string resultPage(std::string_view NAMETEST, std::string_view fio, std::string_view crezlog,
                       std::string_view grade);

// Every record recalled, with N_RND, SHOW_Q, TYPE_OTVET, ATT_Q, FACT_ANS, TIMER_Q and HINT_ cleared. Q_TXT and
// the ordering of the table stay.
void resetQuestionTable(core::QuestionTable& TEST);

// What the window and the run's state hold when the run ends.
struct RunEnd {
    std::string txtFio; // the three entry boxes as they stand
    std::string txtGrup;
    std::string txtDolgn;
    std::string NAMETEST;
    std::vector<core::SectionRecord> ASECTIONSEL;
    int KOLQUETEST = 0;
    int TIMETEST = 0;
    std::string TIME1;
    std::string TIME2;
    std::string CPROCBALL;
    std::vector<std::pair<double, std::string>> ARESULT;
    core::DbTable SETT;
    bool PRTONLYF = false;
};

// Everything computed at the end of a run.
struct EndOfRun {
    Tally tally;
    double percent = 0;
    std::string crezlog;
    double nras = 0;
    std::string grade;
    std::string resultPage;
};

// The run as the document writers take it, from the question table before its reset.
protocol::RunResult runResultOf(const core::QuestionTable& TEST, const RunEnd& end, const Tally& tally);

// Where a program's documents go: the folder "DOCUM" in appFolder, named after programFile; the embedded
// template is read from programFile when withTemplate is set.
protocol::ProtocolSetup protocolSetup(const std::filesystem::path& appFolder, const std::filesystem::path& programFile,
                                      bool withTemplate);

// Steps 4 to 9 and 11 of ENDTEMA and the page of step 13: computes the run's result, writes the standard
// protocol when SETT P_ISET is on, the journal when P_SSET is on and the results table when either is (a failure is
// shown in the message box and the run still ends), and resets TEST.
EndOfRun finishRun(core::QuestionTable& TEST, const RunEnd& end, const protocol::ProtocolSetup& setup);

} // namespace kv::player
