// The player's window on a loaded test: geometry and looks by the settings, the start of a run with the
// section choice, the clocks, the question clock over two openings, the close button and the help window.
// With KV_SCREENSHOTS set to a folder, the idle window (schemes 1 and 5), the section choice and the help
// window are saved there as PNG pictures.

#include "../player/fixture.h"
#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/qtext.h"
#include "core/state.h"
#include "core/text.h"
#include "forms/forms.h"
#include "forms/pageview.h"
#include "forms/testing.h"
#include "player/drawing.h"
#include "player/loader.h"
#include "player/ui/runtest.h"
#include "player/ui/teststart.h"
#include "player/ui/winhlp.h"
#include "player/ui/winsect.h"

#include "player/ui/wintest.h"
#include <algorithm>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QPixmap>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

#include <cstdlib>
#include <functional>

namespace kv::player::ui {
namespace {

using namespace kv::forms;

// Messages are collected; the two-button box answers with the button set here.
class Answering : public core::CollectingDialogs {
public:
    // Defaults to 2, so a two-button stop question is declined ("Нет") unless a test sets 1 first;
    // boxes with any other number of buttons always get 2, whatever is set here.
    int answer = 2;
    // Passes the text to the collecting base first, so every box lands in messages before an
    // answer is chosen.
    int MSGMY(std::string_view text, const std::vector<std::string>& buttons) override {
        CollectingDialogs::MSGMY(text, buttons);
        return buttons.size() == 2 ? answer : 2;
    }
};

// Two sections: 1 "Алгебра" with 10 questions (4 asked), 2 "Геометрия" with 6 (all asked).
playertest::Fixture algebra(const std::string& sections = "1:Алгебра:10:4:15*2:Геометрия:6:0:10*"_w) {
    // Sections string format as the tests use it: number, name, question count, count asked (0
    // means all), minutes, each entry closed by '*'.
    playertest::Fixture f;
    f.comment = "Алгебра и геометрия:Kvarton-QZ=3.5=pk10~htmdb!!"_w + sections;
    std::vector<std::string> pages;
    int num = 0;
    // The index always holds 10 questions in section 1 and 6 in section 2, whatever the sections
    // string declares; tests that pass a damaged list rely on this mismatch.
    for (const auto& [sect, count] : {std::pair{1, 10}, std::pair{2, 6}}) {
        for (int i = 1; i <= count; ++i) {
            // num runs 1..16 over both sections and serves as record number, page number and
            // answer key; e.g. the first question of section 2 becomes row "11|2|1|1 |S|11| | |
            // |".
            ++num;
            // Rows are joined by CRLF with no separator before the first or after the last.
            f.index += (num > 1 ? "\r\n" : "") + std::to_string(num) + "|" + std::to_string(sect) + "|" +
                       std::to_string(i) + "|1 |S|" + std::to_string(num) + "| | | |";
            pages.push_back("<p>Question " + std::to_string(num) + "</p>");
        }
    }
    f.content = playertest::makeContent("<style>p{color:navy}</style></head>\r\n", "<p>Описание теста</p>"_w, pages,
                                        "PROC:50=Зачёт:0=Незачёт"_w);
    // The tests below flip T_STAT, STYLE_, SIZE_SCR, T_TIME, T_SECT and Q_MIX from these values
    // and check the effect on the window.
    f.settings->setN(0, "SIZE_SCR", 1);
    f.settings->setN(0, "STYLE_", 1);
    f.settings->setN(0, "Q_MIX", 1);
    f.settings->setN(0, "Q_IND", 3);
    f.settings->setN(0, "CMD_", 1);
    f.settings->setL(0, "T_TIME", true);
    f.settings->setL(0, "T_STAT", true);
    f.settings->setL(0, "T_SECT", false);
    f.settings->setC(0, "TITLE_", "Экзамен"_w);
    return f;
}

class Player : public ::testing::Test {
protected:
    // Points the player's global state at this test's temporary folder, so its scratch files and
    // DOCUM output stay apart from other tests.
    void SetUp() override {
        auto& g = core::state();
        g.PATHTMP = tmp.sub("kvts");
        g.PATHAPP = tmp.path().string();
        g.FILESTART = "Algebra.exe";
        // The 1280x1024 screen is what the expected geometry and centring are computed against; a
        // test may change it before open.
        g.NSCRWIDTH = 1280;
        g.NSCRHEIGHT = 1024;
        g.dialogs = &dialogs;
    }
    // Clears the modal hook first, so a lambda capturing locals of a finished test can never fire
    // later.
    void TearDown() override {
        testhooks::onModalOpen({});
        // The help and section windows may be left open by a failing test, so each is released if
        // still defined, before the main window.
        for (const char* w : {kWinHlp, kWinSect, kWinTest}) {
            if (isWindowDefined(w)) {
                releaseWindow(w);
            }
        }
        // Delivers the deferred deletions now, so the released widgets are really gone before the
        // next test builds its windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The collecting dialogs object is a member destroyed with the fixture, so the global
        // pointer is cleared before that.
        core::state().dialogs = nullptr;
        clearLoadedTest();
    }

