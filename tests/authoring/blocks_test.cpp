// Readers of the document-level blocks, the question details and the answer types.

#include "authoring/blocks.h"
#include "core/cp1251.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kv::authoring;
using kv::core::toUtf8;

// Each section is five ':'-separated fields ending in '*'. readSections takes the HTML around the
// [SECTION] tags, so the paragraph and "<br>" markup does not leak into the second name. "7.5"
// keeps one decimal digit.
TEST(Sections, ReadsTheFiveFields) {
    const auto list = readSections("<p>[SECTION]1:Basics:2:2:10*<br>12: Two words :5:0:7.5*[SECTION]</p>");
    ASSERT_TRUE(list.ok()) << toUtf8(list.error);
    ASSERT_EQ(list.sections.size(), 2u);
    EXPECT_EQ(list.sections[0].number.value, 1);
    EXPECT_EQ(list.sections[0].name, "Basics");
    EXPECT_EQ(list.sections[0].count.value, 2);
    EXPECT_EQ(list.sections[0].select.value, 2);
    EXPECT_EQ(list.sections[0].minutes.value, 10);
    EXPECT_EQ(list.sections[1].name, " Two words "); // blanks inside kept
    EXPECT_EQ(list.sections[1].minutes.decimals, 1);
    // findSection matches on the section number and returns a pointer into the list, or null when
    // no section has it.
    EXPECT_EQ(findSection(list.sections, 12), &list.sections[1]);
    EXPECT_EQ(findSection(list.sections, 3), nullptr);
}

// Each case gives the error expected (empty means accepted) and the sections then kept. Whenever
// an error is reported, no section is expected to be kept.
TEST(Sections, ErrorsAndScraps) {
    const struct {
        const char* content;
        std::string_view error; // empty: accepted
        std::size_t count;
    } cases[] = {
        {"1:Basics:2:2:10", "Отсутствует разделитель \"*\" в секции [SECTION]"_w, 0},
        {"1:Basics:2:2:10*", "", 1},
        {"1:A:1:0:5* ab *2:B:1:0:5*", "", 2}, // a piece of five characters or fewer is ignored
        {"1:Basics:2:0:10*2:B:3:5*", "Ошибка числа параметров раздел 2 секции [SECTION]"_w, 0},
        {"1:A::2:0:10*", "Ошибка числа параметров раздел 1 секции [SECTION]"_w, 0},
        {"1:A:2:0:10::*", "Ошибка числа параметров раздел 1 секции [SECTION]"_w, 0},
        {"***", "Отсутствует секция [SECTION]"_w, 0},
        {"1:Basics:2:3:10*", "Basics\r\nЧисло вопросов Выбрать > Всего"_w, 0},
        {"1:\"a*b\":2:0:10*", "", 1}, // quotes protect the separator
        {"1:A:2:0:10*2:B:1:0:5*", "", 2},
        {"99:A:2:0:10*", "", 1},
        {"100:A:2:0:10*", "A\r\nНомер раздела вне пределов от -9 до 99"_w, 0}, // the player could not hold it
    };
    for (const auto& c : cases) {
        // parseSections takes the bare content between the tags, unlike readSections, which must
        // find the block in HTML first.
        const auto list = parseSections(c.content);
        EXPECT_EQ(list.error, c.error) << c.content;
        EXPECT_EQ(list.sections.size(), c.count) << c.content;
    }
    // Four ":" with two adjacent: the empty field is skipped and the later fields move up.
    const auto skip = parseSections("1::A:2:0*");
    ASSERT_TRUE(skip.ok());
    EXPECT_EQ(skip.sections[0].name, "A");
    EXPECT_EQ(skip.sections[0].minutes.value, 0);
}

// Items count the mode word plus each entry: "PROC:80=good:50=fair:0=poor" gives 1 + 3 = 4. Items
// are still counted when the rule is refused, as with thresholds 0, 50, 0 or the entry "good" with
// no '='. The mode is matched case-sensitively and only at the start, so "BALLS" passes and "ball"
// does not.
TEST(GradingRule, ModesAndEntries) {
    const struct {
        const char* content;
        std::string_view error;
        std::size_t items;
    } cases[] = {
        {"", "", 0}, // no [RESULT]: no grade
        {"PROC:80=good:50=fair:0=poor", "", 4},
        {"BALL:10=ok:0=bad", "", 3},
        {"BALLS:10=ok", "", 2}, // begins with the word
        {"ball:10=ok", "Тип расчет оценки секция [RESULT] - \"BALL\" либо \"PROC\""_w, 2},
        {"PROC:0=good:50=fair:0=poor", "Отсутствует или неверная секция [RESULT]"_w, 4},
        {"PROC:good:0=poor", "Отсутствует или неверная секция [RESULT]"_w, 3},
        {"PROC:80=\"a:b\":0=c", "", 3},
    };
    for (const auto& c : cases) {
        const auto rule = parseGradingRule(c.content);
        EXPECT_EQ(rule.error, c.error) << c.content;
        EXPECT_EQ(rule.items.size(), c.items) << c.content;
    }
    // The rule spans two paragraphs; readGradingRule drops the markup and line break between
    // "good:" and "50" and gives one line.
    const auto rule = readGradingRule("[RESULT]<p>PROC:80=good:</p>\r\n<p>50=fair:0=poor</p>[RESULT]");
    EXPECT_EQ(rule.text(), "PROC:80=good:50=fair:0=poor");
}

