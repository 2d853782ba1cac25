// Opening and answering one question of a large test: the cut of its page out of the test content, the
// variant filled in, the hint button, the plain text kept with the answer, and the judging and record of the
// answer. A question page of about 100 KB, as a word processor writes one with tables and formatting, is the
// last of twenty such pages, so that the cut searches the whole content.

#include "core/cp1251.h"
#include "core/questiontable.h"
#include "core/random.h"
#include "player/judging.h"
#include "player/questionpage.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kQuestions = 20;

// About 100 KB of question HTML: formatted paragraphs with placeholders, a table, and a hint block.
std::string questionPage(int k) {
    std::string html = "<p class=MsoNormal><b><span style='font-size:14.0pt;font-family:\"Times New Roman\"'>"
                       "Вопрос "_w +
                       std::to_string(k) + ". Поезд прошёл Z1 км за Z2 ч.</span></b></p>\r\n"_w;
    int row = 0;
    while (html.size() < 100 * 1024) {
        html += "<p class=MsoNormal style='margin-bottom:0cm;line-height:normal'><span style='font-size:12.0pt;"
                "font-family:\"Arial\",sans-serif;color:#1F3864'>Строка "_w +
                std::to_string(++row) +
                " условия&nbsp;задачи: скорость &laquo;v&raquo; &mdash; расстояние, делённое на время Z1/Z2."
                "</span></p>\r\n"_w;
        if (row % 20 == 0) {
            html += "<table class=MsoTableGrid border=1 cellspacing=0 cellpadding=0><tr><td width=200 valign=top>"
                    "<p>км</p></td><td width=200 valign=top><p>Z1</p></td></tr><tr><td><p>ч</p></td><td><p>Z2</p>"
                    "</td></tr></table>\r\n"_w;
        }
    }
    html += "<div class=\"divh\" id=\"Obv\" onclick=document.getElementById(\"Obv\").style.display=\"none\";>"
            "<u><b><font color=\"red\" size=3>Подсказка</font></b></u><p>Разделите путь на время.</p></div>"_w;
    return html;
}

std::string testContent() {
    std::string content = "[DESCR]<p>Описание</p>[DESCR]"_w;
    for (int k = 1; k <= kQuestions; ++k) {
        const std::string marker = "[QUE" + std::to_string(k) + "]";
        content += marker + questionPage(k) + marker + "\r\n";
    }
    return content;
}

kv::core::Question variantQuestion() {
    kv::core::Question q;
    q.Q_NUM = kQuestions;
    q.A_TYPE = "Z";
    q.A_TRUE = "60,45,80=120,2*90,2*160,2";
    return q;
}

// Opening: the page cut out, a variant drawn and filled in, the hint button in front, and its plain text.
void BM_OpenQuestion(benchmark::State& state) {
    const std::string content = testContent();
    const std::string button = kv::player::hintButtonMarkup();
    const kv::core::Question q = variantQuestion();
    kv::core::Random rng(1);
    for (auto _ : state) {
        const auto page = kv::player::prepareQuestion(q, content, button, true, rng);
        benchmark::DoNotOptimize(page.page.data());
    }
    state.counters["page_bytes"] =
        static_cast<double>(kv::player::prepareQuestion(q, content, button, true, rng).page.size());
}
BENCHMARK(BM_OpenQuestion)->Unit(benchmark::kMillisecond);

// Answering: the entry judged, the question's text read from the page, the record updated.
void BM_AnswerQuestion(benchmark::State& state) {
    const std::string content = testContent();
    kv::core::Random rng(1);
    const auto page =
        kv::player::prepareQuestion(variantQuestion(), content, kv::player::hintButtonMarkup(), true, rng);
    kv::player::Entry entry;
    entry.number = 60;
    kv::player::DrawnState drawn;
    drawn.variantAnswer = "60";
    for (auto _ : state) {
        kv::core::QuestionTable test;
        const auto rec = test.append(variantQuestion());
        const auto v = kv::player::answerQuestion(test, rec, entry, drawn, page.page, true, "25px");
        benchmark::DoNotOptimize(v.right);
    }
}
BENCHMARK(BM_AnswerQuestion)->Unit(benchmark::kMillisecond);

// Both, as one candidate's click on the question and on the answer button.
void BM_OpenAndAnswerQuestion(benchmark::State& state) {
    const std::string content = testContent();
    const std::string button = kv::player::hintButtonMarkup();
    kv::core::Random rng(1);
    kv::player::Entry entry;
    entry.number = 60;
    for (auto _ : state) {
        const auto page = kv::player::prepareQuestion(variantQuestion(), content, button, true, rng);
        kv::player::DrawnState drawn;
        drawn.variantAnswer = kv::player::variantAnswer(page.variants, page.variant);
        drawn.variantUsable = kv::player::variantUsable(page.variants, page.variant);
        kv::core::QuestionTable test;
        const auto rec = test.append(variantQuestion());
        const auto v = kv::player::answerQuestion(test, rec, entry, drawn, page.page, true, "25px");
        benchmark::DoNotOptimize(v.right);
    }
}
BENCHMARK(BM_OpenAndAnswerQuestion)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