    // Builds the program file of the fixture and opens the player on it with a seeded generator.
    bool open(const playertest::Fixture& f) {
        const std::string program = tmp.file("Algebra.exe");
        playertest::buildProgram(f, program, tmp.sub("work"));
        PlayerOptions o;
        o.program = program;
        // A fixed seed makes the shuffled question order the same on every run, so list positions
        // can be checked.
        o.random = core::Random(42);
        return openPlayer(o);
    }

    // Starts a run as the candidate would: a name, then the start button.
    void start(const std::string& name = "Иванов И И"_w) {
        // The name is typed before the click because the start handler reads txtFio.
        setValue("txtFio", kWinTest, name);
        testhooks::click(kWinTest, "Start");
    }

    std::string caption(const char* control) { return GETPROPERTY(kWinTest, control, "Caption").toString(); }

    // Yields null if Grid1 is not a table widget; callers dereference it directly.
    QTableWidget* list() { return qobject_cast<QTableWidget*>(widgetOf(kWinTest, "Grid1")); }

    std::vector<std::string> listed() {
        std::vector<std::string> rows;
        for (int r = 0; r < list()->rowCount(); ++r) {
            // Reads only column 0, the question label of each row.
            rows.push_back(core::fromQString(list()->item(r, 0)->text()));
        }
        return rows;
    }

    // Saves a picture only when KV_SCREENSHOTS is set and the widget exists; otherwise it does
    // nothing.
    static void shot(QWidget* w, const char* name) {
        const char* folder = std::getenv("KV_SCREENSHOTS");
        if (folder && w) {
            // The short wait lets pending paints and page loads finish so the grab shows the final
            // look.
            QTest::qWait(300);
            w->grab().save(QString(folder) + "/" + name + ".png");
        }
    }

