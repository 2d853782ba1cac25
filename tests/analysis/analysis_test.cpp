// The analysis of a test's tables: a small example worked by hand, the same figures computed independently with
// numpy on a larger random example, runs given different sets of questions, and bad rows.

#include "analysis/analysis.h"
#include "analysis/htmlreport.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using namespace kv::analysis;
using kv::testsupport::slurp;
using kv::testsupport::spit;
using kv::testsupport::TempDir;

namespace {

// The UTF-8 byte order mark that starts every table written in these tests, ahead of the heading
// row.
const std::string kBom = "\xEF\xBB\xBF";
const std::string kAnswersHeading =
    "Ключ прогона;Дата;Группа;Фамилия Имя Отчество;Тест;Раздел;Название раздела;Вопрос;Тип ответа;Результат;"
    "Попыток;Секунд;Подсказка;Баллов за вопрос;Баллов получено;Ответ\r\n";
// The results table as it is written today, with "," between fields.
const std::string kResultsHeading = "Дата,Начало,Окончание,Группа,Должность,Фамилия Имя Отчество,Тест,Разделы,Вопросов,"
                                    "Верно,Неверно,Без ответа,Баллы,Процент,Оценка,Подсказки,Ключ прогона\r\n";

// One answers row; verdict 2 right, 1 wrong, 0 not answered; one point per question.
std::string answer(const std::string& key, const std::string& name, int q, const std::string& type, int verdict,
                   const std::string& given, const std::string& test = "Физика") {
    // Indexed by the verdict, so verdict must be 0, 1 or 2. The rest of the row follows from it: 0
    // attempts when unanswered, else 1; a hint only on a right answer to question 2; 1 point
    // received only when right. In the hand example question 2 is right for three of five runs,
    // which gives the hint rate 0.6 checked below.
    const char* words[] = {"нет ответа", "неверно", "верно"};
    return key + ";13.12.2026;ПИ-21;" + name + ";" + test + ";1;Механика;" + std::to_string(q) + ";" + type + ";" +
           words[verdict] + ";" + (verdict ? "1" : "0") + ";30;" + (q == 2 && verdict == 2 ? "да" : "нет") + ";1;" +
           (verdict == 2 ? "1" : "0") + ";" + given + "\r\n";
}

// Seventeen comma-separated fields. The question count is right + wrong + none and the points
// column repeats right, so for k3 (1, 2, 1) the row claims 4 questions and 1 point. The hint count
// is always 0 and the run key comes last.
std::string result(const std::string& key, const std::string& name, const std::string& start, const std::string& end,
                   int right, int wrong, int none, const std::string& percent, const std::string& grade,
                   const std::string& test = "Физика") {
    return "13.12.2026," + start + "," + end + ",ПИ-21,студент," + name + "," + test + ",1.Механика," +
           std::to_string(right + wrong + none) + "," + std::to_string(right) + "," + std::to_string(wrong) + "," +
           std::to_string(none) + "," + std::to_string(right) + "," + percent + "," + grade + ",0," + key + "\r\n";
}

// Linear search by question number. Throwing instead of returning a dummy makes gtest report the
// missing question as an exception in the test that asked for it.
const QuestionStats& questionNo(const Analysis& a, int n) {
    for (const auto& q : a.questions) {
        if (q.number == n) {
            return q;
        }
    }
    throw std::runtime_error("no question " + std::to_string(n));
}

// True when any flag contains the part, so a check can name a flag by a fragment of its wording.
bool hasFlag(const QuestionStats& q, const std::string& part) {
    for (const auto& f : q.flags) {
        if (f.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Five candidates, four questions, worked by hand:
//          Q1 Q2 Q3 Q4  right
//   A       1  1  1  1   4
//   B       1  1  1  0   3
//   C       1  1  0  0   2
//   D       1  0  -  0   1   (Q3 not answered)
//   E       0  0  0  1   1
// Facility 0.8, 0.6, 0.4, 0.4. Totals 4 3 2 1 1: variance 1.7; question variances 0.2 + 0.3 + 0.3 + 0.3 = 1.1;
// alpha = 4/3 * (1 - 1.1/1.7) = 8/17; SEM = sqrt(1.7) * sqrt(9/17) = sqrt(0.9). Rest scores (thirds of the other
// three): Q1 (3 2 1 0 1) -> r = 0.4 / sqrt(0.8 * 5.2) = 0.1961; Q2 (3 2 1 1 1) -> r = 1.2 / sqrt(1.2 * 3.2) = 0.6124;
// Q4 (3 3 2 1 0) -> r = -0.6 / sqrt(1.2 * 6.8) = -0.2100.
struct HandExample {
    TempDir tmp;
    fs::path docum;
    HandExample() {
        docum = tmp.path() / "DOCUM";
        fs::create_directories(docum);
        std::string answers = kBom + kAnswersHeading;
        // The fourth name is markup; the report test below checks that it comes out escaped. In
        // the results table it is also wrapped in quotes.
        const std::string names[] = {"Алексеев", "Борисов", "Васильев", "<script>alert(1)</script>", "Егоров"};
        // Verdicts per run and question (2 right, 1 wrong, 0 not answered): the grid of the
        // comment above shifted by one. D's third question is the one left unanswered.
        const int grid[5][4] = {{2, 2, 2, 2}, {2, 2, 2, 1}, {2, 2, 1, 1}, {2, 1, 0, 1}, {1, 1, 1, 2}};
        // What a wrong run gave, per question, where it does not vary by candidate. On question 1
        // the wrong pick "0100" still holds option 2, so all five runs chose option 2 and four
        // chose option 3.
        const std::string wrongGiven[4] = {"0100", "ЕЖ", "", ""};
        // Per run: C's "-5" is written with a leading apostrophe that the analysis must take off;
        // D's is empty because D did not answer.
        const std::string q3Wrong[5] = {"", "", "'-5", "", "7"};
        // B and D both give "02.01.2000", so it leads the common wrong answers of question 4 with
        // a count of 2.
        const std::string q4Wrong[5] = {"", "02.01.2000", "03.01.2000", "02.01.2000", ""};
        for (int r = 0; r < 5; ++r) {
            const std::string key = "k" + std::to_string(r);
            answers += answer(key, names[r], 1, "выбор", grid[r][0], grid[r][0] == 2 ? "0110" : wrongGiven[0]);
            answers += answer(key, names[r], 2, "текст", grid[r][1], grid[r][1] == 2 ? "ЁЖ" : wrongGiven[1]);
            answers += answer(key, names[r], 3, "число", grid[r][2], grid[r][2] == 2 ? "5" : q3Wrong[r]);
            answers += answer(key, names[r], 4, "дата", grid[r][3], grid[r][3] == 2 ? "01.01.2000" : q4Wrong[r]);
        }
        answers += answer("k4", names[4], 4, "дата", 2, "01.01.2000"); // line 22: repeated
        answers += answer("k0", names[0], 4, "дата", 2, "01.01.2000"); // 23: run k0 again, later
        // Marked right with 1 point for the question but 0 received: a row whose figures
        // contradict each other.
        answers += "k5;13.12.2026;ПИ-21;Ж;Физика;1;Механика;1;выбор;верно;1;30;нет;1;0;0110\r\n"; // 24: edited
        answers += answer("k6", "Ж", 1, "выбор", 2, "0110", "Химия");                             // 25: another test
        // A field of 5000 bytes, long enough to be rejected as an oversized field.
        answers += answer("k7", "Ж", 2, "текст", 1, std::string(5000, 'x'));                      // 26: oversized field
        // The quote opening the last field is never closed before the file ends.
        answers += "k8;13.12.2026;ПИ-21;Ж;Физика;1;Механика;2;текст;неверно;1;30;нет;1;0;\"unclosed\r\n"; // 27
        spit(docum / "Physics_1-answers.csv", answers);

        std::string results = kBom + kResultsHeading;
        results += result("k0", names[0], "09:00:00", "09:10:00", 4, 0, 0, "100.0", "Отлично");
        results += result("k1", names[1], "09:00:00", "09:20:00", 3, 1, 0, "75.0", "Хорошо");
        results += result("k2", names[2], "09:00:00", "09:30:00", 2, 2, 0, "50.0", "Плохо");
        // The name with markup, quoted as a CSV field.
        results += result("k3", "\"" + names[3] + "\"", "09:00:00", "09:40:00", 1, 2, 1, "25.0", "Плохо");
        results += result("k4", names[4], "23:50:00", "00:05:00", 1, 3, 0, "25.0", "Плохо");        // past midnight
        // Two fields only, reported as a wrong field count.
        results += "13.12.2026,09:00:00\r\n";                                                       // line 7
        // A row of another test, skipped whatever its run key.
        results += result("k9", "Ж", "09:00:00", "09:10:00", 1, 0, 0, "100.0", "Отлично", "Химия"); // 8
        // One question, one right, yet 90.0 per cent: figures that disagree, taken for a row
        // changed by hand.
        results += result("k9", "Ж", "09:00:00", "09:10:00", 1, 0, 0, "90.0", "Отлично");           // 9
        // k0 a second time, reported as a repeat.
        results += result("k0", names[0], "09:00:00", "09:10:00", 4, 0, 0, "100.0", "Отлично");     // 10
        spit(docum / "Physics_1.csv", results);
    }
    // Runs the analysis on both folders. On failure the error is printed and an empty Analysis
    // returned, so the checks that follow fail instead of dereferencing nothing.
    Analysis analyse(std::size_t minRuns = 2) {
        ReportOptions o;
        o.folders = {tmp.path(), docum}; // the program's folder stands for its DOCUM, which is read once
        o.minRunsForReliability = minRuns;
        std::string error;
        auto a = kv::analysis::analyse(o, error);
        EXPECT_TRUE(a) << error;
        return a ? *a : Analysis{};
    }
};

} // namespace

TEST(Analysis, HandWorkedExample) {
    HandExample ex;
    const Analysis a = ex.analyse();
    EXPECT_EQ(a.test, "Физика");
    EXPECT_EQ(a.program, "Physics_1");
    // Only k0 to k4 remain: k5 to k8 in the answers table and k9 in the results table are all on
    // skipped rows.
    ASSERT_EQ(a.runs.size(), 5u);
    EXPECT_EQ(a.itemRuns, 5u);

    // The whole test.
    EXPECT_DOUBLE_EQ(a.percent.mean, 55);
    EXPECT_DOUBLE_EQ(a.percent.median, 50);
    EXPECT_NEAR(a.percent.sd, std::sqrt(4250.0 / 4), 1e-9);
    EXPECT_DOUBLE_EQ(a.percent.min, 25);
    // Right answers 4 + 3 + 2 + 1 + 1 = 11 over five runs.
    EXPECT_DOUBLE_EQ(a.points.mean, 2.2);
    EXPECT_DOUBLE_EQ(a.minutes.mean, 23); // 10, 20, 30, 40 and 15 minutes past midnight
    ASSERT_FALSE(a.grades.empty());
    // The most frequent grade comes first: three runs were graded "Плохо".
    EXPECT_EQ(a.grades[0], (std::pair<std::string, std::size_t>{"Плохо", 3}));
    // Ten bins of ten per cent: the two 25s fall in bin 2, 50 in bin 5, 75 in bin 7 and 100 in the
    // last bin, which therefore includes its upper end.
    EXPECT_EQ(a.percentHistogram.counts, (std::vector<std::size_t>{0, 0, 2, 0, 0, 1, 0, 1, 0, 1}));

    // Reliability over the one set of questions.
    ASSERT_EQ(a.reliability.size(), 1u);
    EXPECT_EQ(a.reliability[0].runs, 5u);
    EXPECT_EQ(a.reliability[0].questions, (std::vector<int>{1, 2, 3, 4}));
    ASSERT_TRUE(a.reliability[0].alpha);
    EXPECT_NEAR(*a.reliability[0].alpha, 8.0 / 17, 1e-12);
    EXPECT_NEAR(a.reliability[0].sd, std::sqrt(1.7), 1e-12);
    ASSERT_TRUE(a.reliability[0].sem);
    EXPECT_NEAR(*a.reliability[0].sem, std::sqrt(0.9), 1e-12);

    // The questions.
    const double facility[] = {0.8, 0.6, 0.4, 0.4};
    // Q3's entry is never compared; for Q3 the loop checks only that a figure exists.
    const double discrimination[] = {0.4 / std::sqrt(0.8 * 5.2), 1.2 / std::sqrt(1.2 * 3.2), 0,
                                     -0.6 / std::sqrt(1.2 * 6.8)};
    for (int q = 1; q <= 4; ++q) {
        const auto& s = questionNo(a, q);
        EXPECT_EQ(s.asked, 5u);
        EXPECT_DOUBLE_EQ(s.facility, facility[q - 1]) << q;
        ASSERT_TRUE(s.discrimination) << q;
        if (q != 3) {
            EXPECT_NEAR(*s.discrimination, discrimination[q - 1], 1e-12) << q;
        }
    }
    // 0.196 is flagged as weak, -0.210 as a likely key error, and 0.612 draws no discrimination
    // flag.
    EXPECT_TRUE(hasFlag(questionNo(a, 1), "слабая различающая способность"));
    EXPECT_TRUE(hasFlag(questionNo(a, 4), "вероятно, ошибка в ключе"));
    EXPECT_FALSE(hasFlag(questionNo(a, 2), "различающая"));
    EXPECT_DOUBLE_EQ(questionNo(a, 2).hintRate, 0.6);
    // D did not answer and wrote 0 attempts; the other four wrote 1 each, so leaving D out gives
    // exactly 1.
    EXPECT_DOUBLE_EQ(questionNo(a, 3).meanAttempts, 1); // over the four that answered

    // Options: the key read from the right answers; the upper third is A, the lower D (first of the two at 25 %).
    const auto& q1 = questionNo(a, 1);
    // The key comes from what the right runs gave; its four characters give four options.
    EXPECT_EQ(q1.key, "0110");
    ASSERT_EQ(q1.options.size(), 4u);
    EXPECT_TRUE(q1.options[1].inKey && q1.options[2].inKey && !q1.options[0].inKey);
    // All five runs chose option 2, since the wrong pick "0100" holds it, and four chose option 3,
    // giving 1.0 and 0.8.
    EXPECT_DOUBLE_EQ(q1.options[1].all, 1.0);
    EXPECT_DOUBLE_EQ(q1.options[2].all, 0.8);
    // A third of five runs is one run, A. The lower group is D, the first of D and E at 25 %, and
    // D answered right, so option 3's share is 1.0 in both groups.
    EXPECT_EQ(q1.upperRuns, 1u);
    EXPECT_DOUBLE_EQ(q1.options[2].upper, 1.0);
    EXPECT_DOUBLE_EQ(q1.options[2].lower, 1.0);

    // The common wrong answers, as typed (the apostrophe guarding "-5" taken off).
    using Counts = std::vector<std::pair<std::string, std::size_t>>;
    // D and E both typed "ЕЖ". The tie in question 3 keeps both answers, each with a count of 1.
    EXPECT_EQ(questionNo(a, 2).topWrong, (Counts{{"ЕЖ", 2}}));
    EXPECT_EQ(questionNo(a, 3).topWrong, (Counts{{"-5", 1}, {"7", 1}}));
    EXPECT_EQ(questionNo(a, 4).topWrong, (Counts{{"02.01.2000", 2}, {"03.01.2000", 1}}));
    EXPECT_TRUE(questionNo(a, 1).topWrong.empty()); // options are shown by their shares

    // Every skipped row, where it is and why.
    std::map<long, std::string> results, answers;
    // Problems are told apart by file name and keyed by line, so each reason is checked where it
    // belongs.
    for (const auto& p : a.problems) {
        (p.file.ends_with("-answers.csv") ? answers : results)[p.line] = p.reason;
    }
    // Four results rows (7 to 10) and six answers rows (22 to 27).
    EXPECT_EQ(a.problemCount, 10u);
    EXPECT_EQ(results[7], "неверное число полей");
    EXPECT_EQ(results[8], "строка другого теста");
    EXPECT_NE(results[9].find("изменена вручную"), std::string::npos);
    EXPECT_NE(results[10].find("повтор"), std::string::npos);
    EXPECT_NE(answers[22].find("повтор"), std::string::npos);
    EXPECT_NE(answers[23].find("не подряд"), std::string::npos);
    EXPECT_NE(answers[24].find("изменена вручную"), std::string::npos);
    EXPECT_EQ(answers[25], "строка другого теста");
    EXPECT_EQ(answers[26], "слишком длинное поле или строка");
    EXPECT_EQ(answers[27], "незакрытые кавычки");
}

TEST(Analysis, TheReportEscapesWhatCandidatesTyped) {
    HandExample ex;
    const std::string html = reportHtml(ex.analyse(), "13.12.2026 10:00");
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(html.find("<svg"), std::string::npos);
    // alpha = 8/17 = 0.4706, shown with two decimals and a comma.
    EXPECT_NE(html.find("0,47"), std::string::npos); // alpha with a decimal comma
    // The ten skipped rows of the hand example.
    EXPECT_NE(html.find("Пропущено строк: <b>10</b>"), std::string::npos);
    EXPECT_EQ(html.find("http://"), html.find("http://www.w3.org/2000/svg")); // nothing fetched
    // A control byte becomes a space and "<" its entity. A byte that cannot start UTF-8 becomes
    // the replacement character U+FFFD, and the valid two-byte sequence stays.
    EXPECT_EQ(escapeHtml("a\x01<\xFF\xD0\x96"), "a &lt;\xEF\xBF\xBD\xD0\x96");
}

// On a Russian desktop (decimal comma in the process's locale, as Qt sets it) the figures keep their comma and
// the pictures' coordinates their point.
TEST(Analysis, TheReportIsTheSameUnderARussianLocale) {
    HandExample ex;
    const Analysis a = ex.analyse();
    // Rendered under the current locale first, as the reference.
    const std::string before = reportHtml(a, "x");
    // Copied into a string because the pointer setlocale returns may be overwritten by the next
    // setlocale call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "ru_RU.UTF-8") == nullptr) {
        GTEST_SKIP() << "the ru_RU.UTF-8 locale is not installed";
    }
    const std::string after = reportHtml(a, "x");
    // Restored before the checks, so this test's locale never reaches the tests run after it,
    // whether the checks pass or not.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(after, before);
    EXPECT_EQ(decimal(-0.25, 1), "-0,2");
    // -0.01 rounds to zero and loses its minus sign.
    EXPECT_EQ(decimal(-0.01, 1), "0,0");
}

TEST(Analysis, ReliabilityOnlyOverRunsGivenTheSameQuestions) {
    TempDir tmp;
    std::string answers = kBom + kAnswersHeading;
    // 12 runs get questions 1-3, 12 get 1, 2 and 4, and 3 get 1, 3 and 4: ability grows with the run's number.
    const int sets[3][3] = {{1, 2, 3}, {1, 2, 4}, {1, 3, 4}};
    const int sizes[3] = {12, 12, 3};
    int run = 0;
    for (int s = 0; s < 3; ++s) {
        for (int i = 0; i < sizes[s]; ++i, ++run) {
            for (int j = 0; j < 3; ++j) {
                // Deterministic, so every run of the test writes the same table. With i % 6 the
                // threshold cycles from 3 to 8 within each set.
                const bool right = (run * 7 + j * 5) % 11 < 3 + (i % 6);
                answers +=
                    answer("r" + std::to_string(run), "N", sets[s][j], "текст", right ? 2 : 1, right ? "A" : "B");
            }
        }
    }
    spit(tmp.path() / "T-answers.csv", answers);
    ReportOptions o;
    o.folders = {tmp.path()};
    std::string error;
    const auto a = analyse(o, error);
    ASSERT_TRUE(a) << error;
    // Three distinct sets of questions. The reliability list holds only the two sets with 12 runs
    // each, and the 3 runs of the third set are counted apart.
    EXPECT_EQ(a->questionSets, 3u);
    ASSERT_EQ(a->reliability.size(), 2u);
    EXPECT_EQ(a->reliability[0].runs, 12u);
    EXPECT_EQ(a->reliability[0].questions, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(a->reliability[1].questions, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(a->runsWithoutReliability, 3u);
    EXPECT_NE(a->reliabilityNote.find("разные наборы вопросов"), std::string::npos);
    EXPECT_NE(a->notes.size(), 0u); // runs without a results row are noted
}

// A run whose two rows disagree (one of them changed by hand) and runs found in one table only are noted.
TEST(Analysis, RunsTheTwoTablesDisagreeOnAreNoted) {
    TempDir tmp;
    // k1's answers give one right and one wrong, but its results row claims 2 right. k3 has
    // answers only, and k2 a results row only.
    spit(tmp.path() / "T-answers.csv", kBom + kAnswersHeading + answer("k1", "A", 1, "текст", 2, "X") +
                                           answer("k1", "A", 2, "текст", 1, "Y") +
                                           answer("k3", "C", 1, "текст", 2, "X"));
    spit(tmp.path() / "T.csv", kBom + kResultsHeading +
                                   result("k1", "A", "09:00:00", "09:05:00", 2, 0, 0, "100.0", "5") +
                                   result("k2", "B", "09:00:00", "09:05:00", 1, 1, 0, "50.0", "3"));
    ReportOptions o;
    o.folders = {tmp.path()};
    std::string error;
    const auto a = analyse(o, error);
    ASSERT_TRUE(a) << error;
    // k1, k2 and k3, each counted once though found in different tables.
    EXPECT_EQ(a->runs.size(), 3u);
    // One note per discrepancy, in the order checked below.
    ASSERT_EQ(a->notes.size(), 3u);
    EXPECT_NE(a->notes[0].find("не совпадает с таблицей ответов"), std::string::npos) << a->notes[0];
    EXPECT_NE(a->notes[1].find("только в таблице ответов"), std::string::npos) << a->notes[1];
    EXPECT_NE(a->notes[2].find("без строк в таблице ответов"), std::string::npos) << a->notes[2];
}

TEST(Analysis, NothingToAnalyseSaysWhy) {
    TempDir tmp;
    ReportOptions o;
    o.folders = {tmp.path()};
    std::string error;
    // An empty folder: no tables at all.
    EXPECT_FALSE(analyse(o, error));
    EXPECT_NE(error.find("нет таблиц"), std::string::npos);
    spit(tmp.path() / "A.csv", kBom + kResultsHeading);
    spit(tmp.path() / "B-answers.csv", kBom + kAnswersHeading);
    // A and B each have a table, so the program is ambiguous and the error names both.
    EXPECT_FALSE(analyse(o, error));
    EXPECT_NE(error.find("нескольких тестов: A B"), std::string::npos);
    o.program = "A";
    // Choosing A settles that, but A's results table has only its heading.
    EXPECT_FALSE(analyse(o, error));
    EXPECT_NE(error.find("ни одного"), std::string::npos);
    // A table whose heading is neither of the two known ones; analysing it fails.
    spit(tmp.path() / "C.csv", "что-то другое\r\n1\r\n");
    o.program = "C";
    EXPECT_FALSE(analyse(o, error));
}

// The figures against an independent computation with numpy, on 300 random runs of 12 questions: 200 runs get
// every question, the others a random 8 of them; one question is keyed wrong (the strong miss it).
TEST(Analysis, AgreesWithAnIndependentComputation) {
    // Debian's numpy goes with Debian's python.
    if (std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3-numpy is not installed";
    }
    TempDir tmp;
    std::string answers = kBom + kAnswersHeading;
    unsigned seed = 12345;
    // A linear congruential generator with a fixed seed, so the table is the same on every run. It
    // yields values from 0 to 0.9999 in steps of 1/10000.
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % 10000 / 10000.0;
    };
    for (int r = 0; r < 300; ++r) {
        const double ability = next();
        std::vector<int> qs;
        for (int q = 1; q <= 12; ++q) {
            qs.push_back(q);
        }
        // Runs 200 to 299 drop random questions until 8 of the 12 remain. next() is below 1, so
        // the index stays below the size.
        if (r >= 200) {
            while (qs.size() > 8) {
                qs.erase(qs.begin() + static_cast<long>(next() * static_cast<double>(qs.size())));
            }
        }
        for (const int q : qs) {
            // Question 7 is answered right more often by weaker runs, the pattern of a wrong key.
            // The others get easier with ability and shift by 0.03 per question number.
            const double p = q == 7 ? 1 - ability : 0.15 + 0.7 * ability + (q - 6) * 0.03;
            // First a 5 % chance of no answer, then a second draw against p decides right or
            // wrong.
            const int verdict = next() < 0.05 ? 0 : next() < p ? 2 : 1;
            answers += answer("r" + std::to_string(r), "N", q, "число", verdict, verdict ? "1" : "");
        }
    }
    spit(tmp.path() / "T-answers.csv", answers);
    ReportOptions o;
    o.folders = {tmp.path()};
    // The analysis and the script are both given 30 as the minimum of runs for reliability.
    o.minRunsForReliability = 30;
    std::string error;
    const auto a = analyse(o, error);
    ASSERT_TRUE(a) << error;

    // The script reads the same table and prints one line per question and one for reliability.
    const std::string command = "/usr/bin/python3 " KV_SOURCE_DIR "/tests/analysis/independent_stats.py " +
                                (tmp.path() / "T-answers.csv").string() + " 30";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr) {
        out += buf;
    }
    // A nonzero exit of the script fails the test with its output shown.
    ASSERT_EQ(::pclose(pipe), 0) << out;
    std::istringstream lines(out);
    std::string tag;
    int questions = 0, alphas = 0;
    // Lines tagged "Q" carry a question's number, facility and discrimination. Any other tag
    // carries the reliability: runs, question count, alpha and standard deviation.
    while (lines >> tag) {
        if (tag == "Q") {
            int n = 0;
            std::string facility, disc;
            lines >> n >> facility >> disc;
            const auto& q = questionNo(*a, n);
            EXPECT_NEAR(q.facility, std::stod(facility), 1e-9) << n;
            ASSERT_TRUE(q.discrimination) << n;
            EXPECT_NEAR(*q.discrimination, std::stod(disc), 1e-9) << n;
            // Only question 7, keyed against ability, may be flagged as a key error.
            EXPECT_EQ(hasFlag(q, "ошибка в ключе"), n == 7) << n;
            ++questions;
        } else {
            std::size_t runs = 0, k = 0;
            std::string alpha, sd;
            lines >> runs >> k >> alpha >> sd;
            ASSERT_EQ(a->reliability.size(), 1u);
            EXPECT_EQ(a->reliability[0].runs, runs);
            EXPECT_EQ(a->reliability[0].questions.size(), k);
            EXPECT_NEAR(*a->reliability[0].alpha, std::stod(alpha), 1e-9);
            EXPECT_NEAR(a->reliability[0].sd, std::stod(sd), 1e-9);
            ++alphas;
        }
    }
    // Every question and exactly one reliability line must have been read, so a script that prints
    // less does not pass.
    EXPECT_EQ(questions, 12);
    EXPECT_EQ(alphas, 1);
}
