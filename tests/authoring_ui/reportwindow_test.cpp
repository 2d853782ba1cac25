// The analysis of a test in the authoring window: a protocol folder chosen, the report shown in the program's own
// page view, and printed to PDF.

#include "authoring/ui/reportwindow.h"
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

// Builds a throwaway application tree with a READYTEST/DOCUM folder, writes the answer and result
// tables of one test into it, and drives ui::openReport with the folder and PDF choices supplied
// by the test instead of dialogs. The modal hook installed in SetUp is how the test acts inside
// the window: it records each modal window's name, answers message boxes, and runs the per-test
// onReport_ action for the report window. The paths in core::state are shared with the code under
// test, so SetUp must set them before openReport runs and TearDown clears them.
const char* const kAnswers =
    "\xEF\xBB\xBF"
    "Ключ прогона;Дата;Группа;Фамилия Имя Отчество;Тест;Раздел;Название раздела;Вопрос;Тип ответа;Результат;"
    "Попыток;Секунд;Подсказка;Баллов за вопрос;Баллов получено;Ответ\r\n";

class ReportWindowTest : public ::testing::Test {
protected:
    // The process id in the folder name keeps concurrent runs apart, and remove_all first clears
    // what a crashed earlier run left behind.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kv_report_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "tmp");
        fs::create_directories(dir_ / "READYTEST" / "DOCUM");
        auto& g = core::state();
        g.PATHAPP = dir_.string();
        g.PATHTMP = (dir_ / "tmp").string() + "/";
        g.PATHRESULT = (dir_ / "READYTEST").string() + "/";
        // A name starting with WinMsg (rfind at 0 is a prefix test) is a message box and is
        // dismissed with But1 so it never blocks; every other modal window runs onReport_ when one
        // is set.
        hooks::onModalOpen([this](const std::string& window) {
            opened_.push_back(window);
            if (window.rfind("WinMsg", 0) == 0) {
                hooks::click(window, "But1");
            } else if (onReport_) {
                onReport_();
            }
        });
    }
    // The hook is cleared before events are pumped, so the released window and its page go without
    // calling back into a finished test; PATHRESULT is cleared so the shared state does not point
    // at the removed folder.
    void TearDown() override {
        hooks::onModalOpen({});
        forms::pumpEvents();
        core::state().PATHRESULT.clear();
        fs::remove_all(dir_);
    }

    // Two classes' runs of a six-question test in two sections: an option question, text questions with common
    // wrong answers, and a question keyed wrong, which the strong candidates miss.
    void writeTables() {
        std::ofstream out(dir_ / "READYTEST" / "DOCUM" / "Physics_1-answers.csv", std::ios::binary);
        std::ofstream results(dir_ / "READYTEST" / "DOCUM" / "Physics_1.csv", std::ios::binary);
        // The answers table gets only its header here; one row per candidate and question follows
        // in the loop.
        out << kAnswers;
        results << "\xEF\xBB\xBF"
                   "Дата;Начало;Окончание;Группа;Должность;Фамилия Имя Отчество;Тест;Разделы;Вопросов;Верно;Неверно;"
                   "Без ответа;Баллы;Процент;Оценка;Подсказки;Ключ прогона\r\n";
        const char* names[] = {"Абрамова Анна", "Белов Борис",    "Волкова Вера",  "Громов Глеб",  "Данилова Дарья",
                               "Егоров Егор",   "Жукова Жанна",   "Зайцев Захар",  "Ильина Ирина", "Киселёв Кирилл",
                               "Лебедева Лада", "Морозов Максим", "Никитина Нина", "Орлов Олег",   "Павлова Полина",
                               "Романов Роман", "Соколова Софья", "Титов Тимур"};
        const char* types[] = {"выбор", "текст", "число", "текст", "выбор", "дата"};
        const char* rightAnswers[] = {"0110", "ОМ", "9,8", "АМПЕР", "1000", "12.04.1961"};
        const char* wrongAnswers[][3] = {{"0100", "1010", "0111"}, {"<b>ВОЛЬТ</b>", "ВАТТ", "ВОЛЬТ"},
                                         {"10", "9.8", "9"},       {"AMPER", "АМПЕРЫ", "ВАТТ"},
                                         {"0100", "0010", "1000"}, {"12.04.1962", "04.12.1961", "12.04.1961"}};
        // ability = r*7 mod 18 visits each value 0..17 exactly once because 7 and 18 share no
        // factor, e.g. r=1 gives 7 and r=3 gives 21 mod 18 = 3.
        for (int r = 0; r < 18; ++r) {
            const int ability = (r * 7) % 18; // 0 (weak) to 17 (strong)
            int right = 0;
            for (int q = 1; q <= 6; ++q) {
                const bool wrongKey = q == 5;
                // Question 5 counts as right only for ability below 8, so the strong candidates
                // miss it; for the rest, r=0 (ability 0) on q=1 gives 0+2+0=2, not above 9, so
                // wrong.
                const bool ok = wrongKey ? ability < 8 : ability + q * 2 + r % 3 > 9;
                right += ok;
                // The wrong variant is picked by (r+q) mod 3; r=13 has ability 1, fails q=2
                // (1+4+1=6) and gets index 0, the marked-up answer the test later expects to see
                // as typed.
                const char* given = ok ? rightAnswers[q - 1] : wrongAnswers[q - 1][(r + q) % 3];
                out << "k" << r << ";13.12.2026;ПИ-" << 21 + r % 2 << ";" << names[r] << ";Физика;" << (q <= 3 ? 1 : 2)
                    << ";" << (q <= 3 ? "Механика" : "Электричество") << ";" << q << ";" << types[q - 1] << ";"
                    << (ok ? "верно" : "неверно") << ";1;" << 20 + (r * 13 + q * 7) % 50 << ";"
                    << ((r + q) % 5 == 0 ? "да" : "нет") << ";2;" << (ok ? 2 : 0) << ";\"" << given << "\"\r\n";
            }
            // Percent times ten, rounded: 5 right gives 5003/6 = 833, written as "83,3" with a
            // decimal comma.
            const int tenths = (right * 1000 + 3) / 6;
            results << "13.12.2026;09:" << 10 + r % 3 << ":00;09:" << 20 + (r * 11) % 30 << ":00;ПИ-" << 21 + r % 2
                    << ";студент;" << names[r] << ";Физика;1.Механика 2.Электричество;6;" << right << ";" << 6 - right
                    << ";0;" << 2 * right << ";" << tenths / 10 << "," << tenths % 10 << ";"
                    << (right >= 5   ? "Отлично"
                        : right >= 4 ? "Хорошо"
                        : right >= 3 ? "Удовлетворительно"
                                     : "Плохо")
                    << ";" << (r % 4) << ";k" << r << "\r\n";
        }
    }

    fs::path dir_;
    std::vector<std::string> opened_;
    std::function<void()> onReport_;
};