    playertest::TempDir tmp;
    Answering dialogs;
};

TEST_F(Player, WindowLaidOutForTheScreenSizeAndScheme) {
    playertest::Fixture f = algebra();
    ASSERT_TRUE(open(f));
    // Expected size for SIZE_SCR 1 on the 1280x1024 screen set in SetUp.
    EXPECT_EQ(GETPROPERTY(kWinTest, "Width").toInt(), 1024);
    EXPECT_EQ(GETPROPERTY(kWinTest, "Height").toInt(), 758);
    EXPECT_EQ(GETPROPERTY(kWinTest, "Title").toString(), "Kvarton-QZ (Algebra)");
    const struct {
        const char* control;
        int col, row, width, height;
    } geometry[] = {{"Start", 844, 44, 166, 38},
                    {"Grid1", 844, 128, 166, 454},
                    {"ButClose", 984, 5, 32, 16},
                    {"btnHelp", 25, 51, 24, 24},
                    {"LineBot", 0, 756, 1024, 2}};
    for (const auto& c : geometry) {
        EXPECT_EQ(GETPROPERTY(kWinTest, c.control, "Col").toInt(), c.col) << c.control;
        EXPECT_EQ(GETPROPERTY(kWinTest, c.control, "Row").toInt(), c.row) << c.control;
        EXPECT_EQ(GETPROPERTY(kWinTest, c.control, "Width").toInt(), c.width) << c.control;
        EXPECT_EQ(GETPROPERTY(kWinTest, c.control, "Height").toInt(), c.height) << c.control;
    }
    EXPECT_EQ(GETPROPERTY(kWinTest, "BackColor").toColor(), (core::Rgb{170, 196, 240}));
    EXPECT_EQ(GETPROPERTY(kWinTest, "BOt1", "Picture").toString(), "_1OT_0");
    EXPECT_FALSE(isControlDefined("lblNoSt", kWinTest)) << "statistics on";
    EXPECT_FALSE(GETPROPERTY(kWinTest, "OtR", "Enabled").toBool());
    EXPECT_FALSE(GETPROPERTY(kWinTest, "twinClip", "Visible").toBool());
    EXPECT_EQ(caption("lblTT"), "000");
    EXPECT_EQ(caption("lblNT2"), std::string("Алгебра и геометрия"_w));
    EXPECT_EQ(GETPROPERTY(kWinTest, "TmrTst", "Enabled").toBool(), false);
    EXPECT_EQ(core::alltrim(pageView(kWinTest, "Browser")->bodyText()), std::string("Экзамен"_w));
    // A blank title yields an empty centred block in the page markup.
    EXPECT_EQ(titlePage("  "), "about: <body oncontextmenu=\"return false\"><font color=\"#aabbcc\" size=\"6\">"
                               "<br><br><br><center></center></font></body>");
    // Narrower than the screen: centred.
    EXPECT_EQ(GETPROPERTY(kWinTest, "Col").toInt(), (1280 - 1024) / 2);
    // The window is shown only for the picture; the checks above work on the hidden window.
    widgetOf(kWinTest)->show();
    shot(widgetOf(kWinTest), "wintest-scheme1");
}

TEST_F(Player, StatisticsOffAndAnotherSchemeAndFullScreen) {
    playertest::Fixture f = algebra();
    f.settings->setL(0, "T_STAT", false);
    f.settings->setN(0, "STYLE_", 5);
    f.settings->setN(0, "SIZE_SCR", 4);
    core::state().NSCRWIDTH = 1920;
    core::state().NSCRHEIGHT = 1080;
    ASSERT_TRUE(open(f));
    EXPECT_EQ(GETPROPERTY(kWinTest, "Width").toInt(), 1920);
    EXPECT_EQ(GETPROPERTY(kWinTest, "Height").toInt(), 1050);
    // With SIZE_SCR 4 the window fills the 1920-wide screen, so the centring offset is 0.
    EXPECT_EQ(GETPROPERTY(kWinTest, "Col").toInt(), 0) << "as wide as the screen: not centred";
    ASSERT_TRUE(isControlDefined("lblNoSt", kWinTest));
    EXPECT_EQ(caption("lblNoSt"), std::string("О т к л ю ч е н о"_w));
    EXPECT_EQ(GETPROPERTY(kWinTest, "BOt9", "Picture").toString(), "_5OT_0");
    EXPECT_EQ(GETPROPERTY(kWinTest, "Top", "BackColor").toColor(), (core::Rgb{132, 124, 96}));
}

TEST_F(Player, ScreenshotOfSchemeFive) {
    // Without a folder there is nothing to check, so the test is skipped rather than passed
    // silently.
    if (!std::getenv("KV_SCREENSHOTS")) {
        GTEST_SKIP() << "pictures only on request";
    }
    playertest::Fixture f = algebra();
    f.settings->setL(0, "T_STAT", false);
    f.settings->setN(0, "STYLE_", 5);
    ASSERT_TRUE(open(f));
    widgetOf(kWinTest)->show();
    shot(widgetOf(kWinTest), "wintest-scheme5");
}

// Both sections taken: 4 + 6 questions, 25 minutes, the section line; then the stop goes back to idle.
TEST_F(Player, StartTakesBothSectionsAndStopReturnsToIdle) {
    ASSERT_TRUE(open(algebra()));
    // A name of spaces only counts as missing: one message and no run.
    start("   ");
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{std::string("Отсутствует Фамилия И О"_w)});
    EXPECT_FALSE(core::state().LTEMA);

