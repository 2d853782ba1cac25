// The program's message box: its size rules, its results and its colours.

#include "core/cp1251.h"
#include "core/state.h"
#include "forms/forms.h"
#include "forms/msgbox.h"
#include "forms/ownerbutton.h"
#include "forms/qtdialogs.h"
#include "forms/testing.h"
#include "recording_dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kv::forms;

namespace {

// Each character measures 10 px here, so sizes trace by hand: the width is the widest line plus 60
// but never under 300, so 40 characters give 400 + 60 = 460. The height is 80 plus 20 per line, so
// three lines give 140.
TEST(MsgBoxLayout, LinesWidthAndHeight) {
    const auto tenPerChar = [](const std::string& s) { return static_cast<int>(s.size()) * 10; };
    const struct {
        std::string text;
        int lines, width, height;
        std::string longest;
    } cases[] = {
        {"Short", 1, 300, 100, "Short"},
        {"a\r\nbb\r\nc", 3, 300, 140, "bb"},
        {"a\r\n\r\nb", 2, 300, 120, "a"},        // two breaks in a row make no empty line
        {"a\n\nb\rc\r\n", 3, 300, 140, "a"},     // lone CR and LF break lines too
        {std::string(24, 'x'), 1, 300, 100, ""}, // 240 px + 60 = 300
        {std::string(25, 'x'), 1, 310, 100, ""}, // a line wider than 240 px widens the box
        {"abc\r\n" + std::string(40, 'y') + "\r\n" + std::string(40, 'z'), 3, 460, 140, std::string(40, 'y')},
    };
    for (const auto& c : cases) {
        const MsgLayout m = msgBoxLayout(c.text, tenPerChar);
        EXPECT_EQ(static_cast<int>(m.lines.size()), c.lines) << c.text;
        EXPECT_EQ(m.width, c.width) << c.text;
        EXPECT_EQ(m.height, c.height) << c.text;
        // An empty expected longest line skips this check; those are the one-line cases.
        if (!c.longest.empty()) {
            // m.longest indexes m.lines, so it names the widest line after the empty ones are
            // dropped.
            EXPECT_EQ(m.lines[m.longest], c.longest) << c.text;
        }
    }
}

TEST(MsgBoxLayout, LongLinesWrapWithinTheWidestBox) {
    const auto tenPerChar = [](const std::string& s) { return static_cast<int>(s.size()) * 10; };
    const struct {
        std::string text;
        int maxWidth;
        std::vector<std::string> lines;
        int width;
    } cases[] = {
        // Fits: nothing changes.
        {"short line", 400, {"short line"}, 300},
        // 40 characters in a box of at most 400 px: lines of at most 34 characters, broken at blanks.
        {"aaaa bbbb cccc dddd eeee ffff gggg hhhh", 400, {"aaaa bbbb cccc dddd eeee ffff gggg", "hhhh"}, 400},
        // A word longer than a line is broken at a character; the blanks at a break go, others stay.
        {std::string(50, 'w') + "  end", 400, {std::string(34, 'w'), std::string(16, 'w') + "  end"}, 400},
        {std::string(64, 'w') + "  end", 400, {std::string(34, 'w'), std::string(30, 'w'), "end"}, 400},
        // Each line of the text wraps on its own; empty lines still make no line.
        {"first\r\n\r\n" + std::string(20, 'x') + " " + std::string(20, 'y'),
         400,
         {"first", std::string(20, 'x'), std::string(20, 'y')},
         300},
        // A path breaks after a separator.
        {"/home/teacher/tests/READYTEST/physics_1", 300, {"/home/teacher/tests/", "READYTEST/physics_1"}, 300},
        // Leading blanks of a message stay when its line fits, and do not make an empty piece when it does not.
        {"  " + std::string(40, 'z'), 400, {"  " + std::string(32, 'z'), std::string(8, 'z')}, 400},
    };
    for (const auto& c : cases) {
        // The third argument caps the box width. Text may then take maxWidth - 60 px, which at 10
        // px per character is 34 characters for 400 and 24 for 300. "/home/teacher/tests/" is 20
        // characters, so that path breaks after its last separator that still fits.
        const MsgLayout m = msgBoxLayout(c.text, tenPerChar, c.maxWidth);
        EXPECT_EQ(m.lines, c.lines) << c.text;
        EXPECT_EQ(m.width, c.width) << c.text;
        // Wrapping changes only the line count; the height keeps the rule of 80 plus 20 per line.
        EXPECT_EQ(m.height, 80 + 20 * static_cast<int>(c.lines.size())) << c.text;
        EXPECT_LE(m.width, c.maxWidth) << c.text;
    }
}

// Runs MSGMY with an action on the box once it is open; records its size and button colours.
struct Shown {
    // The value MSGMY returned once the action closed the box.
    int result = 0;
    // Read from the window's Width and Height properties while the box is open.
    int width = 0, height = 0;
    // One entry per But1/But2 that exists and is an OwnerButton, in that order, so a box with one
    // button yields one colour.
    std::vector<QColor> buttonBacks;
};

// The hook runs inside MSGMY, while the box is open. It must be installed before the call and
// cleared after, so the next box does not run this lambda with its dangling references to s and
// act.
Shown show(const std::string& text, const std::vector<std::string>& buttons,
           const std::function<void(const std::string&)>& act) {
    Shown s;
    testhooks::onModalOpen([&](const std::string& name) {
        s.width = GETPROPERTY(name, "Width").toInt();
        s.height = GETPROPERTY(name, "Height").toInt();
        for (const char* b : {"But1", "But2"}) {
            if (auto* ob = dynamic_cast<OwnerButton*>(widgetOf(name, b))) {
                s.buttonBacks.push_back(ob->currentBack());
            }
        }
        // Only when KV_SHOT_DIR is set. Events are pumped first so the grab shows the painted box.
        // The static counter numbers the files across calls as msgmy_1.png, msgmy_2.png and so on.
        const char* dir = std::getenv("KV_SHOT_DIR");
        if (dir) {
            pumpEvents();
            static int shot = 0;
            widgetOf(name)->grab().save(QString(dir) + "/msgmy_" + QString::number(++shot) + ".png");
        }
        // The action runs last, so the size and colours are read before it clicks or closes
        // anything.
        act(name);
    });
    s.result = MSGMY(text, buttons);
    testhooks::onModalOpen({});
    return s;
}

class MsgBox : public ::testing::Test {
protected:
    // Every case starts from the first colour scheme, which the colour expectations below rely on.
    void SetUp() override { kv::core::state().ACLR = kv::core::kColorSchemes[0]; }
};

TEST_F(MsgBox, ResultsOfButtonsAndOfClosing) {
    const std::vector<std::string> two{std::string("Да"_w), std::string("Нет"_w)};
    const struct {
        std::vector<std::string> buttons;
        std::function<void(const std::string&)> act;
        int want;
    } cases[] = {
        {two, [](const std::string& n) { testhooks::click(n, "But1"); }, 1},
        {two, [](const std::string& n) { testhooks::click(n, "But2"); }, 2},
        {two, [](const std::string& n) { testhooks::closeInteractively(n); }, 2},
        {two, [](const std::string& n) { QTest::keyClick(widgetOf(n), Qt::Key_Escape); }, 2},
        // Enter presses the first button, or the one that has the focus.
        {two, [](const std::string& n) { QTest::keyClick(widgetOf(n), Qt::Key_Return); }, 1},
        {two, [](const std::string& n) { QTest::keyClick(widgetOf(n), Qt::Key_Enter); }, 1},
        {two,
         [](const std::string& n) {
             // The window is made active first so that moving the focus to But2 takes effect
             // before Return is pressed.
             QApplication::setActiveWindow(widgetOf(n));
             setFocus("But2", n);
             QTest::keyClick(widgetOf(n, "But2"), Qt::Key_Return);
         },
         2},
        {{}, [](const std::string& n) { QTest::keyClick(widgetOf(n), Qt::Key_Return); }, 2},
        {{}, [](const std::string& n) { testhooks::click(n, "But1"); }, 2},
        {{"only one"}, [](const std::string& n) { testhooks::click(n, "But1"); }, 2}, // not two: the Ok form
    };
    // A fresh box is opened for each case, and its window must be gone again once MSGMY returns.
    for (const auto& c : cases) {
        EXPECT_EQ(show("Question", c.buttons, c.act).result, c.want);
        EXPECT_FALSE(isWindowDefined("WinMsg"));
    }
}

TEST_F(MsgBox, SizeFollowsTheLinesAndButtonsStartInTheDarkerColour) {
    const auto close = [](const std::string& n) { testhooks::click(n, "But1"); };
    const Shown one = show("One line", {}, close);
    EXPECT_EQ(one.height, 100);
    EXPECT_EQ(one.width, 300);
    ASSERT_EQ(one.buttonBacks.size(), 1u);
    // The unfocused button is 16 darker on each channel than the scheme colour 205, 225, 255,
    // giving 189, 209, 239.
    EXPECT_EQ(one.buttonBacks[0], QColor(205 - 16, 225 - 16, 255 - 16));

    const Shown three = show("First\r\nSecond\r\n\r\nThird", {"A", "B"}, close);
    EXPECT_EQ(three.height, 140);
    ASSERT_EQ(three.buttonBacks.size(), 2u);
    EXPECT_EQ(three.buttonBacks[1], QColor(189, 209, 239));

    const std::string wide(30, 'W');
    const Shown w = show(wide, {}, close);
    // With the real font the same rule holds: the widest line plus 60, at least 300.
    EXPECT_EQ(w.width, std::max(300, msgFontWidth(wide) + 60));
    EXPECT_GT(w.width, 300);

    // A line wider than the screen allows wraps: the box keeps within its widest size and grows in height.
    std::string sentence;
    // The sentence grows until it is at least three times the widest box. It must therefore wrap
    // into at least three lines, which makes the height at least 80 + 20 * 3 = 140.
    while (msgFontWidth(sentence) < 3 * msgMaxWidth()) {
        sentence += "Вопрос 12: ответ не совпадает с ключом; "_w;
    }
    const Shown capped = show(sentence, {}, close);
    EXPECT_LE(capped.width, msgMaxWidth());
    EXPECT_GE(capped.height, 80 + 20 * 3);
}

TEST_F(MsgBox, AKeyCheckWarningWrapsWithinTheScreenAndEveryLineFits) {
    const std::string warning =
        "Тест создан, но в нём есть вопросы, на которые участник не сможет ответить верно:\r\n"
        "Название теста «Ловушки: ключи» содержит «:»: участник увидит только «Ловушки». Уберите из названия "
        "двоеточие\r\n"
        "Вопрос 1 «Сколько будет 4,9 + 4,9?»: число «9,8» нельзя ввести в поле с маской 9999 (вводится «98»). "
        "Пишите десятичную точку, а не запятую\r\n"
        "Вопрос 2 «Назовите число от 5 до 100.»: число «100» нельзя ввести в поле с маской 99 (вводится «10»). "
        "Поле берёт число знаков из нижней границы: запишите её с ведущими нулями (005=100)"_w;
    int labelWidth = 0, widest = 0;
    const Shown s = show(warning, {}, [&](const std::string& n) {
        labelWidth = widgetOf(n, "lblMess")->width();
        const std::string caption = GETPROPERTY(n, "lblMess", "Caption").toString();
        std::size_t from = 0;
        // This splits the shown caption at each '\n' and measures every piece, including the last;
        // find's npos is clamped to the size. For "ab\ncd" it measures "ab" and then "cd", after
        // which from passes the size.
        while (from <= caption.size()) {
            const std::size_t end = std::min(caption.find('\n', from), caption.size());
            widest = std::max(widest, msgFontWidth(caption.substr(from, end - from)));
            from = end + 1;
        }
        testhooks::click(n, "But1");
    });
    EXPECT_LE(s.width, msgMaxWidth());
    // Every wrapped line must fit inside the label.
    EXPECT_LE(widest, labelWidth);
    // The warning has four source lines, so a height over 80 + 20 * 4 = 160 shows that some of
    // them wrapped.
    EXPECT_GT(s.height, 80 + 20 * 4) << "the long lines were wrapped";
}

TEST_F(MsgBox, AMessageTallerThanTheScreenScrollsAndKeepsItsButtonOnTheScreen) {
    std::string text;
    for (int i = 1; i <= 200; ++i) {
        text += "Вопрос "_w + std::to_string(i) + "\r\n";
    }
    std::string shown;
    const Shown s = show(text, {}, [&](const std::string& n) {
        shown = getValue("lblMess", n).toString();
        // But1's row plus 25 must stay within the window's height, even though the text is far
        // taller.
        EXPECT_LE(GETPROPERTY(n, "But1", "Row").toInt() + 25, GETPROPERTY(n, "Height").toInt());
        testhooks::click(n, "But1");
    });
    // 200 lines would need far more than the cap, so the height stops at msgMaxHeight.
    EXPECT_EQ(s.height, msgMaxHeight());
    // The label joins lines with a lone '\n'. In Windows-1251 "Вопрос 1\n" is 9 bytes, so the
    // first two lines take 18.
    EXPECT_EQ(shown.substr(0, 18), "Вопрос 1\nВопрос 2\n"_w);
    // The last line is still in the label, so the text scrolls rather than being cut.
    EXPECT_NE(shown.find("Вопрос 200"_w), std::string::npos);
}

TEST_F(MsgBox, FocusedButtonTakesTheLightColour) {
    QColor focused;
    show("x", {"A", "B"}, [&](const std::string& n) {
        QApplication::setActiveWindow(widgetOf(n));
        setFocus("But2", n);
        focused = dynamic_cast<OwnerButton*>(widgetOf(n, "But2"))->currentBack();
        testhooks::click(n, "But2");
    });
    // The focused button takes the undarkened scheme colour.
    EXPECT_EQ(focused, QColor(205, 225, 255));
}

TEST_F(MsgBox, QtDialogsRouteMsgmyToTheOwnBox) {
    QtDialogs dialogs;
    auto* saved = kv::core::state().dialogs;
    // The previous dialogs are saved and put back at the end, so later tests see the state they
    // had.
    kv::core::state().dialogs = &dialogs;
    testhooks::onModalOpen([](const std::string& n) { testhooks::click(n, "But1"); });
    EXPECT_EQ(kv::core::MSGMY("Go on?", {"Yes", "No"}), 1);
    testhooks::onModalOpen({});
    // The standard question box answers Yes when Yes is pressed.
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->button(QMessageBox::Yes)->click();
        }
    });
    EXPECT_TRUE(kv::core::questionBox("Sure?"));
    kv::core::state().dialogs = saved;
}

} // namespace
