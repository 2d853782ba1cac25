// The project summary: sections, totals and the grading description.

#include "authoring/summary.h"
#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/state.h"

#include <gtest/gtest.h>

namespace {

using namespace kv::authoring;
namespace core = kv::core;
using Grades = std::vector<std::pair<std::string, std::string>>;

// gradingDescription takes thresholds from highest to lowest. The first pair reads "above T", each
// middle pair is bounded by its own threshold and the one before it, and the last pair reads
// "below" the previous threshold. So {80 A, 0 C} gives "above 80 - A" then "below 80 - C". An
// empty list names the mode and says no grades are set.
TEST(Summary, GradingDescription) {
    const struct {
        Grades grades;
        std::string_view expected;
    } cases[] = {
        {{{"80", "A"}, {"50", "B"}, {"0", "C"}}, "Больше 80 - A\r\nбольше 50 меньше 80 - B\r\nменьше 50 - C"_w},
        {{{"80", "A"}, {"0", "C"}}, "Больше 80 - A\r\nменьше 80 - C"_w},
        {{{"90", "5"}, {"70", "4"}, {"50", "3"}, {"0", "2"}},
         "Больше 90 - 5\r\nбольше 70 меньше 90 - 4\r\nбольше 50 меньше 70 - 3\r\nменьше 50 - 2"_w},
        {{{"50", "зачёт"_w}}, "Больше 50 - зачёт"_w},
        {{}, "Расчет оценки: \"Балл\", оценки не заданы"_w},
    };
    for (const auto& c : cases) {
        // The `_w` strings are compared after conversion to UTF-8 so that a failing case prints
        // readable text.
        EXPECT_EQ(core::toUtf8(gradingDescription("\"Балл\""_w, c.grades)), core::toUtf8(c.expected));
    }
}

TEST(Summary, ReadsSectionsTotalsAndMode) {
    const std::string doc = "[HEADER]Физика &amp; химия[HEADER][SECTION]1:Механика:3:2:10*2:Оптика:2:0:5.5*[SECTION]"
                            "[RESULT]PROC:80=хорошо:0=плохо[RESULT][QUE]a[QUE][QUE]b[QUE][QUE]c"_w;
    const auto s = readProjectSummary(doc);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->testName, "Физика &amp; химия"_w);
    EXPECT_EQ(s->questionCount, 2); // five tags: the lower whole number
    ASSERT_EQ(s->sections.size(), 2u);
    EXPECT_EQ(s->sections[1].select.value, 0);
    EXPECT_EQ(s->totals.name, " По всем разделам"_w);
    // Totals add up the sections field by field in count:select:minutes. Count is 3 + 2 = 5,
    // select is 2 + 0 = 2, and minutes are 10 + 5.5 = 15.5, which writeNumber writes as 15.5.
    EXPECT_EQ(s->totals.count.value, 5);
    EXPECT_EQ(s->totals.select.value, 2);
    EXPECT_EQ(core::writeNumber(s->totals.minutes), "15.5");
    EXPECT_EQ(s->modeText, "\"Процент\""_w);
    EXPECT_EQ(s->description, "Больше 80 - хорошо\r\nменьше 80 - плохо"_w);

    // Without a [RESULT] block the mode text reads as absent and the description is left empty.
    const auto none = readProjectSummary("[HEADER]T[HEADER][SECTION]1:A:0:0:5*[SECTION]");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->modeText, "\"Отсутствует\""_w);
    EXPECT_EQ(none->description, "");
}

TEST(Summary, WrongDocumentShowsItsMessagesAndNoWindow) {
    core::CollectingDialogs dialogs;
    core::DialogsScope scope(dialogs);
    bool shown = false;
    // The window callback is reached only after the document passes. Here section A selects 3 of
    // only 2 questions, so the section's message and the closing message are shown and the
    // callback is never called.
    const auto result = PROJECTINFO("[HEADER]T[HEADER][SECTION]1:A:2:3:5*[SECTION]", [&](const ProjectSummary&) {
        shown = true;
        return true;
    });
    EXPECT_FALSE(result);
    EXPECT_FALSE(shown);
    EXPECT_EQ(dialogs.messages,
              (std::vector<std::string>{"A\r\nЧисло вопросов Выбрать > Всего"_w, "Тест не оформлен"_w}));

    // Both blocks are checked, each with its own message.
    dialogs.messages.clear();
    // Passing no callback is fine here, since the document fails before any window would be shown.
    EXPECT_FALSE(PROJECTINFO("[HEADER]T[HEADER][SECTION]1:A:2:3:5[SECTION][RESULT]MARK:5=a[RESULT]", nullptr));
    EXPECT_EQ(dialogs.messages,
              (std::vector<std::string>{"Отсутствует разделитель \"*\" в секции [SECTION]"_w,
                                        "Тип расчет оценки секция [RESULT] - \"BALL\" либо \"PROC\""_w,
                                        "Тест не оформлен"_w}));

    const auto cancel =
        PROJECTINFO("[HEADER]T[HEADER][SECTION]1:A:0:0:5*[SECTION]", [](const ProjectSummary&) { return false; });
    // On a valid document the result is the callback's own answer. A refusal therefore comes back
    // as an engaged false, unlike the empty result of a failed check.
    EXPECT_EQ(cancel, std::optional<bool>(false));
}

} // namespace
