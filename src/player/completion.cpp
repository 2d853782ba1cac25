/*
 * Computes the end of a run from the question table: countAnswers tallies TYPE_OTVET 0, 1 and 2 as
 * unanswered, wrong and right and sums Q_BALL of the right ones, and percentOf, CREZLOG, NRAS and
 * chooseGrade derive the summary and the grade from that tally. finishRun runs them in that order,
 * builds the RunResult from the table, writes the documents the SETT flags choose and only then
 * calls resetQuestionTable, so the written record still carries the answers.
 */
#include "player/completion.h"

#include "core/cp1251.h"
#include "core/datetime.h"
#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/number.h"
#include "core/text.h"
#include "protocol/answerstable.h"
#include "protocol/rtftext.h"

namespace kv::player {

std::optional<int> confirmEnd(int mode, bool LALLQUE) {
    if (mode != 0) {
        // Modes 1 to 3 (and any other non-zero mode) pass through without asking.
        return mode;
    }
    if (LALLQUE) {
        return 2;
    }
    // Any reply but the first button, "Да", keeps the run going.
    if (core::MSGMY("Вы хотите прервать тестирование ?"_w, {"Да"_w, "Нет"_w}) != 1) {
        return std::nullopt;
    }
    return 0;
}

void announceEnd(int mode) {
    if (mode == 1) {
        core::MSGMY("Ваше время вышло !"_w);
    }
}

Tally countAnswers(const core::QuestionTable& TEST) {
    Tally t;
    TEST.forEach([&](std::size_t, const core::Question& q) {
        // Records with a TYPE_OTVET outside 0..2 count nowhere.
        if (q.TYPE_OTVET < 0 || q.TYPE_OTVET > 2) {
            return;
        }
        ++t.AKOLOTV[static_cast<std::size_t>(q.TYPE_OTVET)];
        if (q.TYPE_OTVET == 2) {
            t.points += q.Q_BALL;
        }
    });
    return t;
}

double percentOf(const std::array<int, 3>& AKOLOTV) {
    // Three right, one wrong and one left give 60.
    return core::divide(100.0 * AKOLOTV[2], AKOLOTV[0] + AKOLOTV[1] + AKOLOTV[2]);
}

std::string CREZLOG(int KOLQUETEST, const std::array<int, 3>& AKOLOTV, double percent, int points) {
    const auto n = [](int v) { return std::to_string(v); };
    // A percent of 66.7 is written with no decimals as "67", then padded to "   67".
    return "<u>Вопросов "_w + n(KOLQUETEST) + "</u><br><br>" + "Верно    - "_w + n(AKOLOTV[2]) + " " + "Неверно  - "_w +
           n(AKOLOTV[1]) + " " + "Осталось - "_w + n(AKOLOTV[0]) + "<br>" + "Процент  - "_w +
           protocol::padLeft(core::writeNumber(percent, 0), 5) + "% &nbsp; " + "Балл - "_w + n(points) + "<br>";
}

double NRAS(std::string_view CPROCBALL, int points, double percent) {
    // The points are graded as a double, so the same thresholds serve both.
    return core::textEq(CPROCBALL, "BALL") ? points : percent;
}

std::string chooseGrade(const std::vector<std::pair<double, std::string>>& ARESULT, double nras) {
    if (ARESULT.empty()) {
        return {};
    }
    // List order decides: with (90, A), (60, B), (0, C), 75 gives B; an ordering in which an
    // earlier threshold is lower wins sooner.
    for (const auto& [threshold, text] : ARESULT) {
        if (threshold <= nras) {
            return text;
        }
    }
    return ARESULT.back().second;
}

std::string resultPage(std::string_view NAMETEST, std::string_view fio, std::string_view crezlog,
                       std::string_view grade) {
    // Only the candidate's name is escaped; the test name, summary and grade go in as markup.
    return "<br><center><FONT SIZE=4> " + std::string(NAMETEST) + "<br><br><b>" + core::htmlEscape(core::alltrim(fio)) +
           "</b><br><br></FONT></center>" + "<FONT SIZE=5 COLOR=\"blue\">" + std::string(crezlog) + "<br>" +
           "<FONT COLOR=\"red\"><u>" + std::string(grade) + "</u></FONT></FONT>";
}

void resetQuestionTable(core::QuestionTable& TEST) {
    // Recalled first, so the loop clears every record, hidden ones included; lastAnswer is cleared
    // as well.
    TEST.recallAll();
    for (std::size_t rec = 0; rec < TEST.recordCount(); ++rec) {
        TEST.set(rec, &core::Question::N_RND, 0);
        TEST.set(rec, &core::Question::SHOW_Q, "");
        TEST.set(rec, &core::Question::TYPE_OTVET, 0);
        TEST.set(rec, &core::Question::ATT_Q, 0);
        TEST.set(rec, &core::Question::FACT_ANS, "");
        TEST.set(rec, &core::Question::lastAnswer, "");
        TEST.set(rec, &core::Question::TIMER_Q, 0);
        TEST.set(rec, &core::Question::HINT_, 0);
    }
}

protocol::RunResult runResultOf(const core::QuestionTable& TEST, const RunEnd& end, const Tally& tally) {
    protocol::RunResult r;
    r.FIO = end.txtFio;
    r.GROUP = end.txtGrup;
    r.DOLGN = end.txtDolgn;
    r.NAMETEST = end.NAMETEST;
    r.ASECTIONSEL = end.ASECTIONSEL;
    r.KOLQUETEST = end.KOLQUETEST;
    r.TIMETEST = end.TIMETEST;
    r.TIME1 = end.TIME1;
    r.TIME2 = end.TIME2;
    r.date = core::today();
    // The run's key is made from today's date and TIME2.
    r.runKey = protocol::newRunKey(r.date, r.TIME2);
    r.AKOLOTV = tally.AKOLOTV;
    // The questions are copied, so the reset that follows leaves the record intact.
    TEST.forEach([&](std::size_t, const core::Question& q) { r.questions.push_back(q); });
    r.Q_MIX = end.SETT.I("Q_MIX");
    r.Q_IND = end.SETT.I("Q_IND");
    r.Q_REP = end.SETT.I("Q_REP");
    r.T_TIME = end.SETT.L("T_TIME");
    r.Q_HINT = end.SETT.L("Q_HINT");
    r.P_READ = end.SETT.L("P_READ");
    r.PRTONLYF = end.PRTONLYF;
    return r;
}

protocol::ProtocolSetup protocolSetup(const std::filesystem::path& appFolder, const std::filesystem::path& programFile,
                                      bool withTemplate) {
    protocol::ProtocolSetup setup;
    setup.PATHDOC = appFolder / "DOCUM";
    setup.FILESTART = programFile;
    if (withTemplate) {
        // The template is read from the program file only when asked for; otherwise it stays
        // default.
        setup.standardTemplate = protocol::embeddedTemplate(core::fromFsPath(programFile));
    }
    return setup;
}

EndOfRun finishRun(core::QuestionTable& TEST, const RunEnd& end, const protocol::ProtocolSetup& setup) {
    EndOfRun out;
    out.tally = countAnswers(TEST);
    out.percent = percentOf(out.tally.AKOLOTV);
    out.crezlog = CREZLOG(end.KOLQUETEST, out.tally.AKOLOTV, out.percent, out.tally.points);
    out.nras = NRAS(end.CPROCBALL, out.tally.points, out.percent);
    out.grade = chooseGrade(end.ARESULT, out.nras);
    const protocol::RunResult run = runResultOf(TEST, end, out.tally);
    if (end.SETT.L("P_ISET")) {
        // The three writes differ only in the document kind passed.
        protocol::CREATEEXEDOC(run, out.grade, out.tally.points, "STD", setup);
    }
    if (end.SETT.L("P_SSET")) {
        protocol::CREATEEXEDOC(run, out.grade, out.tally.points, "TST", setup);
    }
    if (end.SETT.L("P_ISET") || end.SETT.L("P_SSET")) { // with both off the run leaves no record at all
        protocol::CREATEEXEDOC(run, out.grade, out.tally.points, "CSV", setup);
    }
    // After runResultOf, which has already copied the answers the documents need.
    resetQuestionTable(TEST);
    out.resultPage = resultPage(end.NAMETEST, end.txtFio, out.crezlog, out.grade);
    return out;
}

} // namespace kv::player
