// The section list and the drawing of a run: order and subset per section, the shuffled order, labels,
// and lists written by other tools.

#include "core/cp1251.h"
#include "core/questiontable.h"
#include "core/random.h"
#include "player/completion.h"
#include "player/drawing.h"
#include "player/sections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace kv::player {
namespace {

// A question table of (section, number in section) pairs; Q_NUM counts from 1 in table order.
core::QuestionTable table(const std::vector<std::pair<int, int>>& questions) {
    core::QuestionTable t;
    int num = 0;
    for (const auto& [sect, numSect] : questions) {
        core::Question q;
        q.Q_NUM = ++num;
        q.Q_SECT = sect;
        q.Q_NUMSECT = numSect;
        t.append(q);
    }
    return t;
}

core::QuestionTable sections(int first, int second) {
    std::vector<std::pair<int, int>> qs;
    for (int i = 1; i <= first; ++i) {
        qs.push_back({1, i});
    }
    for (int i = 1; i <= second; ++i) {
        qs.push_back({2, i});
    }
    return table(qs);
}

std::vector<std::string> labels(const core::QuestionTable& t) {
    std::vector<std::string> out;
    t.forEach([&](std::size_t, const core::Question& q) { out.push_back(q.SHOW_Q); });
    return out;
}

TEST(Sections, ListOfTheTestWithBothSectionsChosen) {
    const auto list = parseSectionList("1:Алгебра:10:4:15*2:Геометрия:6:0:10*"_w);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, std::string("Алгебра"_w));
    EXPECT_EQ(list[0].select.value, 4);
    EXPECT_EQ(list[1].select.value, 6) << "0 to ask means all";
    EXPECT_EQ(totalMinutes(list), 25);
    EXPECT_EQ(sectionLine(list), std::string(" (Раздел: 1 2 )"_w));
    EXPECT_EQ(sectionRowText(list[1]), std::string("2   Геометрия"_w));

    core::QuestionTable t = sections(10, 6);
    core::Random rng(7);
    EXPECT_EQ(prepareQuestions(t, list, 1, rng), 10);
    std::map<int, int> perSection;
    t.forEach([&](std::size_t, const core::Question& q) { ++perSection[q.Q_SECT]; });
    EXPECT_EQ(perSection, (std::map<int, int>{{1, 4}, {2, 6}}));
}

// Lists another tool may write: the section is brought into range or left out, never a crash or a loop.
TEST(Sections, ListsWrittenByOtherTools) {
    struct Case {
        const char* list;
        int count, select, minutes;
    } cases[] = {
        {"1:A:3:7:5*", 3, 3, 5},          // more to ask than there are: all
        {"1:A:-3:-1:-5*", 0, 0, 0},       // negative numbers
        {"1:A:many:some:long*", 0, 0, 0}, // not numbers
        {"1:A:99999999:0:1*", kMaxSectionCount, kMaxSectionCount, 1},
        {"1:A*", 0, 0, 0}, // fields missing
    };
    for (const Case& c : cases) {
        const auto list = parseSectionList(c.list);
        ASSERT_EQ(list.size(), 1u) << c.list;
        EXPECT_EQ(list[0].count.value, c.count) << c.list;
        EXPECT_EQ(list[0].select.value, c.select) << c.list;
        EXPECT_EQ(list[0].minutes.value, c.minutes) << c.list;
    }
    EXPECT_TRUE(parseSectionList("**").empty());

    // Offered: the sections with a question to ask and those that declare none, the first of a repeated
    // number; a section declaring questions the table lacks is left out.
    const core::QuestionTable t = table({{1, 1}, {1, 2}, {3, 1}, {4, 7}});
    const auto offered =
        offeredSections("1:A:2:0:5*2:Empty:3:0:5*1:Again:2:0:5*4:Outside:2:0:5*3:C:1:0:5*5:None:0:0:7*", t);
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[0].name, "A");
    EXPECT_EQ(offered[1].name, "C");
    EXPECT_EQ(offered[2].name, "None");
}

TEST(Sections, ASectionOfNoQuestionsCountsInTheLineAndTheTime) {
    core::QuestionTable t = table({{1, 1}, {1, 2}, {3, 1}});
    const auto offered = offeredSections("1:A:2:0:5*2:Intro:0:0:10*3:C:1:0:5*", t);
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[1].name, "Intro");
    EXPECT_EQ(sectionLine(offered), " (Раздел: 1 2 3 )"_w);
    EXPECT_EQ(totalMinutes(offered), 20);
    core::Random rng(1);
    EXPECT_EQ(prepareQuestions(t, offered, 1, rng), 3);
}

