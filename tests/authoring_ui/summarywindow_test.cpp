// The project summary window: its buttons decide the build.

#include "authoring/ui/summarywindow.h"
#include "core/cp1251.h"
#include "forms/forms.h"
#include "forms/testing.h"
#include "forms/webengine.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace kv::authoring;
namespace forms = kv::forms;
namespace hooks = kv::forms::testhooks;

ProjectSummary example() {
    const auto s = readProjectSummary("[HEADER]Пример теста[HEADER][SECTION]1:Механика:3:2:10*2:Оптика:2:0:5*[SECTION]"
                                      "[RESULT]PROC:80=хорошо:50=удовлетворительно:0=плохо[RESULT][QUE]a[QUE]"_w);
    return *s;
}

// Shows the window and acts on it as soon as it is open.
bool runWith(const std::function<void()>& act) {
    hooks::onModalOpen([&](const std::string& window) {
        if (window == "WinInfo") {
            act();
        }
    });
    const bool result = ui::showSummaryWindow(example());
    hooks::onModalOpen({});
    return result;
}

TEST(SummaryWindow, CreateConfirmsAndEverythingElseCancels) {
    EXPECT_TRUE(runWith([] { hooks::click("WinInfo", "butApp"); }));
    EXPECT_FALSE(runWith([] { hooks::click("WinInfo", "butExit"); }));
    EXPECT_FALSE(runWith([] { hooks::closeInteractively("WinInfo"); }));
    EXPECT_FALSE(forms::isWindowDefined("WinInfo"));
}

TEST(SummaryWindow, ShowsTheSectionsTotalsAndDescription) {
    runWith([] {
        EXPECT_EQ(forms::gridRowCount("WinInfo", "Grid1"), 2);
        EXPECT_EQ(forms::getCell("WinInfo", "Grid1", 2, 2), "Оптика"_w);
        EXPECT_EQ(forms::getCell("WinInfo", "Grid1_Fut", 1, 3), "5");
        // The edit box gives its lines back with plain line feeds.
        EXPECT_EQ(forms::getValue("edtOc", "WinInfo").toString(),
                  "Больше 80 - хорошо\nбольше 50 меньше 80 - удовлетворительно\nменьше 50 - плохо"_w);
        EXPECT_EQ(forms::GETPROPERTY("WinInfo", "lblRes", "Caption").toString(), "Расчет оценки: \"Процент\""_w);
        if (const char* dir = std::getenv("KV_SCREENSHOT_DIR")) {
            forms::widgetOf("WinInfo")->grab().save(QString(dir) + "/WinInfo.png");
        }
        hooks::click("WinInfo", "butExit");
    });
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS(); // test discovery: no display needed
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    kv::forms::prepareWebEngine(); // the help window holds a page view
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
