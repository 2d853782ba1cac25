// The key check through the test window's entry controls: right keys of every answer type pass, and each key
// that no candidate can answer right is reported with what the controls or the judging made of it.

#include "../player/fixture.h"
#include "core/cp1251.h"
#include "core/questiontable.h"
#include "core/state.h"
#include "forms/forms.h"
#include "player/ui/entrycheck.h"
#include "player/ui/wintest.h"

#include <gtest/gtest.h>
#include <QImage>

#include <string>
#include <vector>

namespace kv::player::ui {
namespace {

struct Case {
    std::string type, key, page;
    std::string problem; // a part of the reported problem; empty: the question passes
    std::string plan{};  // the plan picture's file name
};

TEST(KeyCheckInTestWindow, RightKeysPassAndTrapsAreReported) {
    const std::vector<Case> cases = {
        {" ", "0110", "<p>Какие простые? 1) 4 2) 5 3) 7 4) 9</p>"_w, ""},
        {" ", "1", "", ""}, // one option: no wrong choice can be made, the right one passes
        {" ", "10", "", ""},
        {"S", "МОСКВА==MOSCOW"_w, "", ""},
        {"S", "Париж"_w, "", ""},
        {"S", std::string(500, 'A'), "", ""}, // fills the box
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
        {"Z", "5,5=2,3*3,2", "<p>Z1 + Z2 = ?</p>", ""},
        {"P", "10 5 20 10", "", "", "plan.png"},
        {"P", "30 20 20 20", "", "", "plan.png"}, // half outside the 40 x 30 picture: its inner part is reachable
        // Traps.
        {" ", "000", "", "нет ни одной «1»"_w},
        {"S", std::string(501, 'A'), "", "ответ длиннее 500 символов не помещается в поле"_w},
        {"N", "9,8", "", "число «9,8» нельзя ввести в поле с маской 9999 (вводится «98»)"_w},
        {"N", "1=100", "", "число «100» нельзя ввести в поле с маской 99 (вводится «10»)"_w},
        {"N", "+5", "", "число «+5» нельзя ввести в поле с маской 999 (вводится «5»)"_w}, // and 5 is judged wrong
        {"D", "01.09.24", "", "не дата"_w},
        {"V", "7=Да,Нет"_w, "", "не указывает ни на один элемент"_w},
        // Two items read alike: the candidate's pick of the first one is judged by its place.
        {"V", "2=Да,Да,Нет"_w, "", "верный ответ «Да» на месте"_w},
        {"Z", "5,6=2,3*3", "<p>Z1 + Z2 = ?</p>", "в варианте 2 нет значения для Z2"_w},
        {"Z", "5", "<p>Z1</p>", "ни у одного варианта нет значений"_w},
        {"I", "БАК"_w, "", "символ «К» ключа «БАК» не появляется на метке 3"_w},
        {"R", "1234567890", "", "засчитывается как неверный"_w},
        {"P", "1 2", "", "не четыре числа"_w},
        {"P", "10 5 20 10", "", "у вопроса нет рисунка плана"_w},
        {"P", "50 40 10 10", "", "не лежит на рисунке"_w, "plan.png"},
        {"P", "0 0 5 5", "", "рисунок плана не открывается: «Размер рисунка большой»"_w, "wide.png"},
        // The check's wrong answer is the right one with a mark in front: here the key takes it too.
        {"S", "МОСКВА==#МОСКВА"_w, "", "неверный ответ «#МОСКВА» засчитывается как верный"_w},
    };
    playertest::TempDir tmp;
    ASSERT_TRUE(QImage(40, 30, QImage::Format_RGB32).save(QString::fromStdString(tmp.file("plan.png"))));
    // Wider than any screen the player is made for: the plan window refuses it.
    ASSERT_TRUE(QImage(4000, 10, QImage::Format_RGB32).save(QString::fromStdString(tmp.file("wide.png"))));
    core::QuestionTable test;
    test.create();
    std::string textTest = "DESCR] d[DESCR]\r\n";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        core::Question q;
        q.Q_NUM = static_cast<int>(i + 1);
        q.SHOW_Q = std::to_string(i + 1);
        q.A_TYPE = cases[i].type;
        q.A_TRUE = cases[i].key;
        q.F_PLAN = cases[i].plan;
        test.append(q);
        const std::string tag = "[QUE" + std::to_string(i + 1) + "]";
        textTest += tag + (cases[i].page.empty() ? "<p>Вопрос "_w + std::to_string(i + 1) + "</p>" : cases[i].page) +
                    tag + "\r\n";
    }
    core::GlobalState& g = core::state();
    g.TEST = test;
    g.TEXTTEST = textTest;
    g.PATHTMP = tmp.dir();
    g.LTEMA = false;

    const KeyCheckResult r = checkKeysInTestWindow();
    ASSERT_EQ(r.error, "");
    std::size_t at = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const int qNum = static_cast<int>(i + 1);
        SCOPED_TRACE(core::toUtf8(cases[i].type + cases[i].key.substr(0, 20)));
        const bool reported = at < r.problems.size() && r.problems[at].qNum == qNum;
        EXPECT_EQ(reported, !cases[i].problem.empty()) << (reported ? core::toUtf8(problemLine(r.problems[at])) : "");
        if (reported) {
            EXPECT_NE(r.problems[at].problem.find(cases[i].problem), std::string::npos)
                << core::toUtf8(r.problems[at].problem);
            ++at;
        }
    }
    EXPECT_EQ(problemLine(r.problems.front()).rfind("Вопрос 23 «Вопрос 23»: в ключе «000»"_w, 0), 0u);

    // The window is gone and the run's state is as it was: nothing answered, no run going on.
    EXPECT_FALSE(forms::isWindowDefined(kWinTest));
    EXPECT_FALSE(g.LTEMA);
    EXPECT_EQ(g.TEST.recordCount(), cases.size());
    g.TEST.forEach([](std::size_t, const core::Question& q) {
        EXPECT_EQ(q.TYPE_OTVET, 0);
        EXPECT_EQ(q.ATT_Q, 0);
    });
    g.TEST.create();
    g.TEXTTEST.clear();
}

// A test window already open (a test being played) is left alone.
TEST(KeyCheckInTestWindow, NotWhileATestWindowIsOpen) {
    ASSERT_TRUE(forms::defineWindow({.name = kWinTest}));
    const KeyCheckResult r = checkKeysInTestWindow();
    EXPECT_TRUE(r.problems.empty());
    EXPECT_NE(r.error, "");
    forms::releaseWindow(kWinTest);
}

} // namespace
} // namespace kv::player::ui