    start();
    auto& g = core::state();
    ASSERT_TRUE(g.LTEMA);
    // Section 1 asks 4 of its 10 and section 2 all 6 (its asked count is 0), so 4 + 6 = 10; the
    // time is 15 + 10 = 25 minutes.
    EXPECT_EQ(g.KOLQUETEST, 10);
    EXPECT_EQ(g.TIMETEST, 25);
    EXPECT_EQ(caption("lblTema"), std::string(" (Раздел: 1 2 )"_w));
    EXPECT_EQ(caption("lblTT"), "025");
    EXPECT_EQ(caption("lblBrw"), std::string("10 вопросов "_w));
    EXPECT_EQ(caption("Start"), std::string("Стоп тест"_w));
    EXPECT_EQ(GETPROPERTY(kWinTest, "Start", "BackColor").toColor(), (core::Rgb{255, 0, 0}));
    EXPECT_TRUE(GETPROPERTY(kWinTest, "TmrTst", "Enabled").toBool());
    EXPECT_FALSE(GETPROPERTY(kWinTest, "txtFio", "Enabled").toBool());
    EXPECT_EQ(list()->rowCount(), 10);
    // Rows follow the visible order of records; the Grid1 value is the record index plus one, so
    // it points at the first visible question.
    EXPECT_EQ(listed().front(),
              std::string("    Вопрос    "_w) + std::to_string(g.TEST.record(g.TEST.visible()[0]).Q_NUM));
    EXPECT_EQ(getValue("Grid1", kWinTest).toInt(), static_cast<int>(g.TEST.visible()[0]) + 1);
    PageView* page = pageView(kWinTest, "Browser");
    ASSERT_TRUE(page->waitLoaded());
    EXPECT_EQ(page->bodyText(), std::string("Описание теста"_w)) << "the description page, not blanked";
    widgetOf(kWinTest)->show();
    shot(widgetOf(kWinTest), "wintest-running");

    // Closing is refused while the test runs, by the button and by the window manager alike.
    dialogs.messages.clear();
    // Two close attempts, yet exactly one refusal message is expected in total, and the window
    // must still be defined.
    testhooks::click(kWinTest, "ButClose");
    testhooks::closeInteractively(kWinTest);
    pumpEvents();
    EXPECT_TRUE(isWindowDefined(kWinTest));
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{std::string("Вы не закончили работу с тестом !"_w)});

