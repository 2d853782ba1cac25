// The key check of a 100-question test (the goal is well under two seconds): questions of every answer type in
// turn, each page about 10 KB of word-processor HTML, so that cutting out the pages and reading their text
// count as they do in a real test.

#include "core/cp1251.h"
#include "core/questiontable.h"
#include "player/keycheck.h"

#include <benchmark/benchmark.h>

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
        test.append(q);
        const std::string marker = "[QUE" + std::to_string(k) + "]";
        content += marker + questionPage(k) + marker + "\r\n";
    }
    for (auto _ : state) {
        const auto problems = kv::player::checkKeys(test, content);
        if (!problems.empty()) {
            state.SkipWithError("a right key was reported");
            break;
        }
        benchmark::DoNotOptimize(problems);
    }
}
BENCHMARK(BM_CheckHundredQuestions)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
