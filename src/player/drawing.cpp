/*
 * Decides which questions of a run are asked and in what order, working only through the question
 * table and a random source. prepareQuestions resets the table and hides questions outside the
 * chosen sections. For each section it then uses drawOrder to write each question's N_RND and
 * drawDropped to hide the ones not asked. After that the table is reordered by N_RND when mixing
 * and labelled with questionLabel. The two draws of a section take numbers from the same generator
 * one after the other, so the order of these calls decides which sequence a given seed produces.
 */
#include "player/drawing.h"

#include "core/cp1251.h"
#include "player/sections.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace kv::player {

namespace {

// Clamps first and then truncates toward zero, so 7.9 gives 7, a negative count gives 0 and
// anything above kMaxSectionCount gives kMaxSectionCount.
int clampCount(double v) {
    return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(kMaxSectionCount)));
}

// Takes the number at a drawn place of the pool and removes it.
int take(std::vector<int>& pool, core::Random& rng) {
    // The drawn place is 1-based, hence place - 1; the pool shrinks by one on every call, so it
    // must not be empty here.
    const int place = rng.index(static_cast<int>(pool.size()));
    const int number = pool[static_cast<std::size_t>(place - 1)];
    pool.erase(pool.begin() + (place - 1));
    return number;
}

std::vector<int> pool(int n) {
    // Holds the numbers 1..n; a zero or negative n gives an empty pool, so both draws then return
    // nothing.
    std::vector<int> p(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        p[static_cast<std::size_t>(i)] = i + 1;
    }
    return p;
}

// The first visible record (current order) of a section with that number in it; recordCount() when none.
std::size_t findQuestion(const core::QuestionTable& test, int section, int number) {
    return test.find([&](const core::Question& q) { return q.Q_SECT == section && q.Q_NUMSECT == number; });
}

} // namespace

std::vector<int> drawOrder(int n, core::Random& rng) {
    std::vector<int> left = pool(n);
    std::vector<int> placed;
    placed.reserve(left.size());
    // Every number leaves the pool exactly once, so the result is a permutation of 1..n; for n = 3
    // it may be {2, 3, 1}.
    while (!left.empty()) {
        placed.push_back(take(left, rng));
    }
    return placed;
}

std::vector<int> drawDropped(int n, int k, core::Random& rng) {
    std::vector<int> left = pool(n);
    std::vector<int> dropped;
    // For n = 5 and k = 3, two numbers are taken; when k >= n the loop does not run.
    for (int i = 0; i < n - k; ++i) {
        dropped.push_back(take(left, rng));
    }
    return dropped;
}

std::string questionLabel(int number) {
    char digits[16];
    // Numbers shorter than four digits are padded with spaces on the left, so 7 gives "   7";
    // longer numbers are written in full.
    std::snprintf(digits, sizeof digits, "%4d", number);
    return std::string("    Вопрос "_w) + digits;
}

int prepareQuestions(core::QuestionTable& test, const std::vector<core::SectionRecord>& chosen, int qMix,
                     core::Random& rng) {
    // Recalling all records and going back to record order first keeps the deletions and ordering
    // of an earlier run out of this one.
    test.recallAll();
    test.setOrder(core::QuestionTable::Order::Record);

    // 1. Only the questions of the chosen sections stay visible.
    std::set<std::pair<int, int>> inRange; // (section, count)
    for (const core::SectionRecord& s : chosen) {
        inRange.insert({static_cast<int>(s.number.value), clampCount(s.count.value)});
    }
    for (std::size_t rec = 0; rec < test.recordCount(); ++rec) {
        const core::Question& q = test.record(rec);
        const bool asked = std::any_of(inRange.begin(), inRange.end(), [&](const auto& sc) {
            return q.Q_SECT == sc.first && q.Q_NUMSECT >= 1 && q.Q_NUMSECT <= sc.second;
        });
        if (!asked) {
            test.setDeleted(rec, true);
        }
    }

    // 2. Order and subset per section.
    for (const core::SectionRecord& s : chosen) {
        const int section = static_cast<int>(s.number.value);
        const int n = clampCount(s.count.value);
        const int k = clampCount(s.select.value);
        const std::vector<int> order = drawOrder(n, rng);
        for (std::size_t p = 0; p < order.size(); ++p) {
            // The search sees visible records only, so a question hidden in step 1 gets no N_RND;
            // positions are 1-based.
            const std::size_t rec = findQuestion(test, section, order[p]);
            if (rec < test.recordCount()) {
                test.set(rec, &core::Question::N_RND, static_cast<int>(p + 1));
            }
        }
        // Runs after the order draw, so a dropped question keeps its N_RND but is hidden before
        // the table is reordered.
        for (const int number : drawDropped(n, k, rng)) {
            const std::size_t rec = findQuestion(test, section, number);
            if (rec < test.recordCount()) {
                test.setDeleted(rec, true);
            }
        }
    }

    // 3. The shuffled order.
    if (qMix == 2 || qMix == 3) {
        // Sections are each numbered from 1, so they interleave: with two sections of two
        // questions, the list runs A1, B1, A2, B2.
        test.setOrder(core::QuestionTable::Order::NRnd);
    }

    // 4. Labels.
    int counter = 0;
    // counter ends as the number of visible questions, which is also the returned count.
    for (const std::size_t rec : test.visible()) {
        ++counter;
        test.set(rec, &core::Question::SHOW_Q, questionLabel(qMix == 2 ? counter : test.record(rec).Q_NUM));
    }

    // 5. The first question of the list.
    test.goTop();
    return counter;
}

} // namespace kv::player