TEST(GradingRule, PlayerReadsGrades) {
    // The player's parser splits each entry at '=' into a numeric threshold and its text, keeping
    // the entries in order. An empty string yields no grades.
    const auto list = parseGradeList("BALL:90=Отлично:70=Хорошо:0=Плохо"_w);
    EXPECT_EQ(list.mode, "BALL");
    ASSERT_EQ(list.grades.size(), 3u);
    EXPECT_EQ(list.grades[0].threshold, 90);
    EXPECT_EQ(list.grades[0].text, "Отлично"_w);
    EXPECT_EQ(list.grades[2].threshold, 0);
    EXPECT_EQ(list.grades[2].text, "Плохо"_w);
    EXPECT_TRUE(parseGradeList("").grades.empty());
}

// The three fields are answer, points and section. ownLineBreak is expected only when the block is
// absent altogether.
TEST(Details, ThreeFields) {
    const struct {
        const char* content;
        std::string_view problem;
        bool ownLineBreak;
        const char* answer;
        double points;
        double section;
    } cases[] = {
        {"011:2:1", "", false, "011", 2, 1},
        {" SParis :1.5:3", "", false, "SParis", 1.5, 3},
        {"", " Отсутствует секция [DETAIL]"_w, true, "", 0, 0},
        {"011:2", "Неверное число параметров в секции [DETAIL]"_w, false, "", 0, 0},
        {"S1:2:3:4", "Неверное число параметров в секции [DETAIL]"_w, false, "", 0, 0},
        {"1:2:1", "Отсутствует информация об ответе"_w, false, "1", 2, 1}, // a one-character mask
        // An empty field is skipped and the next ones move up.
        {":2:1", "Отсутствует информация об ответе"_w, false, "2", 1, 0},
        {"011:999.4:1", "", false, "011", 999.4, 1},
        {"011:999.5:1", "Число баллов вне пределов от -99 до 999 в секции [DETAIL]"_w, false, "011", 999.5, 1},
        {"011:-100:1", "Число баллов вне пределов от -99 до 999 в секции [DETAIL]"_w, false, "011", -100, 1},
    };
    // Trace for ":2:1": the empty first field is dropped, so "2" becomes the answer and "1" the
    // points, and section gets no field and stays 0. The one-character answer is then reported.
    for (const auto& c : cases) {
        const auto d = parseDetails(c.content);
        EXPECT_EQ(d.problem.text, c.problem) << c.content;
        EXPECT_EQ(d.problem.ownLineBreak, c.ownLineBreak) << c.content;
        // When a problem is reported and no answer was read, the parsed values are not compared,
        // because the test pins nothing for them.
        if (c.problem.empty() || !d.answer.empty()) {
            EXPECT_EQ(d.answer, c.answer) << c.content;
            EXPECT_EQ(d.points.value, c.points) << c.content;
            EXPECT_EQ(d.section.value, c.section) << c.content;
        }
    }
}

// Runs splitAnswer and then checkAnswer with the plan file name, and returns each problem's text
// in UTF-8 so the cases can use plain literals. An empty result means the answer passed.
std::vector<std::string> problems(const char* field, const char* plan = "") {
    std::vector<std::string> out;
    for (const auto& p : checkAnswer(splitAnswer(field), plan)) {
        out.push_back(toUtf8(p.text));
    }
    return out;
}

using V = std::vector<std::string>;