    // Stop: "Нет" keeps the test, "Да" ends it.
    dialogs.answer = 2;
    testhooks::click(kWinTest, "Start");
    EXPECT_TRUE(g.LTEMA);
    dialogs.answer = 1;
    testhooks::click(kWinTest, "Start");
    EXPECT_FALSE(g.LTEMA);
    EXPECT_EQ(caption("Start"), std::string("Старт тест"_w));
    EXPECT_TRUE(GETPROPERTY(kWinTest, "txtFio", "Enabled").toBool());
    // After a run the list shows all 16 questions of the test as blank rows, not the 10 of the
    // run.
    EXPECT_EQ(list()->rowCount(), 16) << "one blank row per question until the next start";
    EXPECT_TRUE(list()->selectionModel()->selectedRows().isEmpty()) << "a blank row is highlighted";
    // The result page names the test and the candidate, and the run's row is in the results table.
    ASSERT_TRUE(page->waitLoaded());
    const std::string result = page->bodyText();
    EXPECT_NE(result.find("Иванов И И"_w), std::string::npos) << result;
    EXPECT_NE(result.find("Вопросов 10"_w), std::string::npos) << result;
    EXPECT_NE(result.find("Незачёт"_w), std::string::npos) << "nothing answered: the lower grade";
    EXPECT_TRUE(getValue("txtFio", kWinTest).toString().empty());
    shot(widgetOf(kWinTest), "wintest-after-run");
    // The CSV holds a heading line plus one line per run, each ending in a newline, so one run
    // gives 2.
    const std::string table = kv::testsupport::slurp(tmp.path() / "DOCUM" / "Algebra.csv");
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 2) << "heading and one run:\n" << table;

    // Idle: the close button ends the player and empties the scratch folder.
    testhooks::click(kWinTest, "ButClose");
    EXPECT_FALSE(isWindowDefined(kWinTest));
    EXPECT_TRUE(playertest::folderListing(g.PATHTMP).empty());
}

// With manual choice the candidate marks section 2 only (Enter on its row); nothing chosen is refused.
TEST_F(Player, SectionChoice) {
    playertest::Fixture f = algebra();
    f.settings->setL(0, "T_SECT", true);
    ASSERT_TRUE(open(f));
    widgetOf(kWinTest)->show();
    std::vector<std::string> seen;
    testhooks::onModalOpen([&](const std::string& window) {
        seen.push_back(window);
        if (window != kWinSect) {
            return;
        }
        // Cells are addressed row then column, both from 1: column 1 holds the mark ("1" chosen,
        // "0" not), column 2 the number and name.
        EXPECT_EQ(gridRowCount(kWinSect, "Grid1"), 2);
        EXPECT_EQ(getCell(kWinSect, "Grid1", 2, 2), std::string("2   Геометрия"_w));
        // The section window is placed at the main window's column plus the name field's column,
        // lining it up with txtFio.
        EXPECT_EQ(GETPROPERTY(kWinSect, "Col").toInt(),
                  GETPROPERTY(kWinTest, "Col").toInt() + GETPROPERTY(kWinTest, "txtFio", "Col").toInt());
        // Selects row 2 and presses Enter, which marks it; row 1 stays unmarked.
        setValue("Grid1", kWinSect, 2);
        QTest::keyClick(widgetOf(kWinSect, "Grid1"), Qt::Key_Return);
        EXPECT_EQ(getCell(kWinSect, "Grid1", 2, 1), "1");
        EXPECT_EQ(getCell(kWinSect, "Grid1", 1, 1), "0");
        shot(widgetOf(kWinSect), "winsect");
        testhooks::click(kWinSect, "twinOk");
    });
    start();
    auto& g = core::state();
    ASSERT_TRUE(g.LTEMA);
    // Only the section window opened as modal during the start, so no message box appeared.
    EXPECT_EQ(seen, std::vector<std::string>{kWinSect});
    EXPECT_EQ(caption("lblTema"), std::string(" (Раздел: 2 )"_w));
    // Section 2 alone: its 6 questions and 10 minutes.
    EXPECT_EQ(g.KOLQUETEST, 6);
    EXPECT_EQ(caption("lblTT"), "010");

    // Ends the first run with "Да", then starts again while the hook confirms the section window
    // with nothing marked.
    dialogs.answer = 1;
    testhooks::click(kWinTest, "Start");
    dialogs.messages.clear();
    testhooks::onModalOpen([&](const std::string& window) {
        if (window == kWinSect) {
            testhooks::click(kWinSect, "twinOk");
        }
    });
    start();
    EXPECT_FALSE(g.LTEMA);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{std::string("Не выбраны разделы теста."_w)});
}

