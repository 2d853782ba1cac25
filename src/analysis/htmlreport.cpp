/*
 * Builds the whole report page as one string from an Analysis. The page starts with the head, the
 * inline style and the list of tables. Sections follow for the whole test, reliability, questions,
 * chosen options, frequent wrong answers, test sections, participants, skipped lines and notes;
 * several appear only when the analysis holds data for them. Helpers in the anonymous namespace
 * make cells, table heads, SVG histograms and question labels. Every text taken from the Analysis
 * passes through escapeHtml, and numbers go through decimal(), which builds on the
 * locale-independent fixed().
 */
#include "analysis/htmlreport.h"

#include "core/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace kv::analysis {

namespace {

// break-after and break-inside keep headings with what follows them and table rows whole on paper.
// thead as table-header-group repeats a table's heading on each printed page, and @page sets A4
// with 12 mm margins.
const char* const kStyle = R"(
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; font-size: 10pt; color: #111;
       margin: 16px 24px; }
h1 { font-size: 16pt; margin: 0 0 4px 0; }
h2 { font-size: 13pt; margin: 22px 0 6px 0; border-bottom: 1px solid #888; break-after: avoid; }
h3 { font-size: 11pt; margin: 14px 0 4px 0; break-after: avoid; }
p { margin: 4px 0; }
.meta, .note { color: #444; font-size: 9pt; }
table { border-collapse: collapse; margin: 4px 0 8px 0; }
th, td { border: 1px solid #bbb; padding: 2px 6px; vertical-align: top; }
th { background: #eee; font-weight: 600; text-align: left; }
td.n { text-align: right; white-space: nowrap; }
tr { break-inside: avoid; }
thead { display: table-header-group; }
.flag { color: #a00; }
.key { font-weight: bold; }
.charts { display: flex; flex-wrap: wrap; gap: 16px; }
.chart { break-inside: avoid; }
.option { display: inline-block; vertical-align: top; margin: 0 18px 8px 0; break-inside: avoid; }
@page { size: A4; margin: 12mm; }
@media print { body { margin: 0; } }
)";

// A number with a decimal point whatever the process's locale (a Russian desktop's would put a comma into the
// SVG's coordinates).
std::string fixed(double value, int decimals) {
    char b[64];
    // std::to_chars ignores the locale. A value whose fixed form does not fit in 64 characters,
    // such as 1e70, fails and yields "0".
    const auto [end, error] = std::to_chars(b, b + sizeof b, value, std::chars_format::fixed, decimals);
    return error == std::errc() ? std::string(b, end) : std::string("0");
}

std::string esc(std::string_view s) {
    return escapeHtml(s);
}

std::string count(std::size_t n) {
    return std::to_string(n);
}

std::string share(double v) {
    // A fraction becomes a percent with one decimal and a non-breaking space: 0.256 gives "25,6
    // %".
    return decimal(v * 100, 1) + "&nbsp;%";
}

std::string optionalNumber(const std::optional<double>& v, int decimals) {
    // A missing value is shown as an em dash.
    return v ? decimal(*v, decimals) : "—";
}

// Number cells get class "n", which the style aligns right without wrapping.
std::string cell(const std::string& html, bool number = false) {
    return number ? "<td class=\"n\">" + html + "</td>" : "<td>" + html + "</td>";
}

// The names go into the page unescaped; each caller in this file passes fixed literals.
std::string head(std::initializer_list<const char*> names) {
    std::string out = "<thead><tr>";
    for (const char* n : names) {
        out += std::string("<th>") + n + "</th>";
    }
    return out + "</tr></thead>";
}

// A histogram as an SVG bar chart, the bins labelled by their lower edges.
std::string chart(const Histogram& h, const std::string& title, const std::string& unit, int edgeDecimals) {
    // The plot area is 460 − 36 − 8 = 416 px wide and 200 − 34 − 12 = 154 px high, with room on
    // the left for count labels and below for edge labels.
    const int width = 460, height = 200, left = 36, bottom = 34, top = 12;
    // bins is at least 1 so the bar width is defined, and most is at least 1 so a histogram of all
    // zeros draws zero-height bars instead of dividing by zero.
    const std::size_t bins = std::max<std::size_t>(1, h.counts.size());
    std::size_t most = 1;
    for (const std::size_t c : h.counts) {
        most = std::max(most, c);
    }
    const double plotW = width - left - 8, plotH = height - bottom - top;
    const double barW = plotW / static_cast<double>(bins);
    std::string svg = "<div class=\"chart\"><h3>" + title + "</h3><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(width) + "\" height=\"" + std::to_string(height) +
                      "\" font-size=\"10\" font-family=\"sans-serif\" role=\"img\">";
    const auto num = [](double v) { return fixed(v, 1); };
    svg += "<line x1=\"" + num(left) + "\" y1=\"" + num(top + plotH) + "\" x2=\"" + num(left + plotW) + "\" y2=\"" +
           num(top + plotH) + "\" stroke=\"#333\"/>";
    svg +=
        "<text x=\"" + num(left - 4) + "\" y=\"" + num(top + 8) + "\" text-anchor=\"end\">" + count(most) + "</text>";
    svg += "<text x=\"" + num(left - 4) + "\" y=\"" + num(top + plotH) + "\" text-anchor=\"end\">0</text>";
    for (std::size_t i = 0; i < h.counts.size(); ++i) {
        // Bars are scaled to the tallest count: with most 40, a count of 10 is 154 × 10 / 40 =
        // 38.5 px high.
        const double barH = plotH * static_cast<double>(h.counts[i]) / static_cast<double>(most);
        const double x = left + barW * static_cast<double>(i);
        // Each bar is inset by 1 px on both sides but kept at least 1 px wide. Its title element
        // shows the bin's range, unit and count as a tooltip.
        svg += "<rect x=\"" + num(x + 1) + "\" y=\"" + num(top + plotH - barH) + "\" width=\"" +
               num(std::max(1.0, barW - 2)) + "\" height=\"" + num(barH) + "\" fill=\"#4a78b5\"><title>" +
               decimal(h.low + h.width * static_cast<double>(i), edgeDecimals) + "–" +
               decimal(h.low + h.width * static_cast<double>(i + 1), edgeDecimals) + " " + unit + ": " +
               count(h.counts[i]) + "</title></rect>";
        // Only non-empty bars get a count printed above them.
        if (h.counts[i] > 0) {
            svg += "<text x=\"" + num(x + barW / 2) + "\" y=\"" + num(top + plotH - barH - 2) +
                   "\" text-anchor=\"middle\">" + count(h.counts[i]) + "</text>";
        }
    }
    // Edge labels, thinned so that they do not overlap.
    const std::size_t step = std::max<std::size_t>(1, (bins + 11) / 12);
    for (std::size_t i = 0; i <= bins; i += step) {
        svg += "<text x=\"" + num(left + barW * static_cast<double>(i)) + "\" y=\"" + num(top + plotH + 13) +
               "\" text-anchor=\"middle\">" + decimal(h.low + h.width * static_cast<double>(i), edgeDecimals) +
               "</text>";
    }
    svg += "<text x=\"" + num(left + plotW / 2) + "\" y=\"" + num(height - 4) + "\" text-anchor=\"middle\">" + unit +
           "</text></svg></div>";
    return svg;
}

std::string summaryRow(const char* what, const Summary& s, int decimals) {
    // A run-less row spans the six number columns of the summary table.
    if (s.count == 0) {
        return std::string("<tr><td>") + what + "</td><td colspan=\"6\">нет данных</td></tr>";
    }
    return std::string("<tr><td>") + what + "</td>" + cell(count(s.count), true) +
           cell(decimal(s.mean, decimals), true) + cell(decimal(s.median, decimals), true) +
           cell(decimal(s.sd, decimals), true) + cell(decimal(s.min, decimals), true) +
           cell(decimal(s.max, decimals), true) + "</tr>";
}

// Question numbers as ranges: "1–5, 8, 10–12".
std::string ranges(const std::vector<int>& numbers) {
    // Only neighbours that differ by exactly one are joined: [1, 2, 3, 5, 7, 8] gives "1–3, 5,
    // 7–8". Input out of order just forms shorter runs.
    std::string out;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) {
            ++j;
        }
        if (!out.empty()) {
            out += ", ";
        }
        out += std::to_string(numbers[i]);
        if (j > i) {
            out += "–" + std::to_string(numbers[j]);
        }
        i = j + 1;
    }
    return out;
}

// The key as the test states it, or in italics a right answer from the table.
std::string keyText(const QuestionStats& q) {
    // The key is cut at 60 bytes before escaping. A cut through a multibyte character then shows
    // as U+FFFD, so the page stays valid UTF-8.
    const std::string shown = esc(q.key.size() > 60 ? q.key.substr(0, 60) + "…" : q.key);
    // A key taken from the answer table is set in italics with a tooltip saying so.
    return q.keyFromAnswers ? "<i title=\"верный ответ из таблицы\">" + shown + "</i>" : shown;
}

std::string questionLabel(const QuestionStats& q) {
    // The question number is bold, followed by the question's opening text when there is one.
    std::string out = "<b>" + std::to_string(q.number) + "</b>";
    if (!q.opening.empty()) {
        out += " " + esc(q.opening);
    }
    return out;
}

} // namespace

// Only the decimal point is replaced. A result made only of a minus sign, zeros and the comma
// loses its sign: −0.04 with one decimal gives "-0,0", which becomes "0,0", while "-0,5" is left
// as it is.
std::string decimal(double value, int decimals) {
    std::string out = fixed(value, decimals);
    for (char& c : out) {
        if (c == '.') {
            c = ',';
        }
    }
    // The first test covers zero decimals, where −0.3 becomes "-0" and then "0".
    if (out == "-0" || out.rfind("-0,", 0) == 0) {
        if (out.find_first_not_of("-0,") == std::string::npos) {
            out.erase(0, 1);
        }
    }
    return out;
}

std::string escapeHtml(std::string_view s) {
    // Control characters become blanks and a byte that starts no whole UTF-8 sequence becomes U+FFFD, so that
    // whatever a table holds the page stays valid UTF-8; then the markup characters are escaped.
    std::string valid;
    valid.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // In the ASCII range, bytes 0–31 and 127 become blanks, so tabs and line breaks from a
        // table collapse to spaces.
        if (c < 0x80) {
            valid += c < 32 || c == 127 ? ' ' : static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead byte sets the sequence length: 0xF0–0xF4 give 4, 0xC2–0xDF give 2, and bytes
        // below 0xC2 (continuation bytes, 0xC0, 0xC1) give 0 and are replaced. A sequence cut off
        // by the end of the text is rejected by the size check.
        const std::size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        bool ok = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        }
        // These checks reject overlong three-byte forms (E0 followed by less than A0), surrogates
        // (ED followed by A0 or more), overlong four-byte forms (F0 followed by less than 90) and
        // code points above U+10FFFF (F4 followed by 90 or more).
        if (ok && len == 3) {
            const auto c1 = static_cast<unsigned char>(s[i + 1]);
            ok = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);
        } else if (ok && len == 4) {
            const auto c1 = static_cast<unsigned char>(s[i + 1]);
            ok = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
        }
        // A bad byte becomes one U+FFFD, and decoding resumes at the very next byte. So "\xC3A"
        // gives U+FFFD followed by "A", and the A is not lost.
        if (ok) {
            valid.append(s.substr(i, len));
            i += len;
        } else {
            valid += "\xEF\xBF\xBD";
            ++i;
        }
    }
    // Markup is escaped last, so the replacement characters and blanks inserted above are not
    // disturbed.
    return core::htmlEscape(valid);
}

