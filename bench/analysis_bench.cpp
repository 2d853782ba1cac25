// The analysis of a large test: 10,000 runs of a 100-question test, one million rows of the answers table and
// ten thousand of the results table, read as streams, analysed and written as the HTML report. The goal is under
// 3 seconds in bounded memory: the counter "peak_MB" is the process's peak resident size after the runs, and it
// stays far below the size of the tables ("tables_MB"), which are never held whole.
//
// The tables are written once, before timing, in the form the program writes them: ";" between fields, a decimal
// comma, a byte-order mark. Questions 1-60 are asked of every candidate; questions 61-100 form a section from
// which each candidate gets 20 at random, so that reliability is worked out over groups of runs.

#include "analysis/analysis.h"
#include "analysis/htmlreport.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 10000;
constexpr int kQuestions = 100;

struct Tables {
    fs::path folder;
    double megabytes = 0;
    Tables() {
        folder = fs::temp_directory_path() / ("kv-analysis-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        std::mt19937 rng(2026);
        std::uniform_real_distribution<double> uniform(0, 1);
        std::ofstream answers(folder / "Physics_1-answers.csv", std::ios::binary);
        std::ofstream results(folder / "Physics_1.csv", std::ios::binary);
        answers << "\xEF\xBB\xBF"
                   "Ключ прогона;Дата;Группа;Фамилия Имя Отчество;Тест;Раздел;Название раздела;Вопрос;Тип ответа;"
                   "Результат;Попыток;Секунд;Подсказка;Баллов за вопрос;Баллов получено;Ответ\r\n";
        results << "\xEF\xBB\xBF"
                   "Дата;Начало;Окончание;Группа;Должность;Фамилия Имя Отчество;Тест;Разделы;Вопросов;Верно;"
                   "Неверно;Без ответа;Баллы;Процент;Оценка;Подсказки;Ключ прогона\r\n";
        const char* types[] = {"выбор", "текст", "число", "дата", "список"};
        std::string block;
        for (int r = 0; r < kRuns; ++r) {
            const double ability = uniform(rng);
            const std::string key = "20261213-1" + std::to_string(100000 + r) + "-0000beef";
            const std::string name = "Участник Номер " + std::to_string(r);
            const std::string group = "ПИ-" + std::to_string(r % 30);
            std::vector<int> asked;
            for (int q = 1; q <= 60; ++q) {
                asked.push_back(q);
            }
            std::vector<int> pool;
            for (int q = 61; q <= kQuestions; ++q) {
                pool.push_back(q);
            }
            std::shuffle(pool.begin(), pool.end(), rng);
            asked.insert(asked.end(), pool.begin(), pool.begin() + 20);
            int right = 0, wrong = 0, none = 0, hints = 0;
            block.clear();
            for (const int q : asked) {
                const char* type = types[q % 5];
                const double p = 0.2 + 0.6 * ability + (q % 7) * 0.02;
                const bool answered = uniform(rng) > 0.03;
                const bool isRight = answered && uniform(rng) < p;
                const bool hint = uniform(rng) < 0.1;
                right += isRight;
                wrong += answered && !isRight;
                none += !answered;
                hints += hint;
                std::string given;
                if (answered) {
                    given = q % 5 == 0 ? (isRight ? "0110" : "0101")
                            : isRight  ? "ОТВЕТ"
                                       : "ОШИБКА " + std::to_string(static_cast<int>(uniform(rng) * 8));
                }
                block += key + ";13.12.2026;" + group + ";" + name + ";Физика;" +
                         (q <= 60 ? "1;Механика;" : "2;Оптика;") + std::to_string(q) + ";" + type + ";" +
                         (isRight    ? "верно"
                          : answered ? "неверно"
                                     : "нет ответа") +
                         ";" + (answered ? "1" : "0") + ";" + std::to_string(20 + q % 40) + ";" +
                         (hint ? "да" : "нет") + ";1;" + (isRight ? "1" : "0") + ";" + given + "\r\n";
            }
            answers << block;
            const int tenths = (right * 1000 + 40) / 80;
            results << "13.12.2026;09:00:00;09:" + std::to_string(10 + r % 50) + ":00;" + group + ";студент;" + name +
                           ";Физика;1.Механика 2.Оптика;80;" + std::to_string(right) + ";" + std::to_string(wrong) +
                           ";" + std::to_string(none) + ";" + std::to_string(right) + ";" +
                           std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + ";" +
                           (right >= 60   ? "Отлично"
                            : right >= 40 ? "Хорошо"
                                          : "Плохо") +
                           ";" + std::to_string(hints) + ";" + key + "\r\n";
        }
        answers.close();
        results.close();
        megabytes = static_cast<double>(fs::file_size(folder / "Physics_1-answers.csv") +
                                        fs::file_size(folder / "Physics_1.csv")) /
                    (1 << 20);
    }
    ~Tables() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

void BM_AnalyseTenThousandRuns(benchmark::State& state) {
    static const Tables tables;
    std::size_t bytes = 0, problems = 0;
    for (auto _ : state) {
        kv::analysis::ReportOptions options;
        options.folders = {tables.folder};
        std::string error;
        const auto analysis = kv::analysis::analyse(options, error);
        if (!analysis) {
            state.SkipWithError(error.c_str());
            return;
        }
        const std::string html = kv::analysis::reportHtml(*analysis, "13.12.2026 12:00:00");
        bytes = html.size();
        problems = analysis->problemCount;
        benchmark::DoNotOptimize(html.data());
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["tables_MB"] = tables.megabytes;
    state.counters["report_MB"] = static_cast<double>(bytes) / (1 << 20);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
    state.counters["skipped_rows"] = static_cast<double>(problems);
}
BENCHMARK(BM_AnalyseTenThousandRuns)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