TEST(Drawing, BadSectionsRunWithWhatCanBeUsed) {
    // Section 1 declares 5 questions but has 3, one of them numbered outside its count; section 9 is
    // not listed at all; the huge section 2 has one question.
    core::QuestionTable t = table({{1, 1}, {1, 2}, {1, 7}, {9, 1}, {2, 1}});
    const auto list = parseSectionList("1:A:5:0:5*2:B:99999999:3:1*");
    core::Random rng(3);
    const int asked = prepareQuestions(t, list, 2, rng);
    std::set<std::pair<int, int>> seen;
    t.forEach([&](std::size_t, const core::Question& q) { seen.insert({q.Q_SECT, q.Q_NUMSECT}); });
    EXPECT_EQ(asked, static_cast<int>(seen.size()));
    EXPECT_TRUE(seen.count({1, 1}) && seen.count({1, 2}));
    EXPECT_FALSE(seen.count({1, 7}) || seen.count({9, 1}));
    EXPECT_LE(asked, 3);
}

TEST(Drawing, PackageOrderKeepsOwnNumbersWithGaps) {
    core::QuestionTable t = sections(6, 0);
    core::Random rng(11);
    const auto list = parseSectionList("1:A:6:3:5*");
    ASSERT_EQ(prepareQuestions(t, list, 1, rng), 3);
    std::vector<int> nums;
    t.forEach([&](std::size_t, const core::Question& q) {
        nums.push_back(q.Q_NUM);
        EXPECT_EQ(q.SHOW_Q, questionLabel(q.Q_NUM));
    });
    EXPECT_TRUE(std::is_sorted(nums.begin(), nums.end()));
    EXPECT_EQ(questionLabel(12), std::string("    Вопрос   12"_w));
    EXPECT_EQ(t.current(), t.visible().front());
}

// Q_MIX 2: the sections alternate and the list counts 1 to 6; Q_MIX 3: the same order, own numbers.
TEST(Drawing, ShuffledOrderInterleavesTheSections) {
    const auto list = parseSectionList("1:A:3:0:5*2:B:3:0:5*");
    for (const int mix : {2, 3}) {
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            core::QuestionTable t = sections(3, 3);
            core::Random rng(seed);
            ASSERT_EQ(prepareQuestions(t, list, mix, rng), 6);
            std::vector<int> sect;
            std::vector<std::string> want;
            int counter = 0;
            t.forEach([&](std::size_t, const core::Question& q) {
                sect.push_back(q.Q_SECT);
                want.push_back(questionLabel(mix == 2 ? ++counter : q.Q_NUM));
            });
            EXPECT_EQ(sect, (std::vector<int>{1, 2, 1, 2, 1, 2})) << "seed " << seed;
            EXPECT_EQ(labels(t), want);
        }
    }
}

// Over many seeded runs every order of four comes up; the first and last places of the pool are drawn
// half as often as the others; a subset has the declared size.
TEST(Drawing, DrawIsUniformExceptTheEndsOfThePool) {
    core::Random rng(2024);
    std::set<std::vector<int>> orders;
    for (int i = 0; i < 4000; ++i) {
        orders.insert(drawOrder(4, rng));
    }
    EXPECT_EQ(orders.size(), 24u);

    const int runs = 40000;
    std::map<int, int> first;
    for (int i = 0; i < runs; ++i) {
        ++first[drawOrder(5, rng).front()];
    }
    // Expected shares 1/8, 1/4, 1/4, 1/4, 1/8.
    for (const auto& [number, seen] : first) {
        const double share = static_cast<double>(seen) / runs;
        EXPECT_NEAR(share, number == 1 || number == 5 ? 0.125 : 0.25, 0.015) << "number " << number;
    }

    for (int i = 0; i < 200; ++i) {
        const std::vector<int> dropped = drawDropped(7, 3, rng);
        ASSERT_EQ(dropped.size(), 4u);
        EXPECT_EQ(std::set<int>(dropped.begin(), dropped.end()).size(), 4u);
        EXPECT_TRUE(std::all_of(dropped.begin(), dropped.end(), [](int n) { return n >= 1 && n <= 7; }));
    }
    EXPECT_TRUE(drawDropped(3, 3, rng).empty());
    EXPECT_TRUE(drawDropped(3, 5, rng).empty());
}

TEST(Drawing, SameSeedSameRunAndResetForTheNextCandidate) {
    const auto list = parseSectionList("1:A:10:4:15*2:B:6:0:10*");
    core::QuestionTable a = sections(10, 6), b = sections(10, 6);
    core::Random ra(99), rb(99);
    prepareQuestions(a, list, 2, ra);
    prepareQuestions(b, list, 2, rb);
    EXPECT_EQ(a.visible(), b.visible());
    a.set(a.visible().front(), &core::Question::TIMER_Q, 30);
    // The table is reset as the end of a run resets it.
    resetQuestionTable(a);
    EXPECT_EQ(a.count(), 16u);
    a.forEach([](std::size_t, const core::Question& q) {
        EXPECT_EQ(q.TIMER_Q, 0);
        EXPECT_EQ(q.N_RND, 0);
        EXPECT_TRUE(q.SHOW_Q.empty());
    });
    // The next candidate's draw starts from the same table: the same seed gives the same run again.
    core::Random again(99);
    prepareQuestions(a, list, 2, again);
    EXPECT_EQ(a.visible(), b.visible());
}

} // namespace
} // namespace kv::player
