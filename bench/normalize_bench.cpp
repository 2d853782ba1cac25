// Normalisation of a large converted document: the HTML LibreOffice writes for a test with many questions,
// through the whole text pipeline after the word processor (encoding, line unwrapping, comments, bracket
// pairs), plus the split into questions that the validation walks.

#include "authoring/markup.h"
#include "authoring/normalize.h"
#include "authoring/officehtml.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// HTML as LibreOffice writes it (UTF-8, "\n" line breaks, wrapped lines, formatting inside some tags).
std::string officeHtml(int questions) {
    std::string html = "<!DOCTYPE html>\n<html>\n<head>\n\t<meta http-equiv=\"content-type\" content=\"text/html; "
                       "charset=utf-8\"/>\n\t<style type=\"text/css\">\n\t\tp { margin-bottom: 0.1in }\n\t</style>\n"
                       "</head>\n<body lang=\"ru-RU\" dir=\"ltr\"><p>\n[HEADER]Большой тест[HEADER]</p>\n"
                       "<p>[SECTION]1:Раздел:" +
                       std::to_string(questions) + ":0:600*[SECTION]</p>\n<!-- a comment -->\n";
    for (int k = 1; k <= questions; ++k) {
        html += "<p style=\"margin-bottom: 0.14in\">[<b>QUE]</b>Вопрос номер " + std::to_string(k) +
                ": какое из этих чисел\nпростое? 1) четыре 2) пять 3) семь <img src=\"tw_html_" +
                std::to_string(k % 7) +
                ".png\"/>\n</p>\n<p>[HINT]Подсказка к вопросу [не тег] и\nещё текст[HINT]"
                "</p>\n<p>[DE<br/>\nTAIL]011:2:1[DETAIL][QUE]</p>\n";
    }
    html += "</body>\n</html>";
    return html;
}

void BM_NormalizeDocument(benchmark::State& state) {
    const std::string raw = officeHtml(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::string html = kv::authoring::normalizeOfficeHtml(raw, {"tw_html_1.png"});
        auto doc = kv::authoring::normalizeDocument(html);
        if (!doc.ok()) {
            state.SkipWithError("normalisation failed");
        }
        benchmark::DoNotOptimize(doc.text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(raw.size()));
}
BENCHMARK(BM_NormalizeDocument)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SplitQuestions(benchmark::State& state) {
    const auto doc = kv::authoring::normalizeDocument(
        kv::authoring::normalizeOfficeHtml(officeHtml(static_cast<int>(state.range(0))), {}));
    for (auto _ : state) {
        auto questions = kv::authoring::splitQuestions(doc.text);
        for (const auto& q : questions) {
            benchmark::DoNotOptimize(kv::authoring::DELTAGQUE(kv::authoring::TRANSHINT(q)));
        }
    }
}
BENCHMARK(BM_SplitQuestions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