TEST_F(ReportWindowTest, TheChosenFoldersReportIsShownAndPrintedToPdf) {
    writeTables();
    std::string started, text;
    bool printed = false;
    ui::ReportServices services;
    // The starting folder passed in is recorded and checked afterwards to be DOCUM; returning
    // READYTEST makes the program read the DOCUM inside it.
    services.chooseFolder = [&](const std::string& folder) {
        started = folder;
        return (dir_ / "READYTEST").string(); // the program's folder: its DOCUM is read
    };
    services.choosePdf = [&](const std::string& suggested) {
        EXPECT_EQ(suggested, (dir_ / "READYTEST" / "DOCUM" / "Physics_1-анализ.pdf").string());
        return (dir_ / "report.pdf").string();
    };
    onReport_ = [&] {
        forms::PageView* view = forms::pageView(ui::kWinReport, "Browser");
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->waitLoaded(20000));
        text = core::toUtf8(view->bodyText(20000));
        if (const char* shots = std::getenv("KV_SCREENSHOT_DIR")) {
            forms::widgetOf(ui::kWinReport)->grab().save(QString(shots) + "/WinReport.png");
        }
        hooks::click(ui::kWinReport, "butPdf");
        // The button stays disabled while printing, then the wait needs both the file and a second
        // modal window after the report itself.
        EXPECT_FALSE(forms::GETPROPERTY(ui::kWinReport, "butPdf", "Enabled").toBool()); // until the file is there
        printed = QTest::qWaitFor([&] { return fs::exists(dir_ / "report.pdf") && opened_.size() >= 2; }, 60000);
        hooks::click(ui::kWinReport, "butClose");
    };
    // openReport returns only after the modal report window closes, so onReport_ runs inside this
    // call.
    ui::openReport(services);
    EXPECT_EQ(started, (dir_ / "READYTEST" / "DOCUM").string());
    EXPECT_NE(text.find("Анализ теста «Физика»"), std::string::npos) << text;
    EXPECT_NE(text.find("<b>ВОЛЬТ</b>"), std::string::npos) << "a typed answer shows as typed";
    EXPECT_NE(text.find("вероятно, ошибка в ключе"), std::string::npos);
    EXPECT_TRUE(printed);
    // The whole file is read and its first five bytes must be the PDF signature.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(dir_ / "report.pdf")), {})
                  .substr(0, 5),
              "%PDF-");
    EXPECT_FALSE(forms::isWindowDefined(ui::kWinReport));
    EXPECT_FALSE(fs::exists(dir_ / "tmp" / "analysis.html")) << "the page goes with the window";
    // The page view draws nothing on the offscreen platform: the printed report is the picture.
    if (const char* shots = std::getenv("KV_SCREENSHOT_DIR")) {
        fs::copy_file(dir_ / "report.pdf", fs::path(shots) / "report.pdf", fs::copy_options::overwrite_existing);
    }
}

TEST_F(ReportWindowTest, AFolderWithoutTablesIsSaidAndNoReportOpens) {
    ui::ReportServices services;
    // The chosen tmp folder holds no tables, so a single message box must be the only modal window
    // opened.
    services.chooseFolder = [&](const std::string&) { return (dir_ / "tmp").string(); };
    ui::openReport(services);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].rfind("WinMsg", 0), 0u);
}

} // namespace
