// The author's help: shown in the program's own page view from the installed file or, without one, from the
// copy built into the program.

#include "authoring/ui/helpwindow.h"
#include "core/cp1251.h"
#include "core/state.h"
#include "forms/forms.h"
#include "forms/pageview.h"
#include "forms/testing.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace kv;
namespace forms = kv::forms;
namespace hooks = kv::forms::testhooks;
namespace ui = kv::authoring::ui;

class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kv_help_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "tmp");
        auto& g = core::state();
        g.PATHAPP = dir_.string();
        g.PATHTMP = (dir_ / "tmp").string() + "/";
    }
    void TearDown() override {
        hooks::onModalOpen({});
        forms::pumpEvents(); // the released window and its page go now
        fs::remove_all(dir_);
    }

    // Opens the help, waits for its page and returns the page's text; act closes the window.
    std::string shownText(const std::function<void()>& act, const char* shot = nullptr) {
        std::string text;
        hooks::onModalOpen([&](const std::string& window) {
            if (window != ui::kWinHelp) {
                return;
            }
            forms::PageView* view = forms::pageView(ui::kWinHelp, "Browser");
            if (view != nullptr && view->waitLoaded(20000)) {
                text = core::toUtf8(view->bodyText(20000));
            }
            if (const char* shots = std::getenv("KV_SCREENSHOT_DIR"); shots && shot) {
                forms::widgetOf(ui::kWinHelp)->grab().save(QString(shots) + "/" + shot + ".png");
                // And the section on handing a test out, reached as its link in the contents would.
                if (view != nullptr && view->evaluate("location.hash = 'deploy'")) {
                    QTest::qWait(300);
                    forms::widgetOf(ui::kWinHelp)->grab().save(QString(shots) + "/" + shot + "_deploy.png");
                }
            }
            act();
        });
        ui::showHelpWindow();
        hooks::onModalOpen({});
        EXPECT_FALSE(forms::isWindowDefined(ui::kWinHelp));
        return text;
    }

    fs::path dir_;
};

TEST_F(HelpWindowTest, WithNoHelpFileTheBuiltInPageIsShownWithTheTeachersSections) {
    // This test program has no help file beside it nor in ../share/kvarton, and the application folder has none.
    EXPECT_EQ(ui::helpPage(), core::state().PATHTMP + "kvarton-help.html");
    const std::string text = shownText([] { hooks::click(ui::kWinHelp, "butClose"); }, "WinHelp");
    EXPECT_FALSE(fs::exists(dir_ / "tmp" / "kvarton-help.html")) << "the scratch copy goes with the window";
    for (const char* section :
         {"Как создать тест", "Ошибки и журнал проверки", "Как читать журнал проверки",
          "Что видит и делает тестируемый", "Как передать тест тестируемым", "«Файл теста открыт другой программой»",
          ".~lock.", "Файл .pkd для Pelkorin", "Проверка ключа", ".odt", ".rtf", "libqt6webenginecore6-bin",
          "Анализ результатов теста", "вероятно, ошибка в ключе"}) {
        EXPECT_NE(text.find(section), std::string::npos) << section;
    }
}

TEST_F(HelpWindowTest, AnInstalledHelpFileIsShownInsteadAndEscapeClosesTheWindow) {
    std::ofstream(dir_ / "kvarton-help.html") << "<html><body><p>Local help</p></body></html>";
    EXPECT_EQ(ui::helpPage(), (dir_ / "kvarton-help.html").string());
    const std::string text =
        shownText([] { QTest::keyClick(forms::widgetOf(ui::kWinHelp, "butClose"), Qt::Key_Escape); });
    EXPECT_EQ(text, "Local help");
}

} // namespace
