// The project summary window: its buttons decide the build.

#include "authoring/ui/summarywindow.h"
#include "core/cp1251.h"
#include "core/qtext.h"
#include "forms/forms.h"
#include "forms/testing.h"
#include "forms/webengine.h"

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QTableWidget>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace kv::authoring;
namespace forms = kv::forms;
namespace hooks = kv::forms::testhooks;

// Builds the two-section summary most tests show; its [RESULT] part, PROC with the thresholds 80,
// 50 and 0, is what the description box and the grading caption are checked against. The parse
// result is dereferenced directly, so readProjectSummary must accept this text.
ProjectSummary example() {
    const auto s = readProjectSummary("[HEADER]Пример теста[HEADER][SECTION]1:Механика:3:2:10*2:Оптика:2:0:5*[SECTION]"
                                      "[RESULT]PROC:80=хорошо:50=удовлетворительно:0=плохо[RESULT][QUE]a[QUE]"_w);
    return *s;
}

// A test with a long name and eight sections.
ProjectSummary crowded() {
    std::string sections;
    std::string questions;
    // Each of the eight passes adds one section named with its number and one [QUE] block, so the
    // caption must count 8 questions.
    for (int n = 1; n <= 8; ++n) {
        sections += std::to_string(n) + ":Раздел номер "_w + std::to_string(n) + ":1:0:5*";
        questions += "[QUE]q[QUE]";
    }
    // The name is far wider than one line of the window, which the cut-name test relies on.
    const auto s = readProjectSummary("[HEADER]Итоговая аттестация по физике за курс основной школы: механика, "
                                      "тепловые явления, электричество и оптика, вариант для 9 класса[HEADER]"
                                      "[SECTION]"_w +
                                      sections + "[SECTION]" + questions);
    return *s;
}

// Shows the window and acts on it as soon as it is open.
bool runWith(const std::function<void()>& act, const ProjectSummary& summary = example()) {
    // The hook is set before the window opens, since showSummaryWindow is modal and returns only
    // once the window has closed; the hook fires for every modal window but acts only on
    // "WinInfo".
    hooks::onModalOpen([&](const std::string& window) {
        if (window == "WinInfo") {
            act();
        }
    });
    const bool result = ui::showSummaryWindow(summary);
    // The hook captured act by reference, so it is cleared once the modal call returns and a later
    // window cannot call it.
    hooks::onModalOpen({});
    return result;
}

// Of the three ways to close the window, only the create button gives true.
TEST(SummaryWindow, CreateConfirmsAndEverythingElseCancels) {
    EXPECT_TRUE(runWith([] { hooks::click("WinInfo", "butApp"); }));
    EXPECT_FALSE(runWith([] { hooks::click("WinInfo", "butExit"); }));
    EXPECT_FALSE(runWith([] { hooks::closeInteractively("WinInfo"); }));
    EXPECT_FALSE(forms::isWindowDefined("WinInfo"));
}

TEST(SummaryWindow, ShowsTheSectionsTotalsAndDescription) {
    runWith([] {
        // Rows and columns count from 1, so row 2, column 2 is the second section's name.
        EXPECT_EQ(forms::gridRowCount("WinInfo", "Grid1"), 2);
        EXPECT_EQ(forms::getCell("WinInfo", "Grid1", 2, 2), "Оптика"_w);
        EXPECT_EQ(forms::getCell("WinInfo", "Grid1_Fut", 1, 3), "5");
        // The edit box gives its lines back with plain line feeds.
        EXPECT_EQ(forms::getValue("edtOc", "WinInfo").toString(),
                  "Больше 80 - хорошо\nбольше 50 меньше 80 - удовлетворительно\nменьше 50 - плохо"_w);
        EXPECT_EQ(forms::GETPROPERTY("WinInfo", "lblRes", "Caption").toString(), "Расчет оценки: \"Процент\""_w);
        // A screenshot is saved only when KV_SCREENSHOT_DIR is set.
        if (const char* dir = std::getenv("KV_SCREENSHOT_DIR")) {
            forms::widgetOf("WinInfo")->grab().save(QString(dir) + "/WinInfo.png");
        }
        // The act must close the window itself, or showSummaryWindow would not return.
        hooks::click("WinInfo", "butExit");
    });
}

TEST(SummaryWindow, ALongNameIsCutWithItsWholeTextAsTooltipAndTheGridShowsWholeRows) {
    const ProjectSummary summary = crowded();
    const auto check = [&](const ProjectSummary& shown, bool cut) {
        runWith(
            [&] {
                const std::string caption = forms::GETPROPERTY("WinInfo", "lblTest", "Caption").toString();
                QWidget* label = forms::widgetOf("WinInfo", "lblTest");
                const auto lines = kv::core::toQString(caption).split('\n');
                ASSERT_EQ(lines.size(), 2);
                EXPECT_EQ(lines[1].toStdString(), "Количесво вопросов по тесту: 8");
                // The name line fits the window on one line.
                EXPECT_LE(label->x() + label->fontMetrics().horizontalAdvance(lines[0]), 570 - 20);
                // U+2026 is the ellipsis; it must appear exactly when the name was cut.
                EXPECT_EQ(lines[0].contains(QChar(0x2026)), cut) << lines[0].toStdString();
                EXPECT_EQ(forms::GETPROPERTY("WinInfo", "lblTest", "ToolTip").toString(),
                          cut ? shown.testName : std::string());

                auto* grid = qobject_cast<QTableWidget*>(forms::widgetOf("WinInfo", "Grid1"));
                ASSERT_NE(grid, nullptr);
                const int row = grid->verticalHeader()->sectionSize(0);
                // Integer division counts whole rows: a 92-pixel viewport with 30-pixel rows holds
                // 3.
                const int visible = grid->viewport()->height() / row;
                EXPECT_GE(visible, 2);
                // Under one leftover pixel per whole row is allowed: 92 with 30-pixel rows leaves
                // 2, fewer than 3, while 105 would leave 15 and show half a row.
                EXPECT_LT(grid->viewport()->height() - visible * row, visible) << "no part of a row shows";
                if (const char* dir = std::getenv("KV_SCREENSHOT_DIR"); dir && cut) {
                    forms::widgetOf("WinInfo")->grab().save(QString(dir) + "/WinInfo_long.png");
                }
                hooks::click("WinInfo", "butExit");
            },
            shown);
    };
    // The long name must be cut; the same summary with a short name must not.
    check(summary, true);
    ProjectSummary shortName = summary;
    shortName.testName = "Физика"_w;
    check(shortName, false);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing tests returns before any Qt setup, so discovery works with no display.
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS(); // test discovery: no display needed
    }
    // Qt's offscreen platform is chosen only when neither a platform nor an X display is given.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Called before QApplication is constructed, as Qt WebEngine setup must come before the
    // application object.
    kv::forms::prepareWebEngine(); // the help window holds a page view
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
