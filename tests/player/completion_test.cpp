// The end of a run without the window: counts, summary, grade, result page, the documents of the run and the
// question table made ready for the next candidate.

#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/text.h"
#include "formats/settings.h"
#include "player/completion.h"
#include "protocol/rtftext.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace kv::player;
using kv::core::Question;
using kv::core::QuestionTable;
using kv::testsupport::slurp;
using kv::testsupport::TempDir;

namespace {

using Grades = std::vector<std::pair<double, std::string>>;

// A table of `states.size()` questions of section 1 worth `ball` points each, answered as given; the records
// in `dropped` are not asked in this run.
QuestionTable table(const std::vector<int>& states, int ball, const std::vector<std::size_t>& dropped = {}) {
    QuestionTable t;
    t.create();
    for (std::size_t i = 0; i < states.size(); ++i) {
        Question q;
        q.Q_NUM = static_cast<int>(i) + 1;
        q.Q_SECT = 1;
        q.Q_NUMSECT = q.Q_NUM;
        q.Q_BALL = ball;
        q.TYPE_OTVET = states[i];
        q.N_RND = static_cast<int>(states.size() - i);
        q.SHOW_Q = "    Вопрос    "_w + std::to_string(q.Q_NUM);
        q.FACT_ANS = "1-2";
        q.lastAnswer = "2";
        q.ATT_Q = 1;
        q.TIMER_Q = 7;
        q.HINT_ = 1;
        q.Q_TXT = "Вопрос "_w + std::to_string(q.Q_NUM);
        t.append(q);
    }
    for (std::size_t rec : dropped) {
        t.setDeleted(rec, true);
    }
    return t;
}

std::vector<int> states(int right, int wrong, int unanswered) {
    std::vector<int> s(static_cast<std::size_t>(right), 2);
    s.insert(s.end(), static_cast<std::size_t>(wrong), 1);
    s.insert(s.end(), static_cast<std::size_t>(unanswered), 0);
    return s;
}

std::string summary(int all, int right, int wrong, int left, const char* percent, int points) {
    return "<u>Вопросов "_w + std::to_string(all) + "</u><br><br>" + "Верно    - "_w + std::to_string(right) + " " +
           "Неверно  - "_w + std::to_string(wrong) + " " + "Осталось - "_w + std::to_string(left) + "<br>" +
           "Процент  - "_w + percent + "% &nbsp; " + "Балл - "_w + std::to_string(points) + "<br>";
}

} // namespace

namespace {
// Answers the program's message box with a chosen button and keeps what it was asked.
class Answering : public kv::core::CollectingDialogs {
public:
    int button = 2;
    std::vector<std::vector<std::string>> buttons;
    int MSGMY(std::string_view text, const std::vector<std::string>& b) override {
        CollectingDialogs::MSGMY(text, b);
        buttons.push_back(b);
        return button;
    }
};
} // namespace

TEST(Completion, ModesAndTheirQuestions) {
    Answering box;
    kv::core::DialogsScope scope(box);
    EXPECT_EQ(confirmEnd(0, false), std::nullopt); // "Нет": the test goes on
    box.button = 1;
    EXPECT_EQ(confirmEnd(0, false), 0); // "Да"
    EXPECT_EQ(box.messages, std::vector<std::string>(2, "Вы хотите прервать тестирование ?"_w));
    EXPECT_EQ(box.buttons[0], (std::vector<std::string>{"Да"_w, "Нет"_w}));
    box.messages.clear();
    EXPECT_EQ(confirmEnd(0, true), 2); // every question answered: no question asked
    EXPECT_EQ(confirmEnd(1, false), 1);
    EXPECT_EQ(confirmEnd(3, true), 3);
    EXPECT_TRUE(box.messages.empty());
    for (int mode : {0, 2, 3}) {
        announceEnd(mode);
    }
    EXPECT_TRUE(box.messages.empty());
    announceEnd(1);
    EXPECT_EQ(box.messages, std::vector<std::string>{"Ваше время вышло !"_w});
}

