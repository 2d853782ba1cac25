// A run ends once. The clocks tick inside every wait of a handler (a message box, a page being shown or
// read, the protocol folder's lock), and the test clock can end the run there; each test here lets it run
// out inside one such wait and checks that the handler does not go on with the run afterwards: one
// protocol, one journal row and one results-table row, the candidate's own result page, and nothing counted
// into the next candidate's run. With KV_SCREENSHOTS set to a folder, the result page of a run whose time ran
// out inside a box is saved there.

#include "../player/fixture.h"
#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/state.h"
#include "formats/bzip2.h"
#include "formats/resources.h"
#include "forms/forms.h"
#include "forms/pageview.h"
#include "forms/testing.h"
#include "player/loader.h"
#include "player/ui/runtest.h"
#include "player/ui/wintest.h"
#include "protocol/docfiles.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

namespace kv::player::ui {
namespace {

using namespace kv::forms;
namespace fs = std::filesystem;

// Messages are collected; the two-button boxes answer with the button set here. A box whose text begins with
// the one given to openWith runs its action while it is open, as a timer tick inside the box would.
class Boxes : public core::CollectingDialogs {
public:
    int answer = 1;
    void openWith(std::string text, std::function<void()> action) {
        text_ = std::move(text);
        action_ = std::move(action);
    }
    int MSGMY(std::string_view text, const std::vector<std::string>& buttons) override {
        CollectingDialogs::MSGMY(text, buttons);
        if (action_ && text.substr(0, text_.size()) == text_) {
            const auto action = std::move(action_);
            action_ = {};
            action();
        }
        return buttons.size() == 2 ? answer : 2;
    }

private:
    std::string text_;
    std::function<void()> action_;
};

// The test's minute runs out now, as the test clock's last tick does.
void timeRunsOut() {
    core::GlobalState& g = core::state();
    g.NTMR1 = g.TIMETEST - 1;
    testhooks::fireTimer(kWinTest, "TmrTst");
}

// Three text questions (keys A, B, C) in one section of one minute; protocol and journal on.
playertest::Fixture oneMinute(int attempts, bool oneAtATime = false) {
    playertest::Fixture f;
    f.comment = "Минута:Kvarton-QZ=3.5=pk10~htmdb!!1:Все:3:0:1*"_w;
    f.index = "1|1|1|1 |S|A| | | |\r\n2|1|2|1 |S|B| | | |\r\n3|1|3|1 |S|C| | | |";
    f.content =
        playertest::makeContent("<style>p{color:navy}</style></head>\r\n", "<p>Описание</p>"_w,
                                {"<p>Первый</p>"_w, "<p>Второй</p>"_w, "<p>Третий</p>"_w}, "PROC:50=Зачёт:0=Незачёт"_w);
    f.settings->setN(0, "SIZE_SCR", 1);
    f.settings->setN(0, "STYLE_", 1);
    f.settings->setN(0, "Q_MIX", 0);
    f.settings->setN(0, "Q_IND", 3);
    f.settings->setN(0, "Q_REP", attempts);
    f.settings->setL(0, "Q_AUTO", false);
    f.settings->setL(0, "Q_NEXT", oneAtATime);
    f.settings->setL(0, "T_TIME", true);
    f.settings->setL(0, "T_STAT", true);
    f.settings->setL(0, "T_SECT", false);
    f.settings->setL(0, "P_ISET", true);
    f.settings->setL(0, "P_SSET", true);
    f.settings->setC(0, "TITLE_", "Минута"_w);
    return f;
}

class RunEnd : public ::testing::Test {
protected:
    void SetUp() override {
        auto& g = core::state();
        g.PATHTMP = tmp.sub("kvts");
        g.PATHAPP = tmp.path().string();
        g.FILESTART = "Minute.exe";
        g.NSCRWIDTH = 1280;
        g.NSCRHEIGHT = 1024;
        g.dialogs = &boxes;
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

    // Opens the player on the fixture, with a protocol form, and starts a run for "Петров П П".
    void start(const playertest::Fixture& f) {
        const std::string program = tmp.file("Minute.exe");
        playertest::buildProgram(f, program, tmp.sub("work"));
        formats::STRINGTORES(program, "PROT", "TDATA", formats::bzCompress("SURNAME PERCENT").data);
        PlayerOptions o;
        o.program = program;
        o.random = core::Random(7);
        ASSERT_TRUE(openPlayer(o));
        widgetOf(kWinTest)->show();
        next("Петров П П"_w);
    }
    void next(const std::string& name) {
        setValue("txtFio", kWinTest, name);
        testhooks::click(kWinTest, "Start");
        ASSERT_TRUE(core::state().LTEMA);
        ASSERT_TRUE(pageView(kWinTest, "Browser")->waitLoaded());
    }

    static std::size_t recOf(int qnum) {
        return core::state().TEST.find([qnum](const core::Question& q) { return q.Q_NUM == qnum; });
    }
    static void openQuestion(int qnum) {
        setValue("Grid1", kWinTest, static_cast<int>(recOf(qnum)) + 1);
        QTest::keyClick(widgetOf(kWinTest, "Grid1"), Qt::Key_Return);
    }
    static void answer(int qnum, const char* text) {
        openQuestion(qnum);
        QTest::keyClicks(widgetOf(kWinTest, "txtDV"), text);
        testhooks::click(kWinTest, "OtR");
    }
    static std::string pageText() {
        PageView* page = pageView(kWinTest, "Browser");
        page->waitLoaded();
        return page->bodyText();
    }

    fs::path docum() const { return tmp.path() / "DOCUM"; }

    // The documents of the runs so far: protocols, journal rows and results-table rows.
    struct Records {
        int protocols = 0, journalRows = 0, tableRows = 0;
    };
    Records records() const {
        Records r;
        if (!fs::exists(docum())) {
            return r;
        }
        for (const auto& e : fs::directory_iterator(docum())) {
            const std::string name = e.path().filename().string();
            r.protocols += e.path().extension() == ".rtf" && name != "Minute.rtf" ? 1 : 0;
        }
        const std::string journal = kv::testsupport::slurp(docum() / "Minute.rtf");
        for (auto p = journal.find("\\row"); p != std::string::npos; p = journal.find("\\row", p + 1)) {
            ++r.journalRows;
        }
        --r.journalRows; // the heading row
        const std::string table = kv::testsupport::slurp(docum() / "Minute.csv");
        r.tableRows = static_cast<int>(std::count(table.begin(), table.end(), '\n')) - 1;
        return r;
    }

    // One end of the run, by the time-out, for the candidate with that result page.
    void endedOnceByTheClock(const std::string& name = "Петров П П"_w) {
        const Records r = records();
        EXPECT_EQ(r.protocols, 1);
        EXPECT_EQ(r.journalRows, 1);
        EXPECT_EQ(r.tableRows, 1);
        EXPECT_FALSE(core::state().LTEMA);
        EXPECT_EQ(std::count(boxes.messages.begin(), boxes.messages.end(), std::string("Ваше время вышло !"_w)), 1);
        const std::string page = pageText();
        EXPECT_NE(page.find(name), std::string::npos) << page;
        EXPECT_FALSE(GETPROPERTY(kWinTest, "TmrTst", "Enabled").toBool());
        EXPECT_FALSE(GETPROPERTY(kWinTest, "TmrQ", "Enabled").toBool());
        EXPECT_FALSE(GETPROPERTY(kWinTest, "OtR", "Enabled").toBool());
    }

    playertest::TempDir tmp;
    Boxes boxes;
};

// The time runs out while a box of the run is open; the box is closed after the run has ended.
TEST_F(RunEnd, TimeOutInsideABoxEndsTheRunOnce) {
    struct Case {
        const char* what;
        int attempts;
        std::string box;
        int button; // the button pressed when the box closes
        std::function<void(RunEnd&)> reach;
    };
    const std::vector<Case> cases = {
        {"every question answered, Ok", 1, std::string("На все вопросы даны ответы"_w), 2,
         [](RunEnd&) {
             answer(1, "a");
             answer(2, "b");
             answer(3, "x");
         }},
        {"attempts left, \"Стоп тест\"", 2, std::string("На все вопросы даны ответы"_w), 2,
         [](RunEnd&) {
             answer(1, "a");
             answer(2, "b");
             answer(3, "x");
         }},
        {"asked to stop, \"Да\"", 1, std::string("Вы хотите прервать тестирование ?"_w), 1,
         [](RunEnd&) {
             answer(1, "a");
             testhooks::click(kWinTest, "Start");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        fs::remove_all(docum());
        SetUp();
        boxes.messages.clear();
        start(oneMinute(c.attempts));
        boxes.answer = c.button;
        bool inside = false;
        boxes.openWith(c.box, [&] {
            inside = true;
            timeRunsOut();
        });
        c.reach(*this);
        ASSERT_TRUE(inside);
        endedOnceByTheClock();
        EXPECT_EQ(boxes.messages.back(), std::string("Ваше время вышло !"_w)) << "nothing after the end";
    }
    if (const char* folder = std::getenv("KV_SCREENSHOTS")) {
        QTest::qWait(300);
        widgetOf(kWinTest)->grab().save(QString(folder) + "/runend-timeout-in-box.png");
    }
}

// The time runs out while the page of the question being opened is shown: the question does not open and
// its clock does not start; the next candidate's questions start at 0 seconds.
TEST_F(RunEnd, TimeOutWhileAQuestionOpens) {
    start(oneMinute(1));
    answer(1, "a");
    bool beforeOpen = false;
    QTimer::singleShot(0, [&] {
        beforeOpen = !GETPROPERTY(kWinTest, "OtR", "Enabled").toBool();
        timeRunsOut();
    });
    openQuestion(2);
    ASSERT_TRUE(beforeOpen) << "the clock was to tick while the page was shown";
    endedOnceByTheClock();
    EXPECT_FALSE(isControlDefined("txtDV", kWinTest));
    EXPECT_EQ(GETPROPERTY(kWinTest, "lblNQ", "Caption").toString(), "");

    testhooks::fireTimer(kWinTest, "TmrQ"); // a tick due when the run ended
    EXPECT_FALSE(GETPROPERTY(kWinTest, "TmrQ", "Enabled").toBool());
    next("Сидоров С С"_w);
    core::state().TEST.forEach([](std::size_t, const core::Question& q) { EXPECT_EQ(q.TIMER_Q, 0) << q.Q_NUM; });
    EXPECT_EQ(GETPROPERTY(kWinTest, "lblTQ", "Caption").toString(), "000");
}

// The time runs out while the answer is being judged (the page is read): the answer is not written into the
// table that was reset for the next candidate, and the run's records count it as not given.
TEST_F(RunEnd, TimeOutWhileAnAnswerIsJudged) {
    start(oneMinute(1));
    openQuestion(2);
    QTest::keyClicks(widgetOf(kWinTest, "txtDV"), "b");
    bool beforeRecorded = false;
    QTimer::singleShot(0, [&] {
        beforeRecorded = core::state().TEST.record(recOf(2)).ATT_Q == 0;
        timeRunsOut();
    });
    testhooks::click(kWinTest, "OtR");
    ASSERT_TRUE(beforeRecorded) << "the clock was to tick while the answer was judged";
    endedOnceByTheClock();
    core::state().TEST.forEach([](std::size_t, const core::Question& q) {
        EXPECT_EQ(q.ATT_Q, 0) << q.Q_NUM;
        EXPECT_EQ(q.TYPE_OTVET, 0) << q.Q_NUM;
        EXPECT_TRUE(q.FACT_ANS.find_first_not_of(' ') == std::string::npos) << q.Q_NUM;
    });
    const std::string table = kv::testsupport::slurp(docum() / "Minute.csv");
    EXPECT_NE(table.find(";3;0;0;3;0;"), std::string::npos) << "3 questions, none answered:\n" << table;
}

// A click on another question that comes while the page of the chosen one is shown, with one question at a
// time: the list is locked by then, and the answer goes to the question shown.
TEST_F(RunEnd, ClickOnAnotherQuestionWhileOneOpens) {
    start(oneMinute(0, true));
    QWidget* list = widgetOf(kWinTest, "Grid1");
    QTimer::singleShot(0, [&] {
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    });
    openQuestion(1);
    auto& g = core::state();
    EXPECT_EQ(g.TEST.current(), recOf(1));
    EXPECT_EQ(GETPROPERTY(kWinTest, "lblNQ", "Caption").toString(), std::string("Вопрос    1"_w));
    EXPECT_FALSE(list->isEnabled());
    QTest::keyClicks(widgetOf(kWinTest, "txtDV"), "a");
    testhooks::click(kWinTest, "OtR");
    EXPECT_EQ(g.TEST.record(recOf(1)).TYPE_OTVET, 2);
    EXPECT_EQ(g.TEST.record(recOf(2)).ATT_Q, 0);
}

// The time runs out while the plan of a zone question is open; the marker placed after that belongs to no
// run.
TEST_F(RunEnd, TimeOutWhileThePlanIsOpen) {
    const fs::path examples = fs::path(KV_SOURCE_DIR) / "examples";
    playertest::Fixture f = oneMinute(1);
    f.index = "1|1|1|1 |P|100 50 20 10| |plan.png | |\r\n2|1|2|1 |S|B| | | |\r\n3|1|3|1 |S|C| | | |";
    f.media = {{"plan.png", kv::testsupport::slurp(examples / "plan.png")}};
    start(f);
    openQuestion(1);
    testhooks::onModalOpen([](const std::string& name) {
        if (name == "WinPlan") {
            timeRunsOut();
            QTest::mouseClick(widgetOf("WinImage", "imgPlan"), Qt::LeftButton, {}, QPoint(110, 55));
            testhooks::click("WinPlan", "ButOk");
        }
    });
    testhooks::click(kWinTest, "twinPlan");
    testhooks::onModalOpen({});
    endedOnceByTheClock();
    EXPECT_EQ(core::state().ARCZONA, (std::array<int, 2>{10, 10}));
}

// While another program holds the protocol folder, the end of the run waits for it with the window
// repainting, and writes once the folder is free.
TEST_F(RunEnd, WindowRepaintsWhileTheFolderIsBusy) {
    start(oneMinute(1));
    fs::create_directories(docum());
    std::optional<protocol::FolderLock> other(std::in_place, docum(), std::chrono::seconds(1));
    ASSERT_TRUE(other->held());

    class Paints : public QObject {
    public:
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            count += e->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } paints;
    QWidget* clock = widgetOf(kWinTest, "lblTT");
    int paintsWhileBusy = 0;
    QTimer::singleShot(200, [&] {
        clock->installEventFilter(&paints);
        clock->update();
    });
    QTimer::singleShot(600, [&] {
        paintsWhileBusy = paints.count;
        other.reset();
    });
    boxes.answer = 1; // "Да"
    testhooks::click(kWinTest, "Start");
    clock->removeEventFilter(&paints);
    EXPECT_FALSE(other) << "the wait ran the window's timers";
    EXPECT_GT(paintsWhileBusy, 0);
    EXPECT_EQ(boxes.messages, std::vector<std::string>{std::string("Вы хотите прервать тестирование ?"_w)});
    const Records r = records();
    EXPECT_EQ(r.protocols, 1);
    EXPECT_EQ(r.journalRows, 1);
    EXPECT_EQ(r.tableRows, 1);
}

} // namespace
} // namespace kv::player::ui
