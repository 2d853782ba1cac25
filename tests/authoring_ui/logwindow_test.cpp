// The validation log window: the log decoded and marked, shown without the desktop's help, and the desktop
// buttons that say so when the desktop cannot open the log.

#include "authoring/ui/logwindow.h"
#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/state.h"
#include "forms/forms.h"
#include "forms/testing.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontInfo>
#include <QKeyEvent>
#include <QObject>
#include <QTextEdit>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace kv;
namespace forms = kv::forms;
namespace hooks = kv::forms::testhooks;
namespace ui = kv::authoring::ui;

// Records every URL the program hands to QDesktopServices for the "file" scheme.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<std::string> urls;
public slots:
    void open(const QUrl& url) { urls.push_back(url.toLocalFile().toStdString()); }
};

// The log of a build with one wrong question, as validation writes it (Windows-1251, CR LF).
const std::string kLog = "Kvarton-QZ v3.5\r\n\r\nТест: Физика <контрольная>\r\n"
                         "--------------------------------------------------\r\n"
                         "    Вопрос N 1\r\n"
                         "    Вопрос N 2\r\n Ошибка! Отсутствует информация об ответе\r\n"_w;

class LogWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kv_logwin_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        log_ = (dir_ / "testlog.txt").string();
        std::ofstream(log_, std::ios::binary) << kLog;
        core::state().dialogs = &dialogs_;
        QDesktopServices::setUrlHandler("file", &desktop_, "open");
        hooks::onModalOpen([this](const std::string& window) {
            if (window == "WinLog" && onLog_) {
                onLog_();
                if (forms::isWindowDefined("WinLog")) {
                    hooks::click("WinLog", "butClose");
                }
            }
        });
    }
    void TearDown() override {
        hooks::onModalOpen({});
        QDesktopServices::unsetUrlHandler("file");
        core::state().dialogs = nullptr;
        fs::remove_all(dir_);
    }

    QTextEdit* text() const { return qobject_cast<QTextEdit*>(forms::widgetOf("WinLog", "rtxLog")); }
    std::string caption(const char* control) const {
        return core::toUtf8(forms::GETPROPERTY("WinLog", control, "Caption").toString());
    }

    // The messages as sent, in UTF-8 (no box is shown).
    struct Messages : core::CollectingDialogs {
        void collect(std::string_view text) override { messages.push_back(core::toUtf8(text)); }
    };

    fs::path dir_;
    std::string log_;
    Messages dialogs_;
    std::vector<std::string>& messages_ = dialogs_.messages;
    UrlRecorder desktop_;
    std::function<void()> onLog_;
};

TEST(LogPage, MarksTheErrorLinesAndKeepsEveryLineAsText) {
    const std::string page = ui::logPage(kLog);
    // The paragraph that holds a line of the log.
    auto paragraphOf = [&](const std::string& line) {
        const auto at = page.find(line);
        EXPECT_NE(at, std::string::npos) << core::toUtf8(line);
        const auto open = page.rfind("<p", at);
        return page.substr(open, page.find("</p>", at) - open);
    };
    EXPECT_NE(paragraphOf(" Ошибка! Отсутствует информация об ответе"_w).find("#ffd8d8"), std::string::npos);
    EXPECT_EQ(paragraphOf("    Вопрос N 2"_w).find("#ffd8d8"), std::string::npos);
    EXPECT_EQ(paragraphOf("Тест: Физика &lt;контрольная&gt;"_w).find("#ffd8d8"), std::string::npos)
        << "text, not markup";
    EXPECT_NE(page.find(">&nbsp;</p>"), std::string::npos) << "the empty line stays";
    EXPECT_EQ(ui::logErrorCount(kLog), 1);
    EXPECT_EQ(ui::logErrorCount("    Вопрос N 1\n Ошибка! a\n Ошибка! b"_w), 2);
    EXPECT_EQ(ui::logErrorCount(""), 0);
}

// The window shows the decoded log on its own: nothing goes to the desktop until a button asks for it.
TEST_F(LogWindowTest, ShowsTheDecodedLogWithoutTheDesktop) {
    bool shown = false;
    onLog_ = [&] {
        shown = true;
        ASSERT_NE(text(), nullptr);
        EXPECT_TRUE(text()->isReadOnly());
        EXPECT_TRUE(QFontInfo(text()->font()).fixedPitch());
        const std::string plain = text()->toPlainText().toStdString();
        EXPECT_NE(plain.find("Тест: Физика <контрольная>"), std::string::npos) << plain;
        EXPECT_NE(plain.find(" Ошибка! Отсутствует информация об ответе"), std::string::npos) << plain;
        EXPECT_EQ(caption("lblStatus"), "Тест не создан. Ошибок в журнале: 1 (выделены красным).");
        EXPECT_EQ(caption("lblFile"), "Файл журнала: " + log_);
        EXPECT_TRUE(desktop_.urls.empty());
    };
    ui::showLogWindow(log_, false);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(forms::isWindowDefined("WinLog"));
    EXPECT_TRUE(desktop_.urls.empty());
    EXPECT_TRUE(messages_.empty());

    // Escape closes it as well.
    onLog_ = [] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(forms::widgetOf("WinLog", "rtxLog"), &escape);
    };
    ui::showLogWindow(log_, true);
    EXPECT_FALSE(forms::isWindowDefined("WinLog"));
}

// The buttons hand the folder and the file to the desktop; a desktop that cannot open them is named in a message.
TEST_F(LogWindowTest, TheDesktopButtonsSayWhenTheDesktopCannot) {
    onLog_ = [&] {
        hooks::click("WinLog", "butFolder");
        hooks::click("WinLog", "butEdit");
    };
    ui::showLogWindow(log_, false);
    EXPECT_EQ(desktop_.urls, (std::vector<std::string>{dir_.string() + "/", log_}));
    EXPECT_TRUE(messages_.empty());

    std::vector<std::string> asked;
    const ui::LogWindowServices failing{[&](const std::string& p) { return asked.push_back(p), false; },
                                        [&](const std::string& p) { return asked.push_back(p), false; }};
    ui::showLogWindow(log_, false, failing);
    EXPECT_EQ(asked, (std::vector<std::string>{dir_.string() + "/", log_}));
    EXPECT_EQ(messages_,
              (std::vector<std::string>{"Не удалось открыть папку с журналом:\r\n" + dir_.string() +
                                            "/\r\nНа этом компьютере не задан файловый менеджер.",
                                        "Не удалось открыть журнал в редакторе:\r\n" + log_ +
                                            "\r\nНа этом компьютере не задана программа для текстовых файлов."}));

    // No handler at all (no desktop environment, no xdg-open): the window opens and the button says so.
    QDesktopServices::unsetUrlHandler("file");
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", dir_.c_str(), 1);
    for (const char* xdg : {"XDG_CURRENT_DESKTOP", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "DESKTOP_SESSION"}) {
        ::unsetenv(xdg);
    }
    messages_.clear();
    bool shown = false;
    onLog_ = [&] {
        shown = true;
        hooks::click("WinLog", "butEdit");
    };
    ui::showLogWindow(log_, false);
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_TRUE(shown);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].starts_with("Не удалось открыть журнал в редакторе:")) << messages_[0];
}

} // namespace

#include "logwindow_test.moc"