// A section list another tool wrote: the empty section and the one asking too much still start a run.
TEST_F(Player, DamagedSectionListStillRuns) {
    // Section 7 declares questions the test lacks and is left out: one section is left, taken without asking.
    playertest::Fixture f = algebra("1:Алгебра:10:40:15*7:Пусто:3:0:5*"_w);
    f.settings->setL(0, "T_SECT", true);
    ASSERT_TRUE(open(f));
    start();
    auto& g = core::state();
    ASSERT_TRUE(g.LTEMA) << "only one section is usable: taken without asking";
    // Section 1 asks 40 but has only 10 questions, so the run holds the 10 there are.
    EXPECT_EQ(g.KOLQUETEST, 10);
    EXPECT_EQ(caption("lblTema"), std::string(" (Раздел: 1 )"_w));
}

TEST_F(Player, ASectionOfNoQuestionsStaysInTheLineAndTheTime) {
    // Section 2's count reads as 0 ("x" is no number): it asks nothing, but it is part of the run.
    playertest::Fixture f = algebra("1:Алгебра:10:40:15*2:Геометрия:x:0:10*"_w);
    ASSERT_TRUE(open(f));
    start();
    auto& g = core::state();
    ASSERT_TRUE(g.LTEMA);
    // Section 2 adds no questions, but its 10 minutes still count: 15 + 10 = 25, and it stays in
    // the section line.
    EXPECT_EQ(g.KOLQUETEST, 10);
    EXPECT_EQ(g.TIMETEST, 25);
    EXPECT_EQ(caption("lblTema"), std::string(" (Раздел: 1 2 )"_w));
    EXPECT_EQ(caption("lblTT"), "025");
}

TEST_F(Player, ShuffledListInterleavesTheSections) {
    playertest::Fixture f = algebra("1:Алгебра:3:0:15*2:Геометрия:3:0:10*"_w);
    // Q_MIX 2 interleaves the sections; the labels still read 1..6 in list order while the records
    // behind them alternate.
    f.settings->setN(0, "Q_MIX", 2);
    ASSERT_TRUE(open(f));
    start();
    std::vector<std::string> want;
    for (int i = 1; i <= 6; ++i) {
        want.push_back(questionLabel(i));
    }
    EXPECT_EQ(listed(), want);
    std::vector<int> sections;
    for (int r = 0; r < list()->rowCount(); ++r) {
        // Each row keeps its record number, counted from 1, under Qt::UserRole; the record index
        // is that minus 1.
        const int rec = list()->item(r, 0)->data(Qt::UserRole).toInt();
        sections.push_back(core::state().TEST.record(static_cast<std::size_t>(rec - 1)).Q_SECT);
    }
    EXPECT_EQ(sections, (std::vector<int>{1, 2, 1, 2, 1, 2}));
}

TEST_F(Player, TestClock) {
    // Time limit off: "999" and no clock.
    playertest::Fixture f = algebra();
    // With no time limit the clock shows 999 and its timer stays off for the whole run.
    f.settings->setL(0, "T_TIME", false);
    ASSERT_TRUE(open(f));
    start();
    EXPECT_EQ(caption("lblTT"), "999");
    EXPECT_FALSE(GETPROPERTY(kWinTest, "TmrTst", "Enabled").toBool());
    // Releasing the window and clearing the loaded test lets a second fixture be opened within the
    // same test.
    releaseWindow(kWinTest);
    clearLoadedTest();

    // A two-minute limit: 001 after the first tick, the end in time-out mode after the second.
    ASSERT_TRUE(open(algebra("1:Алгебра:10:4:2*"_w)));
    start();
    ASSERT_EQ(caption("lblTT"), "002");
    testhooks::fireTimer(kWinTest, "TmrTst");
    EXPECT_EQ(caption("lblTT"), "001");
    EXPECT_TRUE(GETPROPERTY(kWinTest, "TmrTst", "Enabled").toBool());
    dialogs.messages.clear();
    // Messages are cleared just before, so the time-out notice must be the only box this tick
    // raises.
    testhooks::fireTimer(kWinTest, "TmrTst");
    EXPECT_FALSE(core::state().LTEMA);
    EXPECT_FALSE(GETPROPERTY(kWinTest, "TmrTst", "Enabled").toBool());
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{std::string("Ваше время вышло !"_w)});
}

