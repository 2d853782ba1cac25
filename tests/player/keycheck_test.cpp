// The key check: right keys of every answer type pass, and each key that no candidate can answer right is
// reported with what went wrong.

#include "core/cp1251.h"
#include "core/questiontable.h"
#include "player/keycheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::player {
namespace {

struct Case {
    std::string type, key, page;
    std::string problem; // a part of the reported problem; empty: the question passes
};

TEST(KeyCheck, RightKeysPassAndTrapsAreReported) {
    const std::vector<Case> cases = {
        {" ", "0110", "<p>Какие простые? 1) 4 2) 5 3) 7 4) 9</p>"_w, ""},
        {" ", "1", "", ""}, // one option: no wrong choice can be made, the right one passes
        {"S", "МОСКВА==MOSCOW"_w, "", ""},
        {"N", "125", "", ""},
        {"N", "12.5", "", ""},
        {"N", "-5", "", ""},
        {"N", "0", "", ""},
        {"N", "10=20", "", ""},
        {"N", "005=100", "", ""}, // the fix the check suggests for 5=100
        {"D", "01.09.2024", "", ""},
        {"R", "3142", "", ""},
        {"I", "БАВ"_w, "", ""},
        {"I", "213", "", ""},
        {"V", "2=Красный,Синий,Зелёный"_w, "", ""},
        {"Z", "5,6=2,3*3,3", "<p>Z1 + Z2 = ?</p>", ""},
        {"Z", "ДА,НЕТ=2*4"_w, "<p>Z1 простое?</p>"_w, ""},
        {"P", "100 50 20 10", "", ""},
        // Traps.
        {" ", "000", "", "нет ни одной «1»"_w},
        {"N", "9,8", "", "число «9,8» нельзя ввести"_w},
        {"N", "1=100", "", "число «100» нельзя ввести в поле с маской 99"_w},
        {"D", "01.09.24", "", "не дата"_w},
        {"V", "7=Да,Нет"_w, "", "не указывает ни на один элемент"_w},
        {"Z", "5,6=2,3*3", "<p>Z1 + Z2 = ?</p>", "в варианте 2 нет значения для Z2"_w},
        {"Z", "5", "<p>Z1</p>", "ни у одного варианта нет значений"_w},
        {"Z", "5,5=2,3*3,2", "<p>Z1 + Z2 = ?</p>", ""},
        {"I", "БАК"_w, "", "символ «К» ключа «БАК» не появляется на метке 3"_w},
        {"R", "1234567890", "", "засчитывается как неверный"_w},
        {"P", "1 2", "", "не четыре числа"_w},
    };
    core::QuestionTable test;
    test.create();
    std::string textTest = "DESCR] d[DESCR]\r\n";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        core::Question q;
        q.Q_NUM = static_cast<int>(i + 1);
        q.A_TYPE = cases[i].type;
        q.A_TRUE = cases[i].key;
        test.append(q);
        const std::string tag = "[QUE" + std::to_string(i + 1) + "]";
        textTest += tag + (cases[i].page.empty() ? "<p>Вопрос "_w + std::to_string(i + 1) + "</p>" : cases[i].page) +
                    tag + "\r\n";
    }
    const std::vector<KeyProblem> problems = checkKeys(test, textTest);
    std::size_t at = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const int qNum = static_cast<int>(i + 1);
        SCOPED_TRACE(core::toUtf8(cases[i].type + cases[i].key));
        const bool reported = at < problems.size() && problems[at].qNum == qNum;
        EXPECT_EQ(reported, !cases[i].problem.empty()) << (reported ? core::toUtf8(problemLine(problems[at])) : "");
        if (reported) {
            EXPECT_NE(problems[at].problem.find(cases[i].problem), std::string::npos)
                << core::toUtf8(problems[at].problem);
            ++at;
        }
    }
    EXPECT_EQ(problemLine(problems.front()).rfind("Вопрос 18 «Вопрос 18»: в ключе «000»"_w, 0), 0u);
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
}

} // namespace
} // namespace kv::player