TEST(Completion, CountsSummaryAndGrade) {
    const Grades grades = {{90, "Отлично"_w}, {70, "Хорошо"_w}, {0, "Плохо"_w}};
    // 10 questions, 7 right worth 2 points each, 2 wrong, 1 unanswered; a dropped question does not count.
    const QuestionTable ten = table(states(7, 2, 1), 2);
    const Tally t = countAnswers(ten);
    EXPECT_EQ(t.AKOLOTV, (std::array<int, 3>{1, 2, 7}));
    EXPECT_EQ(t.points, 14);
    EXPECT_DOUBLE_EQ(percentOf(t.AKOLOTV), 70.0);
    EXPECT_EQ(CREZLOG(10, t.AKOLOTV, 70.0, 14), summary(10, 7, 2, 1, "   70", 14));
    EXPECT_EQ(chooseGrade(grades, NRAS("BALL", 14, 70.0)), "Плохо"_w);  // 14 points reach only 0
    EXPECT_EQ(chooseGrade(grades, NRAS("PROC", 14, 70.0)), "Хорошо"_w); // 70 >= 70
    EXPECT_EQ(countAnswers(table(states(7, 2, 1), 2, {0, 9})).AKOLOTV, (std::array<int, 3>{0, 2, 6}));

    // 2 of 3 by percent with a threshold of 67: the summary shows 67, but 66.67 is graded.
    const double twoThirds = percentOf(countAnswers(table(states(2, 1, 0), 1)).AKOLOTV);
    EXPECT_EQ(CREZLOG(3, {0, 1, 2}, twoThirds, 2), summary(3, 2, 1, 0, "   67", 2));
    EXPECT_EQ(chooseGrade({{67, "Зачёт"_w}, {0, "Незачёт"_w}}, NRAS("PROC", 2, twoThirds)), "Незачёт"_w);

    // Ascending thresholds: the first is always reached. None reached: the last. No list: no grade.
    EXPECT_EQ(chooseGrade({{0, "A"}, {50, "B"}}, 100), "A");
    EXPECT_EQ(chooseGrade({{90, "A"}, {50, "B"}}, 10), "B");
    EXPECT_EQ(chooseGrade({}, 100), "");

    // No questions at all: percent 0.
    EXPECT_DOUBLE_EQ(percentOf({0, 0, 0}), 0.0);
    EXPECT_EQ(CREZLOG(0, {0, 0, 0}, 0, 0), summary(0, 0, 0, 0, "    0", 0));
    EXPECT_EQ(CREZLOG(1, {0, 0, 1}, 100, 1), summary(1, 1, 0, 0, "  100", 1));
}

TEST(Completion, ResultPageShowsTheNameAsText) {
    EXPECT_EQ(resultPage("Физика"_w, "  Иванов  ", "S", "Хорошо"_w),
              "<br><center><FONT SIZE=4> "_w + "Физика"_w + "<br><br><b>Иванов</b><br><br></FONT></center>" +
                  "<FONT SIZE=5 COLOR=\"blue\">S<br><FONT COLOR=\"red\"><u>"_w + "Хорошо"_w + "</u></FONT></FONT>");
    const std::string page = resultPage("T", "</b><script>x</script>", "S", "");
    EXPECT_NE(page.find("<b>&lt;/b&gt;&lt;script&gt;x&lt;/script&gt;</b>"), std::string::npos) << page;
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(resultPage("T", "O'Neil & \"Co\"", "S", "").find("O&#39;Neil &amp; &quot;Co&quot;"), std::string::npos);
    EXPECT_NE(page.find("<u></u>"), std::string::npos); // no grade list: the red line is empty
}

TEST(Completion, QuestionTableIsReadyForTheNextCandidate) {
    QuestionTable t = table(states(2, 1, 1), 3, {1});
    t.setOrder(QuestionTable::Order::NRnd);
    resetQuestionTable(t);
    EXPECT_EQ(t.count(), 4u);
    for (std::size_t rec = 0; rec < t.recordCount(); ++rec) {
        const Question& q = t.record(rec);
        EXPECT_FALSE(t.isDeleted(rec));
        EXPECT_EQ(q.N_RND, 0);
        EXPECT_EQ(q.SHOW_Q, "");
        EXPECT_EQ(q.TYPE_OTVET, 0);
        EXPECT_EQ(q.ATT_Q, 0);
        EXPECT_EQ(q.FACT_ANS, "");
        EXPECT_EQ(q.lastAnswer, "");
        EXPECT_EQ(q.TIMER_Q, 0);
        EXPECT_EQ(q.HINT_, 0); // a second candidate starts with every hint flag at 0
        EXPECT_EQ(q.Q_TXT, "Вопрос "_w + std::to_string(rec + 1));
        EXPECT_EQ(q.Q_BALL, 3);
    }
    EXPECT_EQ(t.order(), QuestionTable::Order::NRnd);
}