// Question 5 open for 20 seconds, left, opened again for 10: 30 seconds.
TEST_F(Player, QuestionClockAddsUpOverOpenings) {
    playertest::Fixture f = algebra("1:Алгебра:10:0:15*"_w);
    ASSERT_TRUE(open(f));
    widgetOf(kWinTest)->show();
    start();
    auto* t = list();
    auto openRow = [&](int row) {
        // The Grid1 value is set to the record number stored in the row, then Enter opens that
        // question.
        setValue("Grid1", kWinTest, t->item(row, 0)->data(Qt::UserRole).toInt());
        QTest::keyClick(t, Qt::Key_Return);
    };
    // Each TmrQ tick adds one second to the open question, as 20 ticks reading "020" shows.
    auto tick = [](int n) {
        for (int i = 0; i < n; ++i) {
            testhooks::fireTimer(kWinTest, "TmrQ");
        }
    };
    openRow(4);
    EXPECT_EQ(caption("lblNQ"), std::string("Вопрос    5"_w));
    EXPECT_TRUE(GETPROPERTY(kWinTest, "TmrQ", "Enabled").toBool());
    tick(20);
    // Opening another row stops the question 5 clock without any tick to the new one.
    openRow(0); // leaving question 5 stops its clock
    openRow(4);
    // Reopening shows the time already spent (020) before any new tick, so the count carries over
    // openings.
    EXPECT_EQ(caption("lblTQ"), "020");
    tick(10);
    const auto& g = core::state();
    EXPECT_EQ(g.TEST.record(g.TEST.current()).Q_NUM, 5);
    EXPECT_EQ(g.TEST.record(g.TEST.current()).TIMER_Q, 30);
    EXPECT_EQ(caption("lblTQ"), "030");
    // The first record's clock stays at 0, so the 30 ticks went to question 5 only.
    EXPECT_EQ(g.TEST.record(0).TIMER_Q, 0);
}

TEST_F(Player, HelpWindowBesideTheHelpButton) {
    ASSERT_TRUE(open(algebra()));
    widgetOf(kWinTest)->show();
    bool shown = false;
    testhooks::onModalOpen([&](const std::string& window) {
        if (window != kWinHlp) {
            return;
        }
        shown = true;
        // The help window starts 10 pixels right of the help button: the button's column 25 plus
        // its width 24, offset by the main window's column.
        const int col = GETPROPERTY(kWinTest, "Col").toInt() + 25 + 24 + 10;
        EXPECT_EQ(GETPROPERTY(kWinHlp, "Col").toInt(), col);
        EXPECT_EQ(GETPROPERTY(kWinHlp, "Width").toInt(), 590);
        auto* box = qobject_cast<QTextEdit*>(widgetOf(kWinHlp, "Edit_1"));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_TRUE(box->toPlainText().contains(QString::fromUtf8("Порядок работы")));
        EXPECT_TRUE(box->toPlainText().contains(QString::fromUtf8("Выбор, ввод ответов")));
        shot(widgetOf(kWinHlp), "winhlp");
        testhooks::click(kWinHlp, "btnOk");
    });
    testhooks::click(kWinTest, "btnHelp");
    EXPECT_TRUE(shown);
    // Pressing btnOk both closes and releases the help window.
    EXPECT_FALSE(isWindowDefined(kWinHlp));
}

} // namespace
} // namespace kv::player::ui