TEST(Answers, TypeLetterAndText) {
    // A leading capital letter becomes the type and the rest is trimmed. Any other first character
    // makes the whole field an option-choice mask, kept untrimmed.
    EXPECT_EQ(splitAnswer("S Paris ").type, 'S');
    EXPECT_EQ(splitAnswer("S Paris ").text, "Paris");
    EXPECT_EQ(splitAnswer("0110").type, kOptionChoice);
    EXPECT_EQ(splitAnswer("0110").text, "0110");
    EXPECT_EQ(splitAnswer("s1").type, kOptionChoice); // lower case is no type letter
    // For type R the index keeps only the digits 1 to 9: "3, 1, 2 0" gives "312", losing
    // separators, blanks and the 0. An S answer is indexed as its text.
    EXPECT_EQ(indexAnswer(splitAnswer("R 3, 1, 2 0")), "312");
    EXPECT_EQ(indexAnswer(splitAnswer("S a, b")), "a, b");
}

// Several problems can come from one field, in a fixed order. For example, "0000000000" gets both
// the no-correct-answer problem and the length problem, and a P answer without a plan gets the
// missing-PLAN problem as well.
TEST(Answers, ChecksByType) {
    const struct {
        const char* field;
        const char* plan;
        V expected;
    } cases[] = {
        {"SParis==Париж", "", {}},
        {"S ", "", {" Тип S - Не соответствует ответу"}},
        {"N3.5", "", {}},
        {"N0", "", {}},
        {"N0abc=-5", "", {}}, // beginning with "0": nothing is checked
        {"Nabc", "", {" Тип N - Не соответствует ответу"}},
        {"N5=10", "", {}},
        {"N10=5", "", {" Тип N - Неверно выбран диапазон "}},
        {"D31.12.2024", "", {}},
        {"D31.02.2024", "", {" Тип D - Не соответствует ответу"}},
        {"R3, 1, 2", "", {}},
        {"R1234567891", "", {" Тип R - Неверный формат ответа >9 символов"}},
        {"R1,2,3,4,5,6,7,8,9,0", "", {}},
        {"R, 0", "", {" Тип R - Не соответствует ответу"}}, // no digit 1 to 9 is left
        {"I\t", "", {" Тип I - Не соответствует ответу"}},  // empty after trimming
        {"IВАБ", "", {}},
        {"I312", "", {}},
        {"IА1", "", {" Тип I - Не соответствует ответу"}},
        {"I102", "", {" Тип I - Не соответствует ответу"}},
        {"IАБК", "", {" Тип I - Не соответствует ответу"}}, // a letter outside the nine
        {"I1234567890", "", {" Тип I - Неверный формат ответа >9 символов"}},
        {"P10 20  30 40", "plan.png", {}},
        {"P10 20 30", "plan.png", {" Тип P - Не соответствует ответу"}},
        {"P10 20 30", "", {" Тип P - Не соответствует ответу", " Тип P -  Отсутствует PLAN"}},
        {"V2=a,b,c", "", {}},
        {"Va,b,c", "", {" Тип V -  Отсутствует \" = \"", " Тип V -  Отсутствует правильный ответ"}},
        {"V2=", "", {" Тип V -  Отсутствует список"}},
        {"Z5,7=1,2*3,4", "", {}},
        {"Z5,\"7,8\"=1,2*3,4", "", {}},
        {"Z5,7=1,2", "", {" Тип Z -  Отсутствует Значения ответы"}},
        {"Z5,7", "", {" Тип Z -  Отсутствует Значения ответы"}},
        {"011", "", {}},
        {"000", "", {" Отсутствует правильный ответ"}},
        {"0000000001", "", {" Неверный формат ответа >9"}},
        {"0000000000", "", {" Отсутствует правильный ответ", " Неверный формат ответа >9"}},
        {"012", "", {" Неверный формат ответа"}},
        {"sParis", "", {" Неверный формат ответа"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(problems(kv::core::fromUtf8(c.field).c_str(), c.plan), c.expected) << c.field;
    }
}

TEST(Media, AllowedFormats) {
    // The extension is matched without regard to case ("Mp4"). "jpeg" is not among the plan
    // formats, and a name with no extension is refused.
    EXPECT_TRUE(mediaFormatAllowed("sound.wav", kSoundFormats));
    EXPECT_TRUE(mediaFormatAllowed("clip.Mp4", kClipFormats));
    EXPECT_FALSE(mediaFormatAllowed("plan.jpeg", kPlanFormats));
    EXPECT_FALSE(mediaFormatAllowed("a", kPlanFormats));
}

TEST(Header, TestName) {
    // The non-breaking space entity turns into a blank and the trailing line break is trimmed,
    // while "&amp;" stays an entity. A header holding only a blank gives an empty name.
    EXPECT_EQ(readTestName("<p>[HEADER]Tom&nbsp;&amp; Jerry\r\n[HEADER]</p>"), "Tom &amp; Jerry");
    EXPECT_EQ(readTestName("[HEADER] [HEADER]"), "");
}

} // namespace