std::string reportHtml(const Analysis& a, std::string_view madeOn) {
    std::string h;
    // The reservation estimates 64 KiB of fixed content plus about 400 bytes per participant row.
    h.reserve(64 * 1024 + a.runs.size() * 400);
    // The test name is preferred; the program name stands in when the test name is empty.
    const std::string title = "Анализ теста «" + esc(a.test.empty() ? a.program : a.test) + "»";
    h += "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\"><title>" + title + "</title><style>" +
         kStyle + "</style></head><body>\n<h1>" + title + "</h1>\n<p class=\"meta\">Составлен " + esc(madeOn) +
         ". Таблицы:";
    for (const auto& f : a.files) {
        h += "<br>" + esc(f);
    }
    h += "</p>\n";

    // The whole test.
    h += "<h2>Тест в целом</h2>\n<p>Прогонов: <b>" + count(a.runs.size()) + "</b>";
    // The count of runs with per-question answers is shown only when it differs from the total.
    if (a.itemRuns != a.runs.size()) {
        h += ", из них с ответами по вопросам: " + count(a.itemRuns);
    }
    h += ".</p>\n<table>" + head({"", "Прогонов", "Среднее", "Медиана", "Ст. отклонение", "Минимум", "Максимум"}) +
         "<tbody>" + summaryRow("Процент верных", a.percent, 1) + summaryRow("Баллы", a.points, 1) +
         summaryRow("Время, мин", a.minutes, 1) + "</tbody></table>\n";
    if (!a.grades.empty()) {
        h += "<h3>Оценки</h3><table>" + head({"Оценка", "Прогонов", "Доля"}) + "<tbody>";
        // Shares are taken against the sum over all grade rows, the row without a grade included,
        // so they add up to 100 %.
        std::size_t graded = 0;
        for (const auto& g : a.grades) {
            graded += g.second;
        }
        for (const auto& [grade, n] : a.grades) {
            h += "<tr>" + cell(grade.empty() ? "<i>без оценки</i>" : esc(grade)) + cell(count(n), true) +
                 cell(share(static_cast<double>(n) / static_cast<double>(graded)), true) + "</tr>";
        }
        h += "</tbody></table>\n";
    }
    // The percent chart is always drawn. The time chart needs at least one timed run, and its
    // edges get one decimal when a bin is narrower than a minute, for example 0,5.
    h += "<div class=\"charts\">" + chart(a.percentHistogram, "Распределение результатов", "процент верных", 0);
    if (a.minutes.count > 0) {
        h += chart(a.minutesHistogram, "Распределение времени", "минут", a.minutesHistogram.width < 1 ? 1 : 0);
    }
    h += "</div>\n";

    h += "<h3>Надёжность</h3>\n<p>" + esc(a.reliabilityNote) + "</p>\n";
    if (!a.reliability.empty()) {
        h += "<table>" +
             head({"Прогонов", "Вопросов", "Альфа Кронбаха (KR-20)", "Ст. отклонение, верных ответов",
                   "Ошибка измерения, верных ответов", "Ошибка измерения, %", "Вопросы набора"}) +
             "<tbody>";
        for (const auto& g : a.reliability) {
            // The measurement error in percent is the error in right answers over the question
            // count: 2.4 over 20 questions gives 12,0 %.
            const double k = static_cast<double>(g.questions.size());
            h += "<tr>" + cell(count(g.runs), true) + cell(count(g.questions.size()), true) +
                 cell(g.alpha ? decimal(*g.alpha, 2) : "—", true) + cell(decimal(g.sd, 2), true) +
                 cell(g.sem ? decimal(*g.sem, 2) : "—", true) +
                 cell(g.sem && k > 0 ? decimal(*g.sem / k * 100, 1) : "—", true) +
                 cell(esc(ranges(g.questions)) + (g.why.empty() ? "" : "<br><i>" + esc(g.why) + "</i>")) + "</tr>";
        }
        h += "</tbody></table>\n<p class=\"note\">Альфа от 0,7 и выше обычно считается приемлемой для контрольной "
             "работы, от 0,8 — хорошей. Ошибка измерения = ст. отклонение × √(1 − альфа): примерно на столько "
             "может отличаться результат участника при повторном тестировании.</p>\n";
    }

    // Questions.
    h += "<h2>Вопросы</h2>\n<p class=\"note\">Доля верных — доля прогонов с верным ответом среди тех, кому вопрос "
         "был задан (вопрос без ответа считается неверным). Различающая способность — корреляция ответа на вопрос "
         "(1 верно, 0 нет) с долей верных ответов участника на остальные вопросы; ниже 0,2 — вопрос плохо отделяет "
         "сильных участников от слабых, ниже нуля — сильные отвечают на него хуже слабых, что чаще всего значит "
         "ошибку в ключе. Ключ курсивом — верный ответ из таблицы ответов (программа теста не указана).</p>\n<table>" +
         head({"Вопрос", "Раздел", "Тип", "Ключ", "Задан", "Доля верных", "Различающая способность", "Время, с",
               "Подсказка", "Попыток", "Замечания"}) +
         "<tbody>";
    for (const auto& q : a.questions) {
        std::string flags;
        for (const auto& f : q.flags) {
            flags += (flags.empty() ? "" : "<br>") + esc(f);
        }
        h += "<tr>" + cell(questionLabel(q)) + cell(std::to_string(q.section), true) + cell(esc(q.type)) +
             cell(keyText(q)) + cell(count(q.asked), true) + cell(decimal(q.facility, 2), true) +
             cell(optionalNumber(q.discrimination, 2), true) + cell(decimal(q.meanSeconds, 0), true) +
             cell(share(q.hintRate), true) + cell(q.meanAttempts > 0 ? decimal(q.meanAttempts, 2) : "—", true) +
             cell(flags.empty() ? "" : "<span class=\"flag\">" + flags + "</span>") + "</tr>";
    }
    h += "</tbody></table>\n";

    // The option section appears only when at least one question has options.
    bool anyOptions = false;
    for (const auto& q : a.questions) {
        anyOptions = anyOptions || !q.options.empty();
    }
    if (anyOptions) {
        h += "<h2>Вопросы с выбором ответа</h2>\n<p class=\"note\">Доля ответивших, отметивших каждый вариант: "
             "всех, верхней трети участников по результату и нижней трети. Варианты ключа выделены. Вариант ключа, "
             "который нижняя треть выбирает чаще верхней, или неверный вариант, который верхняя треть выбирает чаще "
             "нижней, стоит проверить.</p>\n";
        for (const auto& q : a.questions) {
            if (q.options.empty()) {
                continue;
            }
            h += "<div class=\"option\"><p>Вопрос " + questionLabel(q) + "</p><table><thead><tr><th></th>";
            for (std::size_t j = 0; j < q.options.size(); ++j) {
                h += q.options[j].inKey ? "<th class=\"key\">" + std::to_string(j + 1) + "✓</th>"
                                        : "<th>" + std::to_string(j + 1) + "</th>";
            }
            h += "</tr></thead><tbody>";
            // The pointer to member picks which share of each option a row shows (all, upper or
            // lower third), so the three rows share one lambda. Shares are shown as whole
            // percents.
            const auto row = [&](const char* name, double OptionShare::*part, std::size_t runs) {
                std::string r = std::string("<tr><td>") + name + " (" + count(runs) + ")</td>";
                for (const auto& o : q.options) {
                    r += cell(decimal(o.*part * 100, 0) + "&nbsp;%", true);
                }
                return r + "</tr>";
            };
            // The "all" row is labelled with right plus wrong answers, the number of runs that
            // answered.
            std::size_t answered = q.right + q.wrong;
            h += row("все", &OptionShare::all, answered);
            // Rows for the thirds appear only when some run fell into either third.
            if (q.upperRuns + q.lowerRuns > 0) {
                h += row("верхняя треть", &OptionShare::upper, q.upperRuns) +
                     row("нижняя треть", &OptionShare::lower, q.lowerRuns);
            }
            h += "</tbody></table></div>\n";
        }
    }

    bool anyWrong = false;
    for (const auto& q : a.questions) {
        anyWrong = anyWrong || !q.topWrong.empty();
    }
    if (anyWrong) {
        h += "<h2>Частые неверные ответы</h2>\n<p class=\"note\">Пять самых частых неверных ответов на вопросы с "
             "вводом текста, числа, даты, выбором из списка и подстановкой. Верный ответ среди них — признак ошибки "
             "в ключе (буква «ё», пробел, узкий диапазон).</p>\n<table>" +
             head({"Вопрос", "Ключ", "Неверный ответ", "Сколько раз"}) + "<tbody>";
        for (const auto& q : a.questions) {
            for (std::size_t i = 0; i < q.topWrong.size(); ++i) {
                h += "<tr>";
                // The first row of each question carries the question and key cells, spanning all
                // its wrong answers, so the rows after it hold only two cells.
                if (i == 0) {
                    const std::string span = std::to_string(q.topWrong.size());
                    h += "<td rowspan=\"" + span + "\">" + questionLabel(q) + "</td><td rowspan=\"" + span + "\">" +
                         keyText(q) + "</td>";
                }
                h += cell(q.topWrong[i].first.empty() ? "<i>пусто</i>" : esc(q.topWrong[i].first)) +
                     cell(count(q.topWrong[i].second), true) + "</tr>";
            }
        }
        h += "</tbody></table>\n";
    }

    if (!a.sections.empty()) {
        h += "<h2>Разделы</h2>\n<table>" +
             head({"Раздел", "Название", "Вопросов", "Ответов", "Доля верных", "Доля баллов"}) + "<tbody>";
        for (const auto& s : a.sections) {
            h += "<tr>" + cell(std::to_string(s.number), true) + cell(esc(s.name)) + cell(count(s.questions), true) +
                 cell(count(s.answers), true) + cell(decimal(s.facility, 2), true) + cell(share(s.pointsShare), true) +
                 "</tr>";
        }
        h += "</tbody></table>\n";
    }

    h += "<h2>Участники</h2>\n<table>" +
         head({"Группа", "Фамилия Имя Отчество", "Должность", "Дата", "Начало", "Мин", "Вопросов", "Верно", "Неверно",
               "Без ответа", "Баллы", "Процент", "Оценка", "Подсказки"}) +
         "<tbody>";
    // Wrong, unanswered and hint counts are left blank for runs that are not in the results table;
    // the time is blank when a run has none.
    for (const auto& r : a.runs) {
        h += "<tr>" + cell(esc(r.group)) + cell(esc(r.name)) + cell(esc(r.position)) + cell(esc(r.date)) +
             cell(esc(r.start)) + cell(r.minutes ? decimal(*r.minutes, 0) : "", true) +
             cell(std::to_string(r.questions), true) + cell(std::to_string(r.right), true) +
             cell(r.inResults ? std::to_string(r.wrong) : "", true) +
             cell(r.inResults ? std::to_string(r.unanswered) : "", true) + cell(std::to_string(r.points), true) +
             cell(decimal(r.percent, 1), true) + cell(esc(r.grade)) +
             cell(r.inResults ? std::to_string(r.hints) : "", true) + "</tr>\n";
    }
    h += "</tbody></table>\n";

    if (a.problemCount > 0) {
        h += "<h2>Пропущенные строки</h2>\n<p>Пропущено строк: <b>" + count(a.problemCount) + "</b>.</p><table>" +
             head({"Причина", "Строк"}) + "<tbody>";
        for (const auto& [reason, n] : a.problemsByReason) {
            h += "<tr>" + cell(esc(reason)) + cell(count(n), true) + "</tr>";
        }
        h += "</tbody></table>\n<table>" + head({"Файл", "Строка", "Причина"}) + "<tbody>";
        for (const auto& p : a.problems) {
            h += "<tr>" + cell(esc(p.file)) + cell(std::to_string(p.line), true) + cell(esc(p.reason)) + "</tr>";
        }
        h += "</tbody></table>\n";
        // The list of skipped lines may hold fewer entries than the total, and a note then says
        // how many are shown.
        if (a.problems.size() < a.problemCount) {
            h += "<p class=\"note\">Показаны первые " + count(a.problems.size()) + " из " + count(a.problemCount) +
                 ".</p>\n";
        }
    }
    if (!a.notes.empty()) {
        h += "<h2>Замечания</h2>\n<ul>";
        for (const auto& n : a.notes) {
            h += "<li>" + esc(n) + "</li>";
        }
        h += "</ul>\n";
    }
    h += "</body></html>\n";
    return h;
}

} // namespace kv::analysis