TEST(Completion, FinishRunWritesTheDocumentsBeforeTheReset) {
    TempDir tmp;
    kv::core::CollectingDialogs dialogs;
    kv::core::DialogsScope scope(dialogs);
    RunEnd end;
    end.txtFio = " }{\\rtf1 ";
    end.txtGrup = "G1";
    end.NAMETEST = "Физика"_w;
    end.KOLQUETEST = 10;
    end.TIME1 = "10:00:00";
    end.TIME2 = "10:20:00";
    end.CPROCBALL = "PROC";
    end.ARESULT = {{90, "Отлично"_w}, {70, "Хорошо"_w}, {0, "Плохо"_w}};
    end.SETT = kv::formats::defaultSettingsTable();
    end.SETT.setL(0, "P_ISET", true);
    end.SETT.setL(0, "P_SSET", true);
    kv::core::SectionRecord s;
    s.number.value = 1;
    s.name = "Механика"_w;
    end.ASECTIONSEL = {s};

    auto setup = protocolSetup(tmp.path(), tmp.path() / "Physics_1", false);
    setup.standardTemplate = "SURNAME RESULT PERCENT TABLEA NUMTHEME=FACTANS TABLEA";
    QuestionTable t = table(states(7, 2, 1), 2);
    const EndOfRun out = finishRun(t, end, setup);
    EXPECT_EQ(out.grade, "Хорошо"_w);
    EXPECT_EQ(out.tally.points, 14);
    EXPECT_EQ(out.crezlog, summary(10, 7, 2, 1, "   70", 14));
    EXPECT_NE(out.resultPage.find("<b>}{\\rtf1</b>"), std::string::npos);
    EXPECT_TRUE(dialogs.messages.empty());

    const fs::path docum = tmp.path() / "DOCUM";
    const std::string protocol = slurp(docum / "}{_rtf1_1.rtf");
    EXPECT_EQ(protocol.substr(0, protocol.find(" 1=")),
              " \\}\\{\\\\rtf1  " + kv::protocol::rtfEscape("Хорошо"_w) + "   70.0  ");
    EXPECT_NE(protocol.find(" 10=1-2 "), std::string::npos); // the answers as they were before the reset
    EXPECT_NE(slurp(docum / "Physics_1.rtf").find(" \\}\\{\\\\rtf1\\cell"), std::string::npos);
    EXPECT_NE(slurp(docum / "Physics_1.csv").find(";}{\\rtf1;"), std::string::npos);
    EXPECT_EQ(countAnswers(t).AKOLOTV, (std::array<int, 3>{10, 0, 0})); // reset after the documents
    // Every question of the run in the answers table, under the key that ends the run's results row.
    const std::string answers = slurp(docum / "Physics_1-answers.csv");
    EXPECT_EQ(std::count(answers.begin(), answers.end(), '\n'), 11);
    const std::string key = answers.substr(answers.find("\r\n") + 2, 24);
    EXPECT_NE(slurp(docum / "Physics_1.csv").find(";" + key + "\r\n"), std::string::npos) << key;
    EXPECT_NE(answers.find(key + ";"), std::string::npos);
    EXPECT_NE(answers.find(";Физика;1;Механика;1;выбор;верно;1;7;да;2;2;2\r\n"), std::string::npos) << answers;
    EXPECT_NE(answers.find(";Физика;1;Механика;10;выбор;нет ответа;1;7;да;2;0;\r\n"), std::string::npos);

    // The journal alone: the results table gains its row with it.
    end.SETT.setL(0, "P_ISET", false);
    QuestionTable second = table(states(1, 0, 0), 2);
    finishRun(second, end, setup);
    EXPECT_FALSE(fs::exists(docum / "}{_rtf1_2.rtf"));
    const std::string csv = slurp(docum / "Physics_1.csv");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);

    // Protocol and journal switched off: the run leaves nothing, not even a row of the results table.
    end.SETT.setL(0, "P_SSET", false);
    const std::string journal = slurp(docum / "Physics_1.rtf");
    QuestionTable third = table(states(1, 0, 0), 2);
    finishRun(third, end, setup);
    EXPECT_EQ(slurp(docum / "Physics_1.csv"), csv);
    EXPECT_EQ(slurp(docum / "Physics_1.rtf"), journal);
    EXPECT_FALSE(fs::exists(docum / "}{_rtf1_2.rtf"));
    TempDir fresh;
    QuestionTable fourth = table(states(1, 0, 0), 2);
    finishRun(fourth, end, protocolSetup(fresh.path(), fresh.path() / "Physics_1", false));
    EXPECT_FALSE(fs::exists(fresh.path() / "DOCUM"));
}
