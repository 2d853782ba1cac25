// The key check of a 100-question test (the goal is well under two seconds): questions of every answer type in
// turn, each page about 10 KB of word-processor HTML, so that cutting out the pages and reading their text
// count as they do in a real test. The check drives the test window's entry controls on the offscreen platform,
// with a list question reopened until its correct item has stood in each of its four places, a variant
// question until each of its three variants has been drawn, and a plan question's marker placed through the
// plan window.

#include "core/cp1251.h"
#include "core/questiontable.h"
#include "core/state.h"
#include "player/ui/entrycheck.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QImage>

#include <filesystem>
#include <string>

namespace {

constexpr int kQuestions = 100;

std::string questionPage(int k) {
    std::string html = "<p class=MsoNormal><b>Вопрос "_w + std::to_string(k) + ". Чему равно Z1 + Z2?</b></p>\r\n"_w;
    int row = 0;
    while (html.size() < 10 * 1024) {
        html += "<p class=MsoNormal style='margin-bottom:0cm'><span style='font-size:12.0pt'>Строка "_w +
                std::to_string(++row) + " условия&nbsp;задачи &mdash; данные Z1 и Z2.</span></p>\r\n"_w;
    }
    return html;
}

void BM_CheckHundredQuestions(benchmark::State& state) {
    static const char* const kTypes[][2] = {
        {" ", "0110"},
        {"S", "МОСКВА==MOSCOW"},
        {"N", "12.5"},
        {"N", "10=20"},
        {"D", "01.09.2024"},
        {"R", "3142"},
        {"I", "БАВГ"},
        {"V", "2=Красный,Синий,Зелёный,Белый"},
        {"Z", "5,7,9=2,3*3,4*4,5"},
        {"P", "100 50 20 10"},
    };
    kv::core::QuestionTable test;
    test.create();
    std::string content = "[DESCR]<p>Описание</p>[DESCR]"_w;
    for (int k = 1; k <= kQuestions; ++k) {
        const auto& type = kTypes[(k - 1) % std::size(kTypes)];
        kv::core::Question q;
        q.Q_NUM = k;
        q.A_TYPE = type[0];
        q.A_TRUE = kv::core::fromUtf8(type[1]);
        q.F_PLAN = q.A_TYPE == "P" ? "plan.png" : "";
        test.append(q);
        const std::string marker = "[QUE" + std::to_string(k) + "]";
        content += marker + questionPage(k) + marker + "\r\n";
    }
    // The plan picture the plan questions name, in a scratch folder of the benchmark's own.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kvarton-keycheck-bench";
    std::filesystem::create_directories(folder);
    QImage(300, 200, QImage::Format_RGB32).save(QString::fromStdString((folder / "plan.png").string()));
    kv::core::state().TEST = test;
    kv::core::state().TEXTTEST = content;
    kv::core::state().PATHTMP = folder.string() + "/";
    for (auto _ : state) {
        const kv::player::ui::KeyCheckResult r = kv::player::ui::checkKeysInTestWindow();
        if (!r.error.empty() || !r.problems.empty()) {
            state.SkipWithError(r.error.empty() ? kv::core::toUtf8(kv::player::problemLine(r.problems.front())).c_str()
                                                : kv::core::toUtf8(r.error).c_str());
            break;
        }
        benchmark::DoNotOptimize(r);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CheckHundredQuestions)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    int qtArgc = 3;
    char platform[] = "-platform", offscreen[] = "offscreen";
    char* qtArgv[] = {argv[0], platform, offscreen, nullptr};
    const QApplication app(qtArgc, qtArgv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
