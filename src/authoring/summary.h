#pragma once
// The project summary shown before a test is built: the test as the program has understood it.

#include "core/section.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::authoring {

struct ProjectSummary {
    std::string testName;
    int questionCount = 0; // half the number of "[QUE]" tags, rounded down
    std::vector<core::SectionRecord> sections;
    core::SectionRecord totals; // name " По всем разделам"
    std::string modeText;       // "Процент", "Балл" or "Отсутствует" in double quotes
    std::vector<std::pair<std::string, std::string>> grades; // threshold text, grade text
    std::string description;                                 // lines joined by CR LF
};

// Reads the summary of a converted document. After a wrong section list or grading rule (whose messages have
// been shown) shows "Тест не оформлен" and returns nothing.
std::optional<ProjectSummary> readProjectSummary(std::string_view htmlDoc);

// The grading description for grade entries t1=g1 ... tn=gn. With a single entry it gives that entry's line, and
// without entries the mode alone.
std::string gradingDescription(std::string_view modeText,
                               const std::vector<std::pair<std::string, std::string>>& grades);

// The summary as plain text (for a console): name, question count, sections, totals, mode and description.
std::string summaryText(const ProjectSummary& summary);

// Shows a summary and answers true when the author confirms ("Создать").
using SummaryPresenter = std::function<bool(const ProjectSummary&)>;

// Reads the summary and shows it: true when the author pressed "Создать", false for "Отмена", nothing when the
// document is not set out properly.
std::optional<bool> PROJECTINFO(std::string_view htmlDoc, const SummaryPresenter& present);

} // namespace kv::authoring
