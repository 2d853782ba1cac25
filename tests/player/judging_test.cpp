// Judging answers: tables of keys, entries and verdicts per answer type, keys from tests made elsewhere, the
// record of attempts, the statistics and the choice of the next question.

#include "core/dialogs.h"
#include "core/random.h"
#include "core/state.h"
#include "player/answerentry.h"
#include "player/judging.h"
#include "support/russian_locale.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::player {
namespace {

// One row of a judging table: the type letter and key passed to judge, the candidate's entry and
// the drawn state, then the expected outcome; answer and right are checked only when refusal is
// expected to be empty.
struct Case {
    std::string type, key;
    Entry entry;
    DrawnState drawn;
    std::string refusal; // expected refusal; "" when judged
    std::string answer;  // expected recorded text
    bool right;
};

// Each builder fills one field of an otherwise default Entry, so a case sets only the input its
// answer type reads and leaves the rest at their defaults.
Entry tiles(std::string t) {
    Entry e;
    e.tiles = std::move(t);
    return e;
}
Entry text(std::string t) {
    Entry e;
    e.text = std::move(t);
    return e;
}
Entry number(double n) {
    Entry e;
    e.number = n;
    return e;
}
Entry date(std::string d) {
    Entry e;
    e.date = std::move(d);
    return e;
}
Entry labels(std::string l) {
    Entry e;
    e.labels = std::move(l);
    return e;
}
Entry list(int pos, std::string item) {
    Entry e;
    e.listPosition = pos;
    e.listItem = std::move(item);
    return e;
}
Entry marker(int row, int col) {
    Entry e;
    e.markerRow = row;
    e.markerColumn = col;
    return e;
}
// usable defaults to true; false stands for a variant drawn without its values, which no entry can
// meet.
DrawnState variant(std::string answer, bool usable = true) {
    DrawnState d;
    d.variantAnswer = std::move(answer);
    d.variantUsable = usable;
    return d;
}
// The drawn position is a string: the 1-based place of the right item in the shown list, or ""
// when the key names none.
DrawnState listAt(std::string pos) {
    DrawnState d;
    d.listPosition = std::move(pos);
    return d;
}

// judge runs once per case; the refocus expectation is derived from the expected refusal, so a
// nothing-chosen or no-marker refusal must leave refocusEntry false.
void check(const Case& c) {
    const Verdict v = judge(c.type, c.key, c.entry, c.drawn);
    const std::string where = "type '" + c.type + "' key '" + c.key + "'";
    EXPECT_EQ(v.refusal, c.refusal) << where;
    // Only an entry box's refusal sends the focus back to it.
    EXPECT_EQ(v.refocusEntry, c.refusal == std::string(kMsgNothingEntered)) << where;
    if (c.refusal.empty()) {
        EXPECT_EQ(v.answer, c.answer) << where;
        EXPECT_EQ(v.right, c.right) << where;
    }
}

// Named copies of the refusal messages, used as the refusal column of the tables below and
// compared with Verdict::refusal.
const std::string kNotChosen(kMsgNothingChosen);
const std::string kNotEntered(kMsgNothingEntered);
const std::string kNoMarker(kMsgNoMarker);

// The key holds one '0' or '1' per option and only that many of the nine tiles are compared: with
// key "0110" and tiles "011010000" the fifth pressed tile is cut off, "0110" is recorded and the
// answer is right. Types " ", "" and "X" all take this path.
TEST(JudgeTest, OptionChoiceComparesTheTilesOfTheKeyLength) {
    const Case cases[] = {
        {" ", "0110", tiles("011000000"), {}, "", "0110", true},
        {" ", "0110", tiles("010000000"), {}, "", "0100", false},
        {" ", "0110", tiles("000000000"), {}, kNotChosen, "", false},
        // A tile past the options is never pressed by the candidate; it does not take part either way.
        {" ", "0110", tiles("000010000"), {}, kNotChosen, "", false},
        {" ", "0110", tiles("011010000"), {}, "", "0110", true},
        {"", "011", tiles("011000000"), {}, "", "011", true},
        // Damaged keys: ten options cannot be met with nine tiles; an empty key shows no option and is wrong.
        {" ", "0000000001", tiles("000000000"), {}, kNotChosen, "", false},
        {" ", "1111111111", tiles("111111111"), {}, "", "111111111", false},
        {" ", "", tiles("000000000"), {}, "", "", false},
        // An unknown type letter reads as an option choice.
        {"X", "01", tiles("010000000"), {}, "", "01", true},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

// The recorded answer is the entry trimmed and upper-cased, so "  Москва   " is recorded as
// "МОСКВА"; the key is upper-cased too, which is why the lower-case key "москва" is met. An entry
// of only spaces is refused as nothing entered.
TEST(JudgeTest, TextIsComparedTrimmedInUpperCaseWithItsAlternatives) {
    const Case cases[] = {
        {"S", "МОСКВА==MOSCOW"_w, text("moscow"), {}, "", "MOSCOW", true},
        {"S", "МОСКВА==MOSCOW"_w, text("  Москва   "_w), {}, "", "МОСКВА"_w, true},
        {"S", "МОСКВА==MOSCOW"_w, text("МОС"_w), {}, "", "МОС"_w, false},
        {"S", "москва"_w, text("МОСКВА"_w), {}, "", "МОСКВА"_w, true},
        {"S", "Paris", text("Paris is"), {}, "", "PARIS IS", false},
        {"S", "A==B===C", text("c"), {}, "", "C", true},
        // One "=" alone does not make alternatives.
        {"S", "1=2", text("1"), {}, "", "1", false},
        {"S", "1=2", text("1=2"), {}, "", "1=2", true},
        {"S", "Paris", text(std::string(500, ' ')), {}, kNotEntered, "", false},
        {"S", "", text("anything"), {}, "", "ANYTHING", false},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

// The answer is written with as many decimals as the key shows: 12.5 against "12.50" is recorded
// "12.50". A key with "=" is a range including both ends, so 10 and 20 meet "10=20" and 21 does
// not; "10==20" is a range too.
TEST(JudgeTest, NumberIsWrittenWithTheKeysDecimalsAndRangesIncludeTheirEnds) {
    const Case cases[] = {
        {"N", "125", number(125), {}, "", "125", true},
        {"N", "125", number(12), {}, "", "12", false},
        {"N", "12.5", number(12.5), {}, "", "12.5", true},
        {"N", "12.50", number(12.5), {}, "", "12.50", true},
        {"N", "-5", number(-5), {}, "", "-5", true},
        // 0 is an answer, never refused.
        {"N", "0", number(0), {}, "", "0", true},
        {"N", "125", number(0), {}, "", "0", false},
        {"N", "10=20", number(10), {}, "", "10", true},
        {"N", "10=20", number(20), {}, "", "20", true},
        {"N", "10=20", number(21), {}, "", "21", false},
        {"N", "10==20", number(15), {}, "", "15", true},
        {"N", "1.5=2.5", number(2.5), {}, "", "2.5", true},
        {"N", "-3=-1", number(-2), {}, "", "-2", true},
        {"N", "0=5", number(0), {}, "", "0", true},
        // A key without "=" is met by its own text only.
        {"N", "abc", number(0), {}, "", "0", false},
        {"N", "", number(0), {}, "", "0", false},
        // The bounds of a range read as numbers do: their leading numeric part, 0 when there is none.
        {"N", "0=", number(0), {}, "", "0", true},
        {"N", "0=", number(1), {}, "", "1", false},
        {"N", "-5=x", number(-3), {}, "", "-3", true},
        {"N", "-5=x", number(0), {}, "", "0", true},
        {"N", "-5=x", number(1), {}, "", "1", false},
        {"N", "-5=x", number(-6), {}, "", "-6", false},
        {"N", "abc=def", number(0), {}, "", "0", true},
        {"N", "5=", number(5), {}, "", "5", false}, // from 5 to 0: nothing
        {"N", "1.5=2.5kg", number(2.5), {}, "", "2.5", true},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

// The entry is recorded as typed and compared as text, so a two-digit year in the key never meets
// a four-digit entry; the empty mask "  .  .    " counts as nothing entered.
TEST(JudgeTest, DateIsWrittenWithFourYearDigits) {
    const Case cases[] = {
        {"D", "01.02.2020", date("01.02.2020"), {}, "", "01.02.2020", true},
        {"D", "01.02.2020", date("02.02.2020"), {}, "", "02.02.2020", false},
        {"D", "01.02.20", date("01.02.2020"), {}, "", "01.02.2020", false},
        {"D", "01.02.2020", date(""), {}, kNotEntered, "", false},
        {"D", "01.02.2020", date("  .  .    "), {}, kNotEntered, "", false},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

// The key is not read for a variant; the entry is compared with the drawn answer. A number entry
// of 0 is refused as nothing entered, while a text entry of "0" is judged, matching the split of
// positive answers as numbers and all others as text.
TEST(JudgeTest, VariantIsComparedWithTheDrawnAnswer) {
    const Case cases[] = {
        // A positive answer is entered as a number, with the answer's decimals.
        {"Z", "", number(12), variant("12"), "", "12", true},
        {"Z", "", number(2.5), variant("2.50"), "", "2.50", true},
        {"Z", "", number(13), variant("12"), "", "13", false},
        {"Z", "", number(0), variant("12"), kNotEntered, "", false},
        // Zero, negative and text answers are entered as text.
        {"Z", "", text("-5"), variant("-5"), "", "-5", true},
        {"Z", "", text("0"), variant("0"), "", "0", true},
        {"Z", "", text(" paris "), variant("Paris"), "", "PARIS", true},
        {"Z", "", text("   "), variant("Paris"), kNotEntered, "", false},
        // A variant drawn without its values cannot be meant; no variant at all is never met either.
        {"Z", "", number(12), variant("12", false), "", "12", false},
        {"Z", "", text("x"), variant(""), "", "X", false},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

TEST(JudgeTest, SequenceAndCorrespondenceReadTheLabels) {
    const Case cases[] = {
        {"R", "3142", labels("3142"), {}, "", "3142", true},
        {"R", "3142", labels("1234"), {}, "", "1234", false},
        {"I", "ВАБ"_w, labels("ВАБ"_w), {}, "", "ВАБ"_w, true},
        {"I", "ваб"_w, labels("ВАБ"_w), {}, "", "ВАБ"_w, true},
        {"I", "213", labels("213"), {}, "", "213", true},
        {"I", "213", labels("113"), {}, "", "113", false},
        // Longer than the nine labels, or empty: never met.
        {"R", "1234567891", labels("123456789"), {}, "", "123456789", false},
        {"I", "АБВГДЕЖЗИА"_w, labels("АБВГДЕЖЗИ"_w), {}, "", "АБВГДЕЖЗИ"_w, false},
        {"R", "", labels(""), {}, "", "", false},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

// The recorded answer is the shown item trimmed (" b " becomes "b"); the verdict depends on
// whether the entry's list position equals the drawn position, so with the drawn "3", picking "a"
// at position 1 is wrong.
TEST(JudgeTest, ListChoiceComparesTheShownPosition) {
    const Case cases[] = {
        {"V", "2=a,b,c", list(3, " b "), listAt("3"), "", "b", true},
        {"V", "2=a,b,c", list(1, "a"), listAt("3"), "", "a", false},
        // k naming no item, or no "=": no position is right.
        {"V", "7=a,b,c", list(1, "a"), listAt(""), "", "a", false},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

// Each key is shuffled with the same seed, shown.correct gives the right position, and each of the
// three positions is then judged; the answer is right exactly at that position, and nowhere when
// the key's number names no item.
TEST(JudgeTest, ListKeyNamesItsItemByTheNumberItReadsAs) {
    // The right position comes from the shuffled list: "2.7" names no item, "2abc" reads as 2.
    for (const auto& [key, right] : {std::pair<std::string, std::string>{"2.7=a,b,c", ""},
                                     {"2abc=a,b,c", "b"},
                                     {"x=a,b,c", ""},
                                     {"-1=a,b,c", ""}}) {
        core::Random rng(5);
        const ShuffledList shown = shuffleList(key, rng);
        const std::string position = shown.correct;
        // Positions count from 1, so one is subtracted to index the shown items.
        EXPECT_EQ(position.empty() ? "" : shown.items.at(std::stoul(position) - 1), right) << key;
        for (int at = 1; at <= 3; ++at) {
            const Verdict v =
                judge("V", key, list(at, shown.items.at(static_cast<std::size_t>(at) - 1)), listAt(position));
            EXPECT_EQ(v.right, std::to_string(at) == position) << key << " at " << at;
        }
    }
}

// The key reads as column, row, width and height: "100 50 20 10" spans columns 100 to 120 and rows
// 50 to 60, both ends included, so (row 60, column 120) is right and (row 61, column 120) is
// wrong. The record is "PLAN: column row". With "0 0 500" the height is 0, so only row 0 meets it.
TEST(JudgeTest, PlanZoneIncludesItsBorder) {
    const Case cases[] = {
        {"P", "100 50 20 10", marker(55, 110), {}, "", "PLAN: 110 55", true},
        {"P", "100 50 20 10", marker(50, 100), {}, "", "PLAN: 100 50", true},
        {"P", "100 50 20 10", marker(60, 120), {}, "", "PLAN: 120 60", true},
        {"P", "100 50 20 10", marker(61, 120), {}, "", "PLAN: 120 61", false},
        {"P", "100 50 20 10", marker(55, 99), {}, "", "PLAN: 99 55", false},
        {"P", "100   50  20 10", marker(55, 110), {}, "", "PLAN: 110 55", true},
        {"P", "  100   50  20 10 extra", marker(60, 120), {}, "", "PLAN: 120 60", true}, // a fifth piece ignored
        // Row 10 reads as no marker, whatever the column.
        {"P", "0 0 500 500", marker(10, 40), {}, kNoMarker, "", false},
        // A piece that is missing or not a number reads as 0: the zone is a line, or a point.
        {"P", "0 0 500", marker(20, 0), {}, "", "PLAN: 0 20", false},
        {"P", "0 0 500", marker(0, 300), {}, "", "PLAN: 300 0", true},
        {"P", "0 0 500 x", marker(0, 0), {}, "", "PLAN: 0 0", true},
        {"P", "x 50 20 10", marker(55, 10), {}, "", "PLAN: 10 55", true},
        {"P", "x 50 20 10", marker(55, 30), {}, "", "PLAN: 30 55", false},
        {"P", "", marker(0, 0), {}, "", "PLAN: 0 0", true},
        {"P", "", marker(1, 0), {}, "", "PLAN: 0 1", false},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

// The scoped locale object changes the process locale for this test; the same numbers must still
// be recorded and read with a point, so formatting and parsing must not follow the locale.
TEST(JudgeTest, NumbersAreTheSameUnderARussianLocale) {
    const testsupport::RussianLocale russian;
    const Case cases[] = {
        // The sample's range: a number with decimals is recorded with its point and read back whole.
        {"N", "9.7=9.9", number(9.7), {}, "", "9.7", true},        {"N", "0.5=1.5", number(1.6), {}, "", "1.6", false},
        {"N", "0.5=1.5", number(1.5), {}, "", "1.5", true},        {"N", "12.50", number(12.5), {}, "", "12.50", true},
        {"Z", "", number(2.5), variant("2.50"), "", "2.50", true},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

// A question holding just the answer type and key, enough for recordAnswer to judge and store
// attempts.
core::Question question(std::string type, std::string key) {
    core::Question q;
    q.A_TYPE = std::move(type);
    q.A_TRUE = std::move(key);
    return q;
}

// Attempts are joined with "-" in FACT_ANS and counted in ATT_Q; TYPE_OTVET follows the latest
// verdict, 2 for right and 1 for wrong. The last argument of recordAnswer sets HINT_ to 1, and a
// later call with false leaves it at 1.
TEST(RecordAnswerTest, AttemptsJoinTheirAnswersAndTheLatestDecides) {
    core::QuestionTable test;
    const auto rec = test.append(question("S", "B"));
    for (const char* answer : {"a", "b", "c"}) {
        const Verdict v = judge("S", "B", text(answer));
        recordAnswer(test, rec, v, "Q", false);
    }
    EXPECT_EQ(test.record(rec).FACT_ANS, "A-B-C");
    EXPECT_EQ(test.record(rec).ATT_Q, 3);
    EXPECT_EQ(test.record(rec).TYPE_OTVET, 1); // right at the second attempt, wrong at the third

    const auto other = test.append(question("S", "B"));
    recordAnswer(test, other, judge("S", "B", text("b")), "Q", true);
    EXPECT_EQ(test.record(other).TYPE_OTVET, 2);
    EXPECT_EQ(test.record(other).HINT_, 1);
    recordAnswer(test, other, judge("S", "B", text("x")), "Q", false);
    EXPECT_EQ(test.record(other).TYPE_OTVET, 1);
    EXPECT_EQ(test.record(other).HINT_, 1); // never set back
}

// FACT_ANS holds at most 150 characters: 100 X's, the "-" and only 49 Y's fit. Q_TXT is cut from
// 900 to 800 characters, while lastAnswer keeps the whole 100.
TEST(RecordAnswerTest, FieldsKeepTheirWidths) {
    core::QuestionTable test;
    const auto rec = test.append(question("S", "B"));
    recordAnswer(test, rec, judge("S", "B", text(std::string(100, 'x'))), std::string(900, 'q'), false);
    recordAnswer(test, rec, judge("S", "B", text(std::string(100, 'y'))), std::string(900, 'q'), false);
    EXPECT_EQ(test.record(rec).FACT_ANS, std::string(100, 'X') + "-" + std::string(49, 'Y'));
    EXPECT_EQ(test.record(rec).lastAnswer, std::string(100, 'Y')); // the answers table keeps the last one whole
    EXPECT_EQ(test.record(rec).Q_TXT.size(), 800u);
}

// A refused entry leaves ATT_Q at 0 and FACT_ANS empty. Q_TXT is the page's plain text without the
// hint button and the hint block. With hints on, "25px" leads to HINT_ 1 and "26px" to 0; with
// hints off HINT_ stays 0.
TEST(AnswerQuestionTest, RefusedEntriesRecordNothingAndTheTextLeavesTheHintOut) {
    core::QuestionTable test;
    const auto rec = test.append(question(" ", "01"));
    const std::string page = "<table><tr><td id=\"HBUT\">Подсказка</td></tr></table><p>Which is prime? 1) four "
                             "2) five</p><div class=\"divh\" id=\"Obv\"><b>Подсказка</b>Not four</div>"_w;

    const Verdict refused = answerQuestion(test, rec, tiles("000000000"), {}, page, true, "25px");
    EXPECT_TRUE(refused.refused());
    EXPECT_EQ(test.record(rec).ATT_Q, 0);
    EXPECT_EQ(test.record(rec).FACT_ANS, "");

    const Verdict v = answerQuestion(test, rec, tiles("010000000"), {}, page, true, "25px");
    EXPECT_TRUE(v.right);
    EXPECT_EQ(test.record(rec).Q_TXT, "Which is prime? 1) four 2) five");
    EXPECT_EQ(test.record(rec).HINT_, 1);

    const auto unopened = test.append(question(" ", "01"));
    answerQuestion(test, unopened, tiles("010000000"), {}, page, true, "26px");
    EXPECT_EQ(test.record(unopened).HINT_, 0);
    const auto noHints = test.append(question(" ", "01"));
    answerQuestion(test, noHints, tiles("010000000"), {}, page, false, "25px");
    EXPECT_EQ(test.record(noHints).HINT_, 0);
}

// A running test of n questions with the given states; the question not drawn is marked deleted.
core::QuestionTable running(std::initializer_list<std::pair<int, int>> typeAndAttempts) {
    // Each pair gives TYPE_OTVET and ATT_Q; the extra deleted record is marked right, so any count
    // that included deleted records would show one right answer too many.
    core::QuestionTable test;
    for (const auto& [type, attempts] : typeAndAttempts) {
        core::Question q;
        q.TYPE_OTVET = type;
        q.ATT_Q = attempts;
        test.append(q);
    }
    core::Question notDrawn;
    notDrawn.TYPE_OTVET = 2;
    test.setDeleted(test.append(notDrawn), true);
    return test;
}

// The count passed (10) is the divisor, not the table's 11 records. The bars match a usable width
// of 4 less than the one passed: (304−4)·3/10 = 90 for right, ·1/10 = 30 for wrong, ·6/10 = 180
// for left.
TEST(StatisticsTest, CaptionsAndBarsCountTheRunningTest) {
    auto test = running({{2, 1}, {2, 1}, {2, 1}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    const Statistics s = statistics(test, 10, 304);
    EXPECT_EQ(s.right, 3);
    EXPECT_EQ(s.wrong, 1);
    EXPECT_EQ(s.left, 6);
    EXPECT_EQ(s.captionRight, "Верно      3 ( 30.0%)"_w);
    EXPECT_EQ(s.captionWrong, "Неверно    1 ( 10.0%)"_w);
    EXPECT_EQ(s.captionLeft, "Осталось   6 ( 60.0%)"_w);
    EXPECT_EQ(s.widthRight, 90);
    EXPECT_EQ(s.widthWrong, 30);
    EXPECT_EQ(s.widthLeft, 180);

    // Fractions of a pixel are dropped; one third is written with one decimal.
    const Statistics third = statistics(running({{2, 1}, {0, 0}, {0, 0}}), 3, 104);
    // (104−4)·1/3 = 33.33, cut to 33; the caption rounds 66.67% to 66.7.
    EXPECT_EQ(third.widthRight, 33);
    EXPECT_EQ(third.captionRight, "Верно      1 ( 33.3%)"_w);
    EXPECT_EQ(third.captionLeft, "Осталось   2 ( 66.7%)"_w);

    // No questions: no division by zero.
    const Statistics none = statistics(core::QuestionTable{}, 0, 304);
    // A zero count gives zero widths and 0.0% captions instead of dividing by zero.
    EXPECT_EQ(none.widthLeft, 0);
    EXPECT_EQ(none.captionLeft, "Осталось   0 (  0.0%)"_w);
}

TEST(StatisticsTest, CaptionsAreTheSameUnderARussianLocale) {
    const testsupport::RussianLocale russian;
    const Statistics s =
        statistics(running({{2, 1}, {2, 1}, {2, 1}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}), 10, 304);
    EXPECT_EQ(s.captionRight, "Верно      3 ( 30.0%)"_w);
    EXPECT_EQ(s.captionLeft, "Осталось   6 ( 60.0%)"_w);
}

// When no question is left unanswered, a wrong question with attempts below qRep leads to a
// two-button question whose first button goes on; all attempts used (3 of 3) or qRep 0 ends the
// run with a message without buttons. The two calls together show one message per step.
TEST(StatisticsTest, TheEndOfTheQuestionsAsksWhileAttemptsAreLeft) {
    struct Step {
        std::initializer_list<std::pair<int, int>> states;
        int qRep;
        int button; // the button the candidate presses in the two-button box
        AfterAnswer after;
        bool goOn;
        std::size_t messages;
    };
    const Step steps[] = {
        {{{2, 1}, {0, 0}}, 3, 1, AfterAnswer::GoOn, true, 0},
        {{{2, 1}, {1, 1}}, 3, 1, AfterAnswer::AskAttemptsLeft, true, 1},
        {{{2, 1}, {1, 1}}, 3, 2, AfterAnswer::AskAttemptsLeft, false, 1},
        {{{2, 3}, {1, 3}}, 3, 1, AfterAnswer::End, false, 1},
        {{{2, 1}, {1, 1}}, 0, 1, AfterAnswer::End, false, 1},
    };
    // Keeps each message's buttons and answers press only for a two-button box; any other box gets
    // 2.
    struct Buttons : core::CollectingDialogs {
        int press = 2;
        std::vector<std::vector<std::string>> buttons;
        int MSGMY(std::string_view text, const std::vector<std::string>& b) override {
            CollectingDialogs::MSGMY(text, b);
            buttons.push_back(b);
            return b.size() == 2 ? press : 2;
        }
    };
    for (const Step& step : steps) {
        Buttons dialogs;
        dialogs.press = step.button;
        core::DialogsScope scope(dialogs);
        // The state is shared across steps and tests, so LALLQUE is cleared before each step to
        // check that only a non-GoOn outcome sets it.
        core::state().LALLQUE = false;
        const auto test = running(step.states);
        const Statistics s = statistics(test, static_cast<int>(test.count()), 304);
        EXPECT_EQ(afterAnswer(test, s, step.qRep), step.after);
        EXPECT_EQ(goOnAfterAnswer(test, s, step.qRep), step.goOn);
        ASSERT_EQ(dialogs.messages.size(), step.messages);
        EXPECT_EQ(core::state().LALLQUE, step.after != AfterAnswer::GoOn);
        if (step.after == AfterAnswer::AskAttemptsLeft) {
            EXPECT_EQ(dialogs.messages[0], "На все вопросы даны ответы\r\nЕсть еще попытки"_w);
            EXPECT_EQ(dialogs.buttons[0], (std::vector<std::string>{"Ввод ответа"_w, "Стоп тест"_w}));
        } else if (step.after == AfterAnswer::End) {
            EXPECT_EQ(dialogs.messages[0], "На все вопросы даны ответы"_w);
            EXPECT_TRUE(dialogs.buttons[0].empty());
        }
    }
    // Cleared again so later tests start with the flag off.
    core::state().LALLQUE = false;
}

// With the NRnd order the list follows N_RND, not the table: c (N_RND 2) comes before a (N_RND 3).
// Both wrong (1) and right (2) count as answered, and a deleted record is skipped even when its
// TYPE_OTVET is 0.
TEST(NextQuestionTest, FirstUnansweredInListOrder) {
    core::QuestionTable test;
    auto add = [&](int nRnd, int type) {
        core::Question q;
        q.N_RND = nRnd;
        q.TYPE_OTVET = type;
        return test.append(q);
    };
    const auto a = add(3, 0);
    const auto b = add(1, 2);
    const auto c = add(2, 0);
    test.setOrder(core::QuestionTable::Order::NRnd);
    EXPECT_EQ(firstUnanswered(test), c); // above the others in the list, though later in the table
    test.set(c, &core::Question::TYPE_OTVET, 1);
    EXPECT_EQ(firstUnanswered(test), a);
    test.set(a, &core::Question::TYPE_OTVET, 2);
    EXPECT_EQ(firstUnanswered(test), std::nullopt);
    test.set(b, &core::Question::TYPE_OTVET, 0);
    test.setDeleted(b, true);
    EXPECT_EQ(firstUnanswered(test), std::nullopt); // a question not drawn is not in the list
}

} // namespace
} // namespace kv::player
