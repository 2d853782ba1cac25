// Answering questions in the test window through its real controls: the entry control of every answer
// type, the refusals, the recorded answer, attempts, the hint, the statistics, the end of the questions with
// its two-button box, the automatic next question and a run answered to its result page. With
// KV_SCREENSHOTS set to a folder, an option question with its hint opened and a sequence, a correspondence
// and a list question are saved there as PNG pictures.

#include "../player/fixture.h"
#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/qtext.h"
#include "core/state.h"
#include "core/text.h"
#include "forms/forms.h"
#include "forms/pageview.h"
#include "forms/testing.h"
#include "player/loader.h"
#include "player/ui/runtest.h"
#include "player/ui/wintest.h"

#include "player/ui/soundplayer.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace kv::player::ui {
namespace {

using namespace kv::forms;

// Messages are collected; the two-button box answers with the button set here.
class Answering : public core::CollectingDialogs {
public:
    int answer = 2;
    std::vector<std::vector<std::string>> buttons;
    int MSGMY(std::string_view text, const std::vector<std::string>& b) override {
        CollectingDialogs::MSGMY(text, b);
        buttons.push_back(b);
        return b.size() == 2 ? answer : 1;
    }
};

const std::string kStyle = "<style>.navhint  {cursor:pointer;  BACKGROUND-COLOR: salmon; color: White; font-size: "
                           "16px; text-align: center; height: 26px;  width: 120px; border: 2px solid lightpink}\r\n"
                           ".divh  { display: none; position: absolute ; left: 10px; top: 0px; border: 2px solid "
                           "lightpink ; background: MistyRose; padding: 10px; width: 600; } </style></head>\r\n";

const std::string kHint = "<div class=\"divh\" id=\"Obv\" onclick=document.getElementById(\"Obv\").style.display="
                          "\"none\";><u><b><font color=\"red\" size=3>Подсказка</font></b></u>Не четыре</div>"_w;

struct Q {
    std::string type, key, page;
};

// One section with every question asked, in the order given (Q_NUM 1, 2, ..).
playertest::Fixture questions(const std::vector<Q>& qs) {
    playertest::Fixture f;
    f.comment = "Ответы:Kvarton-QZ=3.5=pk10~htmdb!!1:Все:"_w + std::to_string(qs.size()) + ":0:30*";
    std::vector<std::string> pages;
    for (std::size_t i = 0; i < qs.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        f.index += (i > 0 ? "\r\n" : "") + n + "|1|" + n + "|1 |" + qs[i].type + "|" + qs[i].key + "| | | |";
        pages.push_back(qs[i].page.empty() ? "<p>Вопрос номер "_w + n + "</p>" : qs[i].page);
    }
    f.content = playertest::makeContent(kStyle, "<p>Описание</p>"_w, pages, "PROC:50=Зачёт:0=Незачёт"_w);
    f.settings->setN(0, "SIZE_SCR", 1);
    f.settings->setN(0, "STYLE_", 1);
    f.settings->setN(0, "Q_MIX", 0);
    f.settings->setN(0, "Q_IND", 3);
    f.settings->setN(0, "Q_REP", 9);
    f.settings->setL(0, "Q_AUTO", false);
    f.settings->setL(0, "Q_NEXT", false);
    f.settings->setL(0, "Q_HINT", true);
    f.settings->setL(0, "T_TIME", false);
    f.settings->setL(0, "T_STAT", true);
    f.settings->setL(0, "T_SECT", false);
    f.settings->setC(0, "TITLE_", "Ответы"_w);
    return f;
}

class Answers : public ::testing::Test {
protected:
    void SetUp() override {
        auto& g = core::state();
        g.PATHTMP = tmp.sub("kvts");
        g.PATHAPP = tmp.path().string();
        g.FILESTART = "Answers.exe";
        g.NSCRWIDTH = 1280;
        g.NSCRHEIGHT = 1024;
        g.dialogs = &dialogs;
    }
    void TearDown() override {
        testhooks::onModalOpen({});
        if (isWindowDefined(kWinTest)) {
            releaseWindow(kWinTest);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        core::state().dialogs = nullptr;
        clearLoadedTest();
    }

    // Opens the player on the fixture and starts a run.
    void run(const playertest::Fixture& f) {
        const std::string program = tmp.file("Answers.exe");
        playertest::buildProgram(f, program, tmp.sub("work"));
        PlayerOptions o;
        o.program = program;
        o.random = core::Random(7);
        ASSERT_TRUE(openPlayer(o));
        widgetOf(kWinTest)->show();
        setValue("txtFio", kWinTest, "Петров П П"_w);
        testhooks::click(kWinTest, "Start");
        ASSERT_TRUE(core::state().LTEMA);
    }

    static std::size_t recOf(int qnum) {
        const auto& t = core::state().TEST;
        return t.find([qnum](const core::Question& q) { return q.Q_NUM == qnum; });
    }
    static const core::Question& question(int qnum) { return core::state().TEST.record(recOf(qnum)); }

    // Picks the question's row in the list and presses Enter on it, as the candidate would.
    void openQuestion(int qnum) {
        setValue("Grid1", kWinTest, static_cast<int>(recOf(qnum)) + 1);
        QTest::keyClick(widgetOf(kWinTest, "Grid1"), Qt::Key_Return);
    }
    void ready() { testhooks::click(kWinTest, "OtR"); }
    static void type(const char* keys) { QTest::keyClicks(widgetOf(kWinTest, "txtDV"), keys); }
    // Clicks the control with the mouse: a disabled control takes no click.
    static void clickTimes(const std::string& control, int times) {
        for (int i = 0; i < times; ++i) {
            QTest::mouseClick(widgetOf(kWinTest, control), Qt::LeftButton);
        }
    }
    static std::string caption(const std::string& control) {
        return GETPROPERTY(kWinTest, control, "Caption").toString();
    }
    static std::string pageText() { return pageView(kWinTest, "Browser")->bodyText(); }

    // The window, or with screen true the whole screen (an open drop-down list is a window of its own).
    static void shot(const char* name, bool screen = false) {
        const char* folder = std::getenv("KV_SCREENSHOTS");
        if (folder) {
            QTest::qWait(300);
            const QPixmap picture =
                screen ? QGuiApplication::primaryScreen()->grabWindow(0) : widgetOf(kWinTest)->grab();
            picture.save(QString(folder) + "/" + name + ".png");
        }
    }

    playertest::TempDir tmp;
    Answering dialogs;
};

const std::vector<Q> kAllTypes = {
    {" ", "0110", "<p>Какие числа простые? 1) 4 2) 5 3) 7 4) 9</p>"_w + kHint}, // 1
    {"S", "МОСКВА==MOSCOW"_w, ""},                                              // 2
    {"N", "125", ""},                                                           // 3
    {"N", "10=20", ""},                                                         // 4
    {"N", "1=100", ""},                                                         // 5
    {"N", "0", ""},                                                             // 6
    {"N", "-5", ""},                                                            // 7
    {"D", "01.09.2024", ""},                                                    // 8
    {"D", "01.09.24", ""},                                                      // 9
    {"R", "3142", "<p>Расставьте по порядку</p>"_w},                            // 10
    {"I", "БАВ"_w, "<p>Сопоставьте</p>"_w},                                     // 11
    {"I", "213", ""},                                                           // 12
    {"V", "2=Красный,Синий,Зелёный,Белый"_w, "<p>Цвет неба?</p>"_w},            // 13
    {"V", "7=Да,Нет"_w, ""},                                                    // 14
    {"Z", "5,6=2,3*3,3", "<p>Z1 + Z2 = ?</p>"},                                 // 15
    {"Z", "ДА,НЕТ=2*3"_w, "<p>Z1 простое?</p>"_w},                              // 16
    {"P", "100 50 20 10", ""},                                                  // 17
    {"N", "9.7=9.9", ""},                                                       // 18
    {"N", "0.5=1.5", ""},                                                       // 19
};

// Every answer type through its control: what is entered, the refusal or the verdict and the answer recorded.
TEST_F(Answers, EveryTypeThroughItsControls) {
    run(questions(kAllTypes));
    auto& g = core::state();
    // The numbers are copied: the array behind an initializer_list ends with the call that built it.
    auto tiles = [](std::initializer_list<int> list) {
        return [ns = std::vector<int>(list)] {
            for (const int n : ns) {
                clickTimes("LOt" + std::to_string(n), 1);
            }
        };
    };
    auto text = [](std::string s) { return [s] { setValue("txtDV", kWinTest, s); }; };
    auto keys = [](const char* k) { return [k] { type(k); }; };
    auto marker = [&g](int row, int col) { return [&g, row, col] { g.ARCZONA = {row, col}; }; };
    auto listPick = [](const std::string& item) {
        return [item] {
            auto* box = qobject_cast<QComboBox*>(widgetOf(kWinTest, "cboSpis"));
            setValue("cboSpis", kWinTest, box->findText(core::toQString(item)) + 1);
        };
    };
    const std::function<void()> nothing = [] {};
    const struct Case {
        int q;
        std::function<void()> enter;
        std::string refusal; // or the verdict:
        int typeOtvet;
        std::string answer;
    } cases[] = {
        {1, nothing, "Вы не выбрали ответ !"_w, 0, ""},
        {1, tiles({2}), "", 1, "0100"},
        {1, tiles({2, 3}), "", 2, "0110"},
        {2, text("   "), "Вы не ввели ответ !"_w, 0, ""},
        {2, keys("moscow"), "", 2, "MOSCOW"},
        {2, text("  Москва  "_w), "", 2, "МОСКВА"_w},
        {2, text("МОС"_w), "", 1, "МОС"_w},
        {3, keys("12"), "", 1, "12"},
        {3, keys("125"), "", 2, "125"},
        {4, keys("10"), "", 2, "10"},
        {4, keys("20"), "", 2, "20"},
        {4, keys("21"), "", 1, "21"},
        {5, keys("100"), "", 2, "10"}, // the mask 99 of the low bound takes two digits only
        {6, nothing, "", 2, "0"},      // an untouched number box answers 0
        {7, keys("-5"), "", 2, "-5"},
        {8, nothing, "Вы не ввели ответ !"_w, 0, ""},
        {8, keys("01092024"), "", 2, "01.09.2024"},
        {9, keys("01092024"), "", 1, "01.09.2024"}, // a two-digit year in the key never matches
        {10, nothing, "", 1, "1234"},
        {10, [] { clickTimes("lblAn1", 2), clickTimes("lblAn2", 3), clickTimes("lblAn3", 1), clickTimes("lblAn4", 2); },
         "", 2, "3142"},
        {10, [] { clickTimes("lblAn9", 1); }, "", 1, "1234"}, // a label past the key is disabled
        {11, [] { clickTimes("lblAn1", 1), clickTimes("lblAn3", 2); }, "", 2, "БАВ"_w},
        {11, [] { clickTimes("lblAn1", 4); }, "", 1, "БАА"_w}, // cycles through А Б В only
        {12, [] { clickTimes("lblAn1", 1), clickTimes("lblAn3", 2); }, "", 2, "213"},
        {13, listPick("Синий"_w), "", 2, "Синий"_w},
        {13, listPick("Белый"_w), "", 1, "Белый"_w},
        {14, listPick("Да"_w), "", 1, "Да"_w}, // k names no item: nothing is right
        {17, nothing, "Не установлен маркер!"_w, 0, ""},
        {17, marker(60, 120), "", 2, "PLAN: 120 60"}, // the corner of the zone counts as inside
        {17, marker(61, 100), "", 1, "PLAN: 100 61"},
        {17, marker(10, 110), "Не установлен маркер!"_w, 0, ""}, // row 10 reads as no marker
        // Decimals typed with a point or the desktop's comma, recorded with a point in every locale.
        {18, keys("9,7"), "", 2, "9.7"},
        {18, keys("9.9"), "", 2, "9.9"},
        {18, keys("9,6"), "", 1, "9.6"},
        {19, keys("1,6"), "", 1, "1.6"},
        {19, keys("0.5"), "", 2, "0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("question " + std::to_string(c.q) + " answer " + c.answer);
        const core::Question before = question(c.q);
        openQuestion(c.q);
        ASSERT_TRUE(GETPROPERTY(kWinTest, "OtR", "Enabled").toBool());
        c.enter();
        dialogs.messages.clear();
        ready();
        const core::Question& after = question(c.q);
        if (!c.refusal.empty()) {
            EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.refusal});
            EXPECT_EQ(after.ATT_Q, before.ATT_Q) << "a refused entry counts no attempt";
            EXPECT_TRUE(GETPROPERTY(kWinTest, "OtR", "Enabled").toBool()) << "the question stays open";
            EXPECT_TRUE(GETPROPERTY(kWinTest, "TmrQ", "Enabled").toBool());
            continue;
        }
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(after.TYPE_OTVET, c.typeOtvet);
        EXPECT_EQ(after.ATT_Q, before.ATT_Q + 1);
        const std::string fact(core::rtrim(after.FACT_ANS));
        EXPECT_TRUE(fact.ends_with(c.answer)) << fact;
        EXPECT_FALSE(GETPROPERTY(kWinTest, "OtR", "Enabled").toBool()) << "the question is closed";
        EXPECT_FALSE(GETPROPERTY(kWinTest, "TmrQ", "Enabled").toBool());
    }
    EXPECT_EQ(core::rtrim(question(2).FACT_ANS), "MOSCOW-МОСКВА-МОС"_w);
    EXPECT_EQ(core::rtrim(question(3).Q_TXT), "Вопрос номер 3"_w);
}

// The entry controls are built where they belong: boxes, masks, list, labels, tiles.
TEST_F(Answers, EntryControlsOfEachType) {
    run(questions(kAllTypes));
    auto& g = core::state();
    const auto col = [](const char* c) { return GETPROPERTY(kWinTest, c, "Col").toInt(); };
    const auto width = [](const char* c) { return GETPROPERTY(kWinTest, c, "Width").toInt(); };
    const int area = static_cast<int>(std::trunc(380 * g.KW)), half = static_cast<int>(std::trunc(480 * g.KW));

    // Option choice: nine tiles, numbers on the first four only.
    openQuestion(1);
    for (int n = 1; n <= 9; ++n) {
        EXPECT_TRUE(GETPROPERTY(kWinTest, "BOt" + std::to_string(n), "Visible").toBool());
        EXPECT_EQ(GETPROPERTY(kWinTest, "LOt" + std::to_string(n), "Visible").toBool(), n <= 4) << n;
    }
    EXPECT_FALSE(isControlDefined("txtDV", kWinTest));
    clickTimes("LOt3", 1);
    EXPECT_EQ(GETPROPERTY(kWinTest, "BOt3", "Picture").toString(), "_1OT_1");
    EXPECT_EQ(g.ABUTOT, "001000000");
    // Opening again starts with the tiles released; nothing is counted.
    openQuestion(1);
    EXPECT_EQ(g.ABUTOT, "000000000");
    EXPECT_EQ(GETPROPERTY(kWinTest, "BOt3", "Picture").toString(), "_1OT_0");
    EXPECT_EQ(question(1).ATT_Q, 0);

    // Text: the wide box; number and date: the half box in the middle.
    openQuestion(2);
    EXPECT_FALSE(GETPROPERTY(kWinTest, "BOt1", "Visible").toBool());
    EXPECT_EQ(col("txtDV"), area);
    EXPECT_EQ(width("txtDV"), static_cast<int>(std::trunc(400 * g.KW)));
    openQuestion(3);
    EXPECT_EQ(col("txtDV"), half);
    EXPECT_EQ(width("txtDV"), static_cast<int>(std::trunc(200 * g.KW)));
    type("123456");
    EXPECT_EQ(getValue("txtDV", kWinTest).toNumber(), 1234) << "125 allows four digits";
    openQuestion(7);
    type("-123");
    EXPECT_EQ(getValue("txtDV", kWinTest).toNumber(), -12) << "-5 gives three places, the sign in one of them";
    openQuestion(8);
    EXPECT_EQ(col("txtDV"), half);
    type("3112");
    EXPECT_EQ(GETPROPERTY(kWinTest, "txtDV", "DisplayValue").toString().substr(0, 6), "31.12.");

    // Sequence labels over the tiles: 1..4, the rest empty and disabled; reopening puts them back.
    openQuestion(10);
    EXPECT_EQ(caption("lblAn4"), "4");
    EXPECT_EQ(caption("lblAn5"), "");
    EXPECT_FALSE(GETPROPERTY(kWinTest, "lblAn5", "Enabled").toBool());
    EXPECT_EQ(col("lblAn2"), static_cast<int>(std::trunc(425 * g.KW)));
    clickTimes("lblAn4", 1);
    EXPECT_EQ(caption("lblAn4"), "1");
    openQuestion(10);
    EXPECT_EQ(caption("lblAn4"), "4");

    // Correspondence: the digit, the dash and the first letter.
    openQuestion(11);
    EXPECT_EQ(caption("lblAn2"), "2–А"_w);
    clickTimes("lblAn2", 2);
    EXPECT_EQ(caption("lblAn2"), "2–В"_w);
    EXPECT_EQ(caption("lblAn4"), "");
    openQuestion(12);
    EXPECT_EQ(caption("lblAn3"), "3–1"_w);

    // List choice: shuffled, the first shown item selected, COTVSPIS where the right item landed.
    openQuestion(13);
    auto* box = qobject_cast<QComboBox*>(widgetOf(kWinTest, "cboSpis"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(isControlDefined("txtDV", kWinTest)) << "the previous entry box is released";
    EXPECT_EQ(box->count(), 4);
    EXPECT_EQ(getValue("cboSpis", kWinTest).toInt(), 1);
    EXPECT_EQ(g.COTVSPIS, std::to_string(box->findText(QString::fromUtf8("Синий")) + 1));
    openQuestion(14);
    EXPECT_EQ(g.COTVSPIS, "") << "k names no item";

    // Variant substitution: the drawn values in the page; a number box for a positive answer.
    openQuestion(15);
    EXPECT_EQ(col("txtDV"), half);
    const std::string want = g.RNDZ == 1 ? "2 + 3 = ?" : "3 + 3 = ?";
    EXPECT_EQ(core::alltrim(pageText()), want);
    type(g.RNDZ == 1 ? "5" : "6");
    dialogs.messages.clear();
    ready();
    EXPECT_EQ(question(15).TYPE_OTVET, 2);
    openQuestion(15);
    ready();
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{std::string("Вы не ввели ответ !"_w)}) << "0 is no answer";
    openQuestion(16);
    EXPECT_EQ(col("txtDV"), area) << "a text answer: the text box";
    setValue("txtDV", kWinTest, g.RNDZ == 1 ? "да"_w : "нет"_w);
    ready();
    EXPECT_EQ(question(16).TYPE_OTVET, 2);

    // Plan zone: the prompt instead of the tiles.
    openQuestion(17);
    EXPECT_EQ(caption("lblPla"), std::string("Установка маркера на плане"_w));
    openQuestion(2);
    EXPECT_FALSE(isControlDefined("lblPla", kWinTest));
}

// The hint button opens the hint in the page; the answer records that the hint was used and keeps the hint
// out of the question's text. With hints off there is no button.
TEST_F(Answers, HintOpenedInThePage) {
    run(questions({{" ", "0110", kAllTypes[0].page}, {" ", "01", "<p>Второй</p>"_w + kHint}}));
    openQuestion(1);
    PageView* page = pageView(kWinTest, "Browser");
    ASSERT_TRUE(page->hasElement("hbut"));
    EXPECT_EQ(pageText().find("Не четыре"_w), std::string::npos) << "the hint is hidden";
    ASSERT_TRUE(page->evaluate("document.getElementById('HBUT').click(); 'ok'"));
    EXPECT_EQ(page->elementStyleHeight("hbut"), std::optional<std::string>("25px"));
    EXPECT_NE(pageText().find("Не четыре"_w), std::string::npos) << "the hint shows";
    clickTimes("LOt2", 1);
    clickTimes("LOt3", 1);
    shot("question-options-hint");
    ready();
    const core::Question& q = question(1);
    EXPECT_EQ(q.HINT_, 1);
    EXPECT_EQ(q.TYPE_OTVET, 2);
    EXPECT_EQ(core::rtrim(q.Q_TXT), "Какие числа простые? 1) 4 2) 5 3) 7 4) 9"_w);

    openQuestion(2);
    clickTimes("LOt2", 1);
    ready();
    EXPECT_EQ(question(2).HINT_, 0) << "hint not opened";
    releaseWindow(kWinTest);
    clearLoadedTest();

    playertest::Fixture off = questions({{" ", "01", "<p>Второй</p>"_w + kHint}});
    off.settings->setL(0, "Q_HINT", false);
    run(off);
    openQuestion(1);
    EXPECT_FALSE(pageView(kWinTest, "Browser")->hasElement("hbut"));
}

// Three attempts A, B, C with the key B: recorded A-B-C, right then wrong ends wrong; a fourth opening is
// refused and leaves the page as it was.
TEST_F(Answers, ThreeAttempts) {
    playertest::Fixture f = questions({{"S", "B", ""}, {"S", "X", ""}});
    f.settings->setN(0, "Q_REP", 3);
    run(f);
    for (const char* answer : {"a", "b", "c"}) {
        openQuestion(1);
        type(answer);
        ready();
    }
    const core::Question& q = question(1);
    EXPECT_EQ(core::rtrim(q.FACT_ANS), "A-B-C");
    EXPECT_EQ(q.ATT_Q, 3);
    EXPECT_EQ(q.TYPE_OTVET, 1);
    openQuestion(2);
    dialogs.messages.clear();
    openQuestion(1);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{std::string("На этот вопрос все попытки выбраны !"_w)});
    EXPECT_EQ(pageText().find("Вопрос"_w), std::string::npos)
        << "the list change closed question 2; nothing was opened";
    EXPECT_FALSE(GETPROPERTY(kWinTest, "OtR", "Enabled").toBool());
}

// The statistics after each answer; the last first answer with attempts left asks with two buttons:
// "Ввод ответа" keeps the run and the box comes again after the next answer, "Стоп тест" ends the run with
// its result page.
TEST_F(Answers, EndOfTheQuestionsAsksWhenAttemptsAreLeft) {
    playertest::Fixture f = questions({{"S", "A", ""}, {"S", "B", ""}});
    f.settings->setN(0, "Q_REP", 2);
    run(f);
    auto& g = core::state();
    openQuestion(1);
    type("a");
    ready();
    const int unit = (controlWidth("imgPR", kWinTest) - 4) / 2;
    EXPECT_EQ(caption("lblQwR"), "Верно      1 ( 50.0%)"_w);
    EXPECT_EQ(caption("lblQwN"), "Неверно    0 (  0.0%)"_w);
    EXPECT_EQ(caption("lblQwO"), "Осталось   1 ( 50.0%)"_w);
    EXPECT_EQ(GETPROPERTY(kWinTest, "progQwRF", "Width").toInt(), unit);
    EXPECT_EQ(GETPROPERTY(kWinTest, "progQwNF", "Width").toInt(), 0);
    EXPECT_FALSE(g.LALLQUE);

    dialogs.answer = 1; // "Ввод ответа"
    openQuestion(2);
    type("x");
    ready();
    ASSERT_EQ(dialogs.buttons.size(), 1u);
    EXPECT_EQ(dialogs.messages.back(), "На все вопросы даны ответы\r\nЕсть еще попытки"_w);
    EXPECT_EQ(dialogs.buttons.back(), (std::vector<std::string>{"Ввод ответа"_w, "Стоп тест"_w}));
    EXPECT_TRUE(g.LTEMA);
    EXPECT_TRUE(g.LALLQUE);
    EXPECT_EQ(caption("lblQwN"), "Неверно    1 ( 50.0%)"_w);

    dialogs.answer = 2; // "Стоп тест"
    openQuestion(2);
    type("b");
    ready();
    ASSERT_EQ(dialogs.buttons.size(), 2u) << "asked again after the next answer";
    EXPECT_FALSE(g.LTEMA);
    PageView* page = pageView(kWinTest, "Browser");
    ASSERT_TRUE(page->waitLoaded());
    const std::string result = pageText();
    EXPECT_NE(result.find("Петров П П"_w), std::string::npos) << result;
    EXPECT_NE(result.find("Зачёт"_w), std::string::npos) << "both right: the upper grade\n" << result;
}

// With one attempt each, the last answer says so with one button and ends the run.
TEST_F(Answers, RunAnsweredToTheEnd) {
    playertest::Fixture f = questions({{"S", "A", ""}, {"N", "7", ""}});
    f.settings->setN(0, "Q_REP", 1);
    run(f);
    auto& g = core::state();
    openQuestion(1);
    type("a");
    ready();
    EXPECT_TRUE(g.LTEMA);
    openQuestion(2);
    type("8");
    ready();
    EXPECT_EQ(dialogs.messages.back(), std::string("На все вопросы даны ответы"_w));
    EXPECT_EQ(dialogs.buttons.back().size(), 0u);
    EXPECT_FALSE(g.LTEMA);
    EXPECT_TRUE(GETPROPERTY(kWinTest, "BOt1", "Visible").toBool()) << "the tiles are back";
    EXPECT_FALSE(isControlDefined("txtDV", kWinTest));
    EXPECT_NE(pageText().find("Петров П П"_w), std::string::npos);
}

// The media buttons of the open question: "Звук" plays its sound, "План" shows its plan, where a click sets
// the marker that the zone question is judged by.
TEST_F(Answers, MediaButtonsPlayTheSoundAndSetTheMarker) {
    const std::filesystem::path examples = std::filesystem::path(KV_SOURCE_DIR) / "examples";
    playertest::Fixture f = questions({{"P", "100 50 20 10", ""}, {" ", "01", ""}});
    f.index = "1|1|1|1 |P|100 50 20 10| |plan.png | |\r\n2|1|2|1 | |01|signal.wav | | |";
    f.media = {{"plan.png", kv::testsupport::slurp(examples / "plan.png")},
               {"signal.wav", kv::testsupport::slurp(examples / "signal.wav")}};
    run(f);
    auto& g = core::state();

    openQuestion(1);
    EXPECT_TRUE(GETPROPERTY(kWinTest, "twinPlan", "Enabled").toBool());
    EXPECT_FALSE(GETPROPERTY(kWinTest, "twinSound", "Enabled").toBool());
    testhooks::onModalOpen([](const std::string& name) {
        if (name == "WinPlan") {
            QTest::mouseClick(widgetOf("WinImage", "imgPlan"), Qt::LeftButton, {}, QPoint(110, 55));
            testhooks::click("WinPlan", "ButOk");
        }
    });
    testhooks::click(kWinTest, "twinPlan");
    testhooks::onModalOpen({});
    EXPECT_EQ(g.ARCZONA, (std::array<int, 2>{55, 110}));
    EXPECT_EQ(caption("lblPla"), std::string("Маркер установлен!"_w));
    ready();
    EXPECT_EQ(question(1).TYPE_OTVET, 2) << "the marker lies in the zone";

    openQuestion(2);
    EXPECT_TRUE(GETPROPERTY(kWinTest, "twinSound", "Enabled").toBool());
    testhooks::click(kWinTest, "twinSound");
    auto* play1 = dynamic_cast<SoundPlayer*>(widgetOf(kWinTest)->findChild<QObject*>("Play1"));
    ASSERT_NE(play1, nullptr);
    for (int i = 0; i < 200 && play1->positionMs() <= 50; ++i) {
        QTest::qWait(50);
    }
    EXPECT_GT(play1->positionMs(), 50) << "the sound plays";
    EXPECT_TRUE(dialogs.messages.empty());
}

// Automatic next: the first unanswered question in list order opens, even above the one answered; the
// one-at-a-time setting locks the list while a question is open.
TEST_F(Answers, AutomaticNextQuestion) {
    playertest::Fixture f = questions({{"S", "A", ""}, {"S", "B", ""}, {"S", "C", ""}});
    f.settings->setL(0, "Q_AUTO", true);
    f.settings->setL(0, "Q_NEXT", true);
    f.settings->setN(0, "Q_MIX", 1);
    run(f);
    auto& g = core::state();
    // The question in the middle of the list.
    auto* list = qobject_cast<QTableWidget*>(widgetOf(kWinTest, "Grid1"));
    const int middle = list->item(1, 0)->data(Qt::UserRole).toInt();
    const int top = list->item(0, 0)->data(Qt::UserRole).toInt();
    const int bottom = list->item(2, 0)->data(Qt::UserRole).toInt();
    setValue("Grid1", kWinTest, middle);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(GETPROPERTY(kWinTest, "Grid1", "Enabled").toBool());
    type("z");
    ready();
    EXPECT_EQ(static_cast<int>(g.TEST.current()) + 1, top);
    EXPECT_TRUE(GETPROPERTY(kWinTest, "OtR", "Enabled").toBool()) << "opened by itself";
    EXPECT_EQ(caption("lblNQ"), std::string(core::alltrim(g.TEST.record(top - 1).SHOW_Q)));
    type("z");
    ready();
    EXPECT_EQ(static_cast<int>(g.TEST.current()) + 1, bottom);
    EXPECT_TRUE(GETPROPERTY(kWinTest, "OtR", "Enabled").toBool());
}

// Keys another tool wrote badly: every question opens and its answer is refused or judged, never a crash; a
// key that names no right answer is never met. (A variant key with fewer value groups than answers draws
// among the variants that have values, so its answer can be right.)
TEST_F(Answers, DamagedKeysOpenAndAreJudged) {
    run(questions({{"R", "1234567890", ""},
                   {"I", "ЖЖЖЖЖЖЖЖЖЖЖ"_w, ""},
                   {"Z", "5,6=2", "<p>Z1</p>"},
                   {"Z", "5", "<p>Z1</p>"},
                   {"V", "Да,Нет"_w, ""},
                   {"V", "x=Да"_w, ""},
                   {" ", "", ""},
                   {"N", "abc", ""},
                   {"P", "1 2", ""},
                   {"S", "", ""}}));
    auto& g = core::state();
    for (int q = 1; q <= 10; ++q) {
        SCOPED_TRACE(q);
        openQuestion(q);
        ASSERT_TRUE(GETPROPERTY(kWinTest, "OtR", "Enabled").toBool());
        if (isControlDefined("txtDV", kWinTest)) {
            type("5");
        }
        if (q == 9) {
            g.ARCZONA = {1, 2};
        }
        if (q == 1) {
            EXPECT_EQ(caption("lblAn9"), "9") << "a sequence key longer than nine gives nine labels";
        }
        ready();
        if (q != 3) {
            EXPECT_NE(question(q).TYPE_OTVET, 2);
        }
    }
}

TEST_F(Answers, Screenshots) {
    if (!std::getenv("KV_SCREENSHOTS")) {
        GTEST_SKIP() << "pictures only on request";
    }
    run(questions(kAllTypes));
    openQuestion(10);
    clickTimes("lblAn1", 2);
    shot("question-sequence");
    openQuestion(11);
    clickTimes("lblAn1", 1);
    shot("question-correspondence");
    openQuestion(13);
    qobject_cast<QComboBox*>(widgetOf(kWinTest, "cboSpis"))->showPopup();
    shot("question-list", true);
}

} // namespace
} // namespace kv::player::ui
