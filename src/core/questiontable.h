#pragma once
// The player's question table: one record per question of the test, in package order. Records marked
// deleted (questions not asked in the current run) are invisible to every visible-record operation:
// count, visible, find, forEach. An ordering index on N_RND can be switched on; with it the visible records
// come in ascending N_RND order, equal keys in record order.
// Text fields are cut to the widths of their table fields when they are set.

#include "core/dbtable.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::core {

struct Question {
    int Q_NUM = 0;        // N 4
    int Q_SECT = 0;       // N 2
    int Q_NUMSECT = 0;    // N 4
    int Q_BALL = 0;       // N 3
    std::string A_TYPE;   // C 1
    std::string A_TRUE;   // C 1000
    std::string F_WAVE;   // C 30
    std::string F_PLAN;   // C 30
    std::string F_CLIP;   // C 30
    int N_RND = 0;        // N 4
    int TYPE_OTVET = 0;   // N 1: 0 not answered, 1 wrong, 2 right
    int TIMER_Q = 0;      // N 4
    std::string FACT_ANS; // C 150
    int ATT_Q = 0;        // N 1
    int HINT_ = 0;        // N 1
    std::string SHOW_Q;   // C 15
    std::string Q_TXT;    // C 800
    // Not a field of the table: the answer of the latest judged attempt, kept whole for the answers table
    // (FACT_ANS joins every attempt with "-" and is cut to its width).
    std::string lastAnswer;
};

class QuestionTable {
public:
    enum class Order { Record, NRnd };

    // Field list of the table (name, type, width, decimals), in table order.
    static const std::vector<DbField>& structure();
    // Width of a text field of Question.
    static std::size_t widthOf(std::string Question::*field);

    // Empties the table and drops the ordering index.
    void create();

    // Appends a record (text cut to width) and returns its record index.
    std::size_t append(Question q);
    // Replaces a record's content (text cut to width); the deleted mark stays.
    void put(std::size_t rec, Question q);
    void set(std::size_t rec, std::string Question::*field, std::string_view value);
    void set(std::size_t rec, int Question::*field, int value);

    // Every record, deleted or not, by record index.
    std::size_t recordCount() const { return records_.size(); }
    const Question& record(std::size_t rec) const { return records_.at(rec).q; }
    bool isDeleted(std::size_t rec) const { return records_.at(rec).deleted; }
    void setDeleted(std::size_t rec, bool deleted) { records_.at(rec).deleted = deleted; }
    void recallAll();

    // Visible records in the current order.
    std::vector<std::size_t> visible() const;
    std::size_t count() const;
    // First visible record, in the current order, for which pred holds; recordCount() when none does.
    std::size_t find(const std::function<bool(const Question&)>& pred) const;
    void forEach(const std::function<void(std::size_t rec, const Question&)>& fn) const;

    void setOrder(Order order) { order_ = order; }
    Order order() const { return order_; }

    // The current record (the question the question list has selected): a record index, recordCount()
    // when there is none. goTop moves it to the first visible record in the current order.
    std::size_t current() const { return current_ < records_.size() ? current_ : records_.size(); }
    void go(std::size_t rec) { current_ = rec; }
    void goTop();

private:
    struct Record {
        Question q;
        bool deleted = false;
    };
    static void fit(Question& q);

    std::vector<Record> records_;
    Order order_ = Order::Record;
    std::size_t current_ = 0;
};

// Creates the empty question table TEST of the global state.
void CREATEDBFTESTMEM();

} // namespace kv::core
