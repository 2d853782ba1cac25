/*
 * Tests the in-memory tables. DbTable has typed, width-limited fields with case-insensitive names
 * and can pack out deleted records. QuestionTable hides deleted records, can be ordered by N_RND,
 * and cuts text to the widths of its structure.
 */
#include "core/dbtable.h"
#include "core/questiontable.h"
#include "core/state.h"

#include <gtest/gtest.h>

using kv::core::DbTable;
using kv::core::Question;
using kv::core::QuestionTable;

TEST(DbTable, TypedFieldsAndCaseInsensitiveLookup) {
    DbTable t({{"TITLE_", 'C', 5, 0}, {"Q_REP", 'N', 1, 0}, {"T_TIME", 'L', 1, 0}});
    EXPECT_EQ(t.fieldIndex("title_"), 0);
    EXPECT_EQ(t.fieldIndex("NOPE"), -1);
    const auto r = t.appendBlank();
    EXPECT_EQ(t.getC(r, "TITLE_"), "");
    // Text longer than the field width of 5 is cut, so abcdefgh keeps abcde.
    EXPECT_TRUE(t.setC(r, "Title_", "abcdefgh"));
    EXPECT_EQ(t.C("TITLE_"), "abcde");
    EXPECT_TRUE(t.setN(r, "q_rep", 2));
    EXPECT_EQ(t.I("Q_REP"), 2);
    EXPECT_TRUE(t.setL(r, "T_TIME", true));
    EXPECT_TRUE(t.L("t_time"));
    EXPECT_FALSE(t.setN(r, "MISSING", 1));
    EXPECT_FALSE(t.setN(5, "Q_REP", 1));
    EXPECT_EQ(t.getN(5, "Q_REP"), 0);
    EXPECT_FALSE(t.L("MISSING"));
}

TEST(DbTable, PackDropsDeletedRecordsInOrder) {
    DbTable t({{"N", 'N', 2, 0}});
    // Records hold 0 to 4 and the even ones are deleted, so packing leaves 1 and 3, in that order,
    // with their deleted flags cleared.
    for (int i = 0; i < 5; ++i) {
        t.setN(t.appendBlank(), "N", i);
        t.setDeleted(static_cast<std::size_t>(i), i % 2 == 0);
    }
    t.pack();
    ASSERT_EQ(t.recordCount(), 2u);
    EXPECT_EQ(t.I("N"), 1);
    EXPECT_EQ(t.getN(1, "N"), 3);
    EXPECT_FALSE(t.isDeleted(0));
    EXPECT_FALSE(t.isDeleted(1));
}

TEST(QuestionTable, DeletedRecordsAreHiddenAndOrderFollowsNRnd) {
    // Resets the global TEST table to empty, in record order, as the end of the test checks.
    kv::core::CREATEDBFTESTMEM();
    auto& t = kv::core::state().TEST;
    EXPECT_EQ(t.count(), 0u);
    for (int i = 1; i <= 5; ++i) {
        Question q;
        q.Q_NUM = i;
        // Questions 1 to 5 get N_RND 2, 1, 2, 1, 2.
        q.N_RND = (i % 2 == 0) ? 1 : 2;
        t.append(q);
    }
    t.setDeleted(2, true); // question 3
    EXPECT_EQ(t.count(), 4u);
    EXPECT_EQ(t.visible(), (std::vector<std::size_t>{0, 1, 3, 4}));
    t.setOrder(QuestionTable::Order::NRnd);
    // Sorted by N_RND, indexes 1 and 3 (key 1) come before 0 and 4 (key 2), and deleted index 2
    // stays out.
    EXPECT_EQ(t.visible(), (std::vector<std::size_t>{1, 3, 0, 4})) << "equal keys keep record order";
    // find returns recordCount() when no live record matches, and otherwise the first match in the
    // current order.
    EXPECT_EQ(t.find([](const Question& q) { return q.Q_NUM == 3; }), t.recordCount());
    EXPECT_EQ(t.find([](const Question& q) { return q.N_RND == 2; }), 0u);
    int seen = 0;
    t.forEach([&](std::size_t, const Question& q) { seen += q.Q_NUM; });
    EXPECT_EQ(seen, 1 + 2 + 4 + 5);
    t.recallAll();
    EXPECT_EQ(t.count(), 5u);
    kv::core::CREATEDBFTESTMEM();
    EXPECT_EQ(t.recordCount(), 0u);
    EXPECT_EQ(t.order(), QuestionTable::Order::Record);
}

TEST(QuestionTable, TextIsCutToFieldWidths) {
    QuestionTable t;
    Question q;
    q.A_TYPE = "SX";
    q.SHOW_Q = std::string(20, 'w');
    q.A_TRUE = std::string(1200, 'a');
    const auto r = t.append(q);
    EXPECT_EQ(t.record(r).A_TYPE, "S");
    EXPECT_EQ(t.record(r).SHOW_Q.size(), 15u);
    EXPECT_EQ(t.record(r).A_TRUE.size(), 1000u);
    t.set(r, &Question::FACT_ANS, std::string(200, 'f'));
    EXPECT_EQ(t.record(r).FACT_ANS.size(), 150u);
    t.set(r, &Question::Q_TXT, std::string(900, 't'));
    EXPECT_EQ(t.record(r).Q_TXT.size(), 800u);
    t.set(r, &Question::TIMER_Q, 42);
    EXPECT_EQ(t.record(r).TIMER_Q, 42);
    EXPECT_EQ(QuestionTable::structure().size(), 17u);
}
