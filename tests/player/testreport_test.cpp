// The command-line description of a test program and of a container file.

#include "fixture.h"

#include "core/state.h"
#include "player/testreport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace kv::player {
namespace {

using playertest::Fixture;
using playertest::TempDir;

// Points the system temporary folder at a private one while it lives.
class TmpdirOverride {
public:
    // Remembers any previous TMPDIR so the destructor can put it back. Scratch folders made while
    // this object lives go under dir.
    explicit TmpdirOverride(const std::string& dir) {
        if (const char* old = std::getenv("TMPDIR")) {
            old_ = old;
        }
        ::setenv("TMPDIR", dir.c_str(), 1);
    }
    // TMPDIR is restored if it was set before, and unset if it was not, so later tests see the
    // environment they started with.
    ~TmpdirOverride() {
        if (old_) {
            ::setenv("TMPDIR", old_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

private:
    // This is empty when TMPDIR was not set at construction.
    std::optional<std::string> old_;
};

// Counts matches that do not overlap, since each search resumes after the previous match. For
// example, "aaaa" holds "aa" twice, not three times.
std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
        ++n;
    }
    return n;
}

// The comment field carries the title and the section list. "1:Механика:2:1:10*" reads as section
// 1, 2 questions, 1 asked, 10 minutes, as kHead prints it.
Fixture sample() {
    Fixture f;
    f.comment = "Физика: 7 класс:Kvarton-QZ=3.5=pk10~htmdb!!1:Механика:2:1:10*2:Оптика:1:1:5*"_w;
    // Index rows are separated by "|": number, section, number in section, points, type, key,
    // sound, plan. The points "2.50" of question 2 are reported as Q_BALL=3 in kQuestions.
    f.index = "1|1|1|2 | |011| | | |\r\n2|1|2|2.50 |S|Париж|ring.wav |room.png | |\r\n3|2|1|1 |N|5=7| | | |"_w;
    f.content = playertest::makeContent("<style></style></head>\r\n", "<p>d</p>", {"<p>a</p>", "<p>b</p>", "<p>c</p>"},
                                        "PROC:85=Отлично:50=Зачёт"_w);
    f.media = {{"ring.wav", "RIFF"}, {"room.png", "PNG"}};
    // CMD_ 3 and T_STAT true are stored in the program. The INI file written by the first test
    // must then win over the stored T_STAT.
    f.settings->setN(0, "CMD_", 3);
    f.settings->setL(0, "T_STAT", true);
    return f;
}

// One line is printed per record in index order, with text fields quoted. An empty type prints as
// " ", and empty sound and plan fields print as "".
const char* const kQuestions = "Вопросы: 3\n"
                               "  Q_NUM=1 Q_SECT=1 Q_NUMSECT=1 Q_BALL=2 A_TYPE=\" \" A_TRUE=\"011\" F_WAVE=\"\" "
                               "F_PLAN=\"\"\n"
                               "  Q_NUM=2 Q_SECT=1 Q_NUMSECT=2 Q_BALL=3 A_TYPE=\"S\" A_TRUE=\"Париж\" "
                               "F_WAVE=\"ring.wav\" F_PLAN=\"room.png\"\n"
                               "  Q_NUM=3 Q_SECT=2 Q_NUMSECT=1 Q_BALL=1 A_TYPE=\"N\" A_TRUE=\"5=7\" F_WAVE=\"\" "
                               "F_PLAN=\"\"\n";

// The grading rule and its thresholds come from the content's result line, followed by the media
// names.
const char* const kTail = "Оценка: PROC\n"
                          "  85 = Отлично\n"
                          "  50 = Зачёт\n"
                          "Файлы:\n"
                          "  ring.wav\n"
                          "  room.png\n";

const char* const kHead = "Тест: Физика\n"
                          "Разделы:\n"
                          "  1: Механика; вопросов 2, задавать 1, минут 10\n"
                          "  2: Оптика; вопросов 1, задавать 1, минут 5\n";

TEST(InspectTest, ProgramIsDescribedWithItsOverriddenSettings) {
    TempDir tmp;
    TmpdirOverride tmpdir(tmp.sub("system-tmp"));
    const std::string program = tmp.file("Physics_1");
    // TMPDIR points at system-tmp while the command runs, so its scratch folder can be inspected
    // afterwards.
    playertest::buildProgram(sample(), program, tmp.sub("work"));
    // The INI file beside the program switches the statistics off.
    playertest::spit(tmp.file("Kvarton.ini"), "[test]\r\nT_STAT=0\r\n");

    std::ostringstream out;
    EXPECT_EQ(inspectCommand(program, out), 0);
    const std::string text = out.str();
    // The report must start with exactly the title and section lines.
    EXPECT_EQ(text.substr(0, std::string(kHead).size()), kHead);
    EXPECT_NE(text.find("Настройки:\n  STYLE_ = 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  T_STAT = false\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  CMD_ = 3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  Q_SEL = 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  TITLE_ = \"Тестирование знаний\"\n"), std::string::npos) << text;
    // The question lines must be followed directly by the grading and file lines.
    EXPECT_NE(text.find(std::string(kQuestions) + kTail), std::string::npos) << text;
    // The command's own scratch folder is gone; only the shared parent of scratch folders stays.
    EXPECT_EQ(playertest::folderListing(tmp.dir() + "system-tmp"), std::vector<std::string>{"kvts"});
    EXPECT_TRUE(playertest::folderListing(tmp.dir() + "system-tmp/kvts").empty());
}

// A bare container has no settings resource, so the whole output is predictable and compared
// exactly.
TEST(InspectTest, ContainerFileIsDescribedWithoutSettings) {
    TempDir tmp;
    const std::string pkd = tmp.file("Physics.PKD");
    playertest::buildArchive(sample(), pkd, tmp.sub("work"));
    std::ostringstream out;
    EXPECT_EQ(inspectCommand(pkd, out), 0);
    // In place of the settings block, a single line says there are none for a .pkd file.
    EXPECT_EQ(out.str(), std::string(kHead) + "Настройки: нет (файл .pkd)\n" + kQuestions + kTail);
}

TEST(InspectTest, FailuresExitWithOneAndTheReason) {
    TempDir tmp;
    TmpdirOverride tmpdir(tmp.sub("system-tmp"));
    playertest::spit(tmp.file("Kvarton"), "a program without a test");
    Fixture damaged = sample();
    // The content entry is replaced so the package cannot be unpacked.
    damaged.rawContentEntry = "%QUE0%TEST";
    playertest::buildProgram(damaged, tmp.file("Damaged"), tmp.sub("work"));
    Fixture noSettings = sample();
    // Extra bytes are passed to the builder, and this case expects the damaged-settings reason.
    playertest::buildProgram(noSettings, tmp.file("BadSettings"), tmp.sub("work2"), std::string("\x03junk"));

    // Each case pairs a path with a piece of the reason expected in the output. A missing file
    // with no extension and a missing .pkd give different wording.
    const std::pair<std::string, std::string> cases[] = {
        {tmp.file("Kvarton"), "Программа Kvarton не содержит теста.\r\nЗапуск теста невозможен.\n"},
        {tmp.file("Missing"), "Отсутствует файл "},
        {tmp.file("Missing.pkd"), "Отсутствует файл теста "},
        {tmp.file("Damaged"), "не удаётся распаковать содержание теста"},
        {tmp.file("BadSettings"), "Файл настроек теста повреждён"},
    };
    for (const auto& [path, reason] : cases) {
        std::ostringstream out;
        EXPECT_EQ(inspectCommand(path, out), 1) << path;
        EXPECT_NE(out.str().find(reason), std::string::npos) << path << ": " << out.str();
    }
    // Even after failures, no scratch folder is left under the shared parent.
    EXPECT_TRUE(playertest::folderListing(tmp.dir() + "system-tmp/kvts").empty());
}

// The analysis with the test program at hand: the tables named after the program, the questions' opening words,
// keys and section names from the test, and rows of questions the test does not have skipped.
TEST(AnalysisReportTest, TheProgramGivesTheQuestionsAndRulesOutOtherTestsRows) {
    TempDir tmp;
    TmpdirOverride tmpdir(tmp.sub("system-tmp"));
    const std::string program = tmp.file("Physics_1");
    playertest::buildProgram(sample(), program, tmp.sub("work"));
    const std::string docum = tmp.sub("DOCUM");
    // The answer table starts with a UTF-8 byte order mark and a semicolon-separated header, the
    // layout the report reads.
    std::string answers = "\xEF\xBB\xBF"
                          "Ключ прогона;Дата;Группа;Фамилия Имя Отчество;Тест;Раздел;Название раздела;Вопрос;"
                          "Тип ответа;Результат;Попыток;Секунд;Подсказка;Баллов за вопрос;Баллов получено;Ответ\r\n";
    // row builds one answer line. The run key is "k" and the number; a right answer scores 2 of 2
    // and a wrong one 0 of 2.
    const auto row = [](int run, int q, const char* type, bool right, const char* given) {
        return "k" + std::to_string(run) + ";13.12.2026;7А;Ученик;Физика;1;;" + std::to_string(q) + ";" + type + ";" +
               (right ? "верно;1;10;нет;2;2;" : "неверно;1;10;нет;2;0;") + given + "\r\n";
    };
    // Four runs, k0 to k3. Question 1 is right in runs 0 and 2, and question 2 in runs 0 to 2.
    for (int r = 0; r < 4; ++r) {
        answers += row(r, 1, "выбор", r % 2 == 0, r % 2 == 0 ? "011" : "010");
        answers += row(r, 2, "текст", r < 3, r < 3 ? "ПАРИЖ" : "ЛИОН");
    }
    // Neither k9 row matches the test, which gives the 2 skipped rows and still only 4 runs in the
    // summary.
    answers += row(9, 4, "текст", true, "X"); // no question 4 in this test
    answers += row(9, 3, "текст", true, "X"); // question 3 asks for a number
    playertest::spit(docum + "Physics_1-answers.csv", answers);
    // The table is picked by the program's name, so only the Physics_1 file is read.
    playertest::spit(docum + "Other_1-answers.csv", answers); // another program's table is not read

    // The report searches the listed folders for the table named after the program.
    const AnalysisReport report = analysisReport({tmp.dir()}, program);
    ASSERT_TRUE(report.ok) << report.summary;
    EXPECT_EQ(report.table, "Physics_1");
    EXPECT_EQ(report.summary, "Прогонов: 4, вопросов: 2, пропущено строк: 2");
    EXPECT_NE(report.html.find("Анализ теста «Физика»"), std::string::npos);
    EXPECT_NE(report.html.find("<b>2</b> b</td>"), std::string::npos); // the question's opening words
    EXPECT_NE(report.html.find("<td>Париж</td>"), std::string::npos);  // its key as the test states it
    EXPECT_NE(report.html.find("<td>Механика</td>"), std::string::npos);
    EXPECT_EQ(occurrences(report.html, "строка другого теста"), 3u); // the count, and the two rows listed

    const AnalysisReport missing = analysisReport({tmp.dir()}, tmp.file("Missing"));
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.summary.find("Отсутствует файл"), std::string::npos) << missing.summary;
    // tableName drops the extension, whatever its case, and keeps Cyrillic names unchanged.
    EXPECT_EQ(tableName(tmp.file("Physics_1.EXE")), "Physics_1");
    EXPECT_EQ(tableName(tmp.file("Физика.pkd")), "Физика");
}

} // namespace
} // namespace kv::player
