// The parts of the key check that need no control: the keys no candidate can answer from whatever is entered,
// the test and section names a ":" or "*" cuts apart. The keys driven through the entry controls are in
// tests/player_ui/keycheck_test.cpp.

#include "core/cp1251.h"
#include "core/questiontable.h"
#include "player/keycheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::player {
namespace {

TEST(KeyCheck, KeysNoCandidateCanAnswerFrom) {
    const struct {
        std::string type, key;
        std::string problem; // a part of the problem; empty: the key is to be tried in the controls
    } cases[] = {
        {" ", "0110", ""},
        {" ", "000", "нет ни одной «1»"_w},
        {" ", "0000000001", "нет ни одной «1»"_w}, // the tenth option has no tile
        {"S", "", "ключ пуст"_w},
        {"N", "9,8", ""}, // the number box decides
        {"D", "01.09.2024", ""},
        {"D", "01.09.24", "не дата"_w},
        {"R", "", "ключ пуст"_w},
        {"V", "2=Красный,Синий"_w, ""},
        {"V", "7=Да,Нет"_w, "не указывает ни на один элемент"_w},
        {"V", "Да,Нет"_w, "не указывает ни на один элемент"_w},
        {"Z", "5,6=2,3*3", ""}, // the filled-in page decides
        {"Z", "5", "ни у одного варианта нет значений"_w},
        {"P", "100 50 20 10", ""},
        {"P", "1 2", "не четыре числа"_w},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(core::toUtf8(c.type + c.key));
        core::Question q;
        q.A_TYPE = c.type;
        q.A_TRUE = c.key;
        const auto p = keyProblem(q);
        ASSERT_EQ(p.has_value(), !c.problem.empty()) << (p ? core::toUtf8(p->problem) : "");
        if (p) {
            EXPECT_NE(p->problem.find(c.problem), std::string::npos) << core::toUtf8(p->problem);
            EXPECT_FALSE(p->hint.empty());
        }
    }
    KeyProblem p{18, "Вопрос 18"_w, "в ключе «000» нет ни одной «1»"_w, "Отметьте"_w};
    EXPECT_EQ(core::toUtf8(problemLine(p)), "Вопрос 18 «Вопрос 18»: в ключе «000» нет ни одной «1». Отметьте");
    EXPECT_EQ(leftPlaceholder("2 + Z12 = ?"), "Z12");
    EXPECT_EQ(leftPlaceholder("Zebra 2 + 3"), "");
}

TEST(KeyCheck, SectionNamesCutByAColonOrAStar) {
    EXPECT_TRUE(sectionProblems("1:Металлы:10:5:20*2:Кислоты:3:0:5*"_w).empty());
    const auto problems = sectionProblems("1:Металлы: часть 1:10:5:20*2:Кислоты*основания:3:0:5*"_w);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(core::toUtf8(problems[0]),
              "Раздел «1:Металлы: часть 1:10:5:20»: название раздела не должно содержать «:» и «*»");
}

TEST(KeyCheck, TestNameWithAColon) {
    EXPECT_EQ(testNameProblem("Химия:Kvarton-QZ=3.5=pk10~htmdb!!1:Металлы:1:1:5*"_w), "");
    EXPECT_EQ(core::toUtf8(testNameProblem("Химия: часть 1:Kvarton-QZ=3.5=pk10~htmdb!!1:Металлы:1:1:5*"_w)),
              "Название теста «Химия: часть 1» содержит «:»: участник увидит только «Химия». Уберите из названия "
              "двоеточие");
    EXPECT_EQ(core::toUtf8(testNameProblem("Ура! Химия:Kvarton-QZ=3.5=pk10~htmdb!!1:Металлы:1:1:5*"_w)),
              "Название теста «Ура! Химия» содержит «!»: участник увидит только «Ура» и не увидит разделов. Уберите "
              "из названия «!»");
    EXPECT_EQ(core::toUtf8(testNameProblem("Химия:Kvarton-QZ=3.5=pk10~htmdb!!1:Металлы!:1:1:5*2:Соли:1:1:5*"_w)),
              "Название раздела содержит «!»: участник не увидит разделов после него. Уберите из названий разделов "
              "«!»");
}

} // namespace
} // namespace kv::player
