/*
 * Keeps the question records in a vector, each with a deleted mark. visible() lists the records
 * that are not deleted, stable-sorted by N_RND when that order is on, and goTop, find and forEach
 * all work through it. append, put and set cut text fields to their widths through the
 * member-pointer table kTextFields. CREATEDBFTESTMEM empties the global TEST table.
 */
#include "core/questiontable.h"

#include "core/state.h"

#include <algorithm>

namespace kv::core {

namespace {
struct TextField {
    std::string Question::*member;
    std::size_t width;
};

// These widths repeat those of the C fields in structure(); lastAnswer is not listed, so it is
// never cut.
constexpr TextField kTextFields[] = {
    {&Question::A_TYPE, 1},  {&Question::A_TRUE, 1000},  {&Question::F_WAVE, 30}, {&Question::F_PLAN, 30},
    {&Question::F_CLIP, 30}, {&Question::FACT_ANS, 150}, {&Question::SHOW_Q, 15}, {&Question::Q_TXT, 800},
};
} // namespace

const std::vector<DbField>& QuestionTable::structure() {
    static const std::vector<DbField> fields = {
        {"Q_NUM", 'N', 4, 0},      {"Q_SECT", 'N', 2, 0},    {"Q_NUMSECT", 'N', 4, 0},  {"Q_BALL", 'N', 3, 0},
        {"A_TYPE", 'C', 1, 0},     {"A_TRUE", 'C', 1000, 0}, {"F_WAVE", 'C', 30, 0},    {"F_PLAN", 'C', 30, 0},
        {"F_CLIP", 'C', 30, 0},    {"N_RND", 'N', 4, 0},     {"TYPE_OTVET", 'N', 1, 0}, {"TIMER_Q", 'N', 4, 0},
        {"FACT_ANS", 'C', 150, 0}, {"ATT_Q", 'N', 1, 0},     {"HINT_", 'N', 1, 0},      {"SHOW_Q", 'C', 15, 0},
        {"Q_TXT", 'C', 800, 0},
    };
    return fields;
}

std::size_t QuestionTable::widthOf(std::string Question::*field) {
    for (const auto& f : kTextFields) {
        if (f.member == field) {
            return f.width;
        }
    }
    // Returned for an unlisted member such as lastAnswer; set's substr then keeps the whole value.
    return std::string::npos;
}

void QuestionTable::fit(Question& q) {
    for (const auto& f : kTextFields) {
        auto& text = q.*(f.member);
        if (text.size() > f.width) {
            // The cut counts bytes.
            text.resize(f.width);
        }
    }
}

void QuestionTable::create() {
    records_.clear();
    order_ = Order::Record;
    current_ = 0;
}

void QuestionTable::goTop() {
    const std::vector<std::size_t> recs = visible();
    // With nothing visible, current_ becomes recordCount(), the "no current record" value.
    current_ = recs.empty() ? records_.size() : recs.front();
}

std::size_t QuestionTable::append(Question q) {
    fit(q);
    records_.push_back(Record{std::move(q), false});
    return records_.size() - 1;
}

void QuestionTable::put(std::size_t rec, Question q) {
    fit(q);
    records_.at(rec).q = std::move(q);
}

void QuestionTable::set(std::size_t rec, std::string Question::*field, std::string_view value) {
    // A 40-character value set into F_WAVE keeps its first 30.
    records_.at(rec).q.*field = std::string(value.substr(0, widthOf(field)));
}

void QuestionTable::set(std::size_t rec, int Question::*field, int value) {
    records_.at(rec).q.*field = value;
}

void QuestionTable::recallAll() {
    for (auto& r : records_) {
        r.deleted = false;
    }
}

std::vector<std::size_t> QuestionTable::visible() const {
    std::vector<std::size_t> recs;
    recs.reserve(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (!records_[i].deleted) {
            recs.push_back(i);
        }
    }
    if (order_ == Order::NRnd) {
        // The sort is stable, so equal keys keep record order: N_RND 3, 1, 3 in records 0, 1, 2
        // lists as 1, 0, 2.
        std::stable_sort(recs.begin(), recs.end(),
                         [this](std::size_t a, std::size_t b) { return records_[a].q.N_RND < records_[b].q.N_RND; });
    }
    return recs;
}

std::size_t QuestionTable::count() const {
    return static_cast<std::size_t>(
        std::count_if(records_.begin(), records_.end(), [](const Record& r) { return !r.deleted; }));
}

std::size_t QuestionTable::find(const std::function<bool(const Question&)>& pred) const {
    // visible() is rebuilt, and sorted when the N_RND order is on, on each call.
    for (std::size_t rec : visible()) {
        if (pred(records_[rec].q)) {
            return rec;
        }
    }
    return records_.size();
}

void QuestionTable::forEach(const std::function<void(std::size_t rec, const Question&)>& fn) const {
    for (std::size_t rec : visible()) {
        fn(rec, records_[rec].q);
    }
}

void CREATEDBFTESTMEM() {
    state().TEST.create();
}

} // namespace kv::core
