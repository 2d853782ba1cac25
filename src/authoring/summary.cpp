/*
 * Reads a converted test document into a ProjectSummary and turns it into text for display.
 * readProjectSummary runs the section and grading checks, sums the sections into a totals row, and
 * takes the grading mode and grade entries from the rule's items. gradingDescription turns those
 * entries into CR LF separated lines. summaryText lays out the whole summary for a console.
 * PROJECTINFO reads the summary and hands it to a presenter for confirmation.
 */
#include "authoring/summary.h"

#include "authoring/markup.h"
#include "authoring/validation.h"
#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/text.h"

namespace kv::authoring {

namespace {
constexpr std::string_view kCrLf = "\r\n";

std::string quoted(std::string_view word) {
    return '"' + std::string(word) + '"';
}
} // namespace

// Gives one line per grade. The first line takes its own threshold, each middle line takes its own
// threshold and the previous one, and the last line takes only the threshold before it. For
// example, with (90,5), (70,4), (0,3) the lines are "Больше 90 - 5", "больше 70 меньше 90 - 4" and
// "меньше 70 - 3", so the last threshold is never shown. With two entries the loop does not run
// and only the first and last lines are built.
std::string gradingDescription(std::string_view modeText,
                               const std::vector<std::pair<std::string, std::string>>& grades) {
    const std::size_t n = grades.size();
    if (n == 0) {
        // With no grades, an empty mode gives an empty description; otherwise the description is a
        // single line naming the mode.
        return modeText.empty() ? std::string() : "Расчет оценки: "_w + std::string(modeText) + ", оценки не заданы"_w;
    }
    std::string out = "Больше "_w + grades[0].first + " - " + grades[0].second;
    if (n == 1) {
        return out;
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        out += std::string(kCrLf) + "больше "_w + grades[i].first + " меньше "_w + grades[i - 1].first + " - " +
               grades[i].second;
    }
    out += std::string(kCrLf) + "меньше "_w + grades[n - 2].first + " - " + grades[n - 1].second;
    return out;
}

std::optional<ProjectSummary> readProjectSummary(std::string_view htmlDoc) {
    // The optional results are kept so that a failure in either check only stops the summary after
    // both checks have run.
    const std::optional<std::vector<core::SectionRecord>> sections = VERIFYSECTION(htmlDoc);
    // Both checks run, so that the author sees what is wrong with each block at once.
    const std::optional<GradingRule> grading = VERIFYRESULT(htmlDoc);
    if (!sections || !grading) {
        core::MSGMY("Тест не оформлен"_w);
        return std::nullopt;
    }
    ProjectSummary s;
    s.testName = readTestName(htmlDoc);
    // Integer division, so an odd tag count rounds down: for example, 7 tags give 3 questions.
    s.questionCount = static_cast<int>(countOf(htmlDoc, "[QUE]") / 2);
    s.sections = *sections;
    s.totals.name = " По всем разделам"_w;
    for (const auto& r : s.sections) {
        s.totals.count.value += r.count.value;
        s.totals.select.value += r.select.value;
        s.totals.minutes.value += r.minutes.value;
        // The totals row keeps the most decimals used by any section, so a sum such as 1.5 + 2
        // still shows as 3.5.
        s.totals.minutes.decimals = std::max(s.totals.minutes.decimals, r.minutes.decimals);
        s.totals.found += r.found;
    }
    // The first item selects the mode. A first item with neither prefix leaves modeText empty.
    const std::vector<std::string>& items = grading->items;
    if (items.empty()) {
        s.modeText = quoted("Отсутствует"_w);
    } else if (core::startsWith(items[0], "PROC")) {
        s.modeText = quoted("Процент"_w);
    } else if (core::startsWith(items[0], "BAL")) {
        s.modeText = quoted("Балл"_w);
    }
    // Every item after the first is split at "=": the text before the first "=" is the threshold,
    // and the text after it, up to the next "=", is the grade. For example, "90=5=x" becomes
    // ("90", "5").
    for (std::size_t i = 1; i < items.size(); ++i) {
        const std::string_view rest = core::after(items[i], "=");
        s.grades.emplace_back(std::string(core::before(items[i], "=")), std::string(core::before(rest, "=")));
    }
    // Without any items the description stays empty, though modeText says none is set. With only
    // the mode item, the description is the single line with no grades.
    if (!items.empty()) {
        s.description = gradingDescription(s.modeText, s.grades);
    }
    return s;
}

std::string summaryText(const ProjectSummary& s) {
    // Plain "\n" line ends are used here, and the CR LF of the description is converted to match
    // them below.
    const std::string nl = "\n";
    std::string out = "Наименование: "_w + quoted(s.testName) + nl + "Количесво вопросов по тесту: "_w +
                      std::to_string(s.questionCount) + nl + "По разделам:"_w + nl;
    const auto row = [&](const core::SectionRecord& r, std::string_view number) {
        out += "  " + std::string(number) + " | " + r.name + " | " + core::writeNumber(r.count) + " | " +
               core::writeNumber(r.select) + " | " + core::writeNumber(r.minutes) + nl;
    };
    out += "  № | Наименование раздела | Кол.вопросов | Кол.выбрать | Время (мин)"_w + nl;
    for (const auto& r : s.sections) {
        row(r, core::writeNumber(r.number));
    }
    // The totals row goes through the same formatting with an empty number column.
    row(s.totals, "");
    out += "Расчет оценки: "_w + s.modeText + nl;
    out += core::replaceAll(s.description, "\r\n", nl);
    return out;
}

std::optional<bool> PROJECTINFO(std::string_view htmlDoc, const SummaryPresenter& present) {
    const std::optional<ProjectSummary> summary = readProjectSummary(htmlDoc);
    if (!summary) {
        return std::nullopt;
    }
    // An empty presenter counts as confirmed without showing anything.
    return present ? present(*summary) : true;
}

} // namespace kv::authoring
