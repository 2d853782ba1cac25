/*
 * Turns what a candidate entered into a verdict and records it in the question table, then derives
 * the run's statistics and the next step. judge uppercases and trims the key, then dispatches on
 * the answer kind to one judge function. answerQuestion calls judge and, unless the entry is
 * refused, passes the verdict to recordAnswer. statistics counts the TYPE_OTVET values that
 * recordAnswer writes, and afterAnswer, goOnAfterAnswer and firstUnanswered read the same field to
 * choose what follows.
 */
#include "player/judging.h"

#include "core/datetime.h"
#include "core/dialogs.h"
#include "core/number.h"
#include "core/state.h"
#include "core/text.h"
#include "player/answerentry.h"
#include "player/questionpage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv::player {

using core::alltrim;
using core::upper;

namespace {

Verdict refuse(std::string_view message, bool entryBox) {
    Verdict v;
    v.refusal = message;
    v.refocusEntry = entryBox;
    return v;
}

Verdict verdict(std::string answer, bool right) {
    Verdict v;
    v.answer = std::move(answer);
    v.right = right;
    return v;
}

Verdict judgeOptions(const std::string& k, const Entry& entry) {
    // Tiles beyond the key's length are ignored: key "0101" with tiles "010100000" compares "0101"
    // with "0101" and is right.
    const std::size_t n = std::min<std::size_t>(k.size(), kLabelCount);
    std::string e = entry.tiles.substr(0, n);
    if (k.empty()) {
        // A key without options: no tile carries a number, so nothing can be chosen; the answer is wrong.
        return verdict(e, false);
    }
    // The refusal comes before any comparison, so an entry with no tile set is never recorded.
    if (e.find('1') == std::string::npos) {
        return refuse(kMsgNothingChosen, false);
    }
    const bool right = e == k;
    return verdict(std::move(e), right);
}

// Alternatives of a text key: split at "=", where one or two "=" in a row form one separator.
bool matchesText(const std::string& e, const std::string& k) {
    // Alternatives are split only when the key contains "==" somewhere; otherwise a lone "=" is
    // part of the text and the whole key must match.
    if (k.find("==") == std::string::npos) {
        return e == k;
    }
    // After collapsing, every "=" separates alternatives: "YES==OK=Y" becomes "YES=OK=Y" and
    // matches YES, OK or Y, each piece trimmed.
    const std::string single = core::replaceAll(k, "==", "=");
    std::size_t start = 0;
    while (true) {
        const auto eq = single.find('=', start);
        const std::string_view piece =
            std::string_view(single).substr(start, eq == std::string::npos ? eq : eq - start);
        if (e == alltrim(piece)) {
            return true;
        }
        if (eq == std::string::npos) {
            return false;
        }
        start = eq + 1;
    }
}

Verdict judgeText(const std::string& k, const Entry& entry) {
    // Uppercased like the key, so the comparison ignores case for the letters that upper converts.
    std::string e = upper(alltrim(entry.text));
    if (e.empty()) {
        return refuse(kMsgNothingEntered, true);
    }
    const bool right = matchesText(e, k);
    return verdict(std::move(e), right);
}

Verdict judgeNumber(const std::string& k, const Entry& entry) {
    // The entry is written with the mask taken from the key before any comparison, and that same
    // text is what gets recorded.
    std::string e = std::string(alltrim(maskedNumberText(entry.number, numberMaskOfKey(k))));
    if (k.find('=') == std::string::npos) {
        const bool right = e == k;
        return verdict(std::move(e), right);
    }
    // The bounds read as numbers do: their leading numeric part, 0 when there is none (so "0=" is the range
    // from 0 to 0, and "-5=x" the one from -5 to 0).
    const double low = core::val(core::tokenPick(k, 1, "="));
    const double high = core::val(core::tokenPick(k, 2, "="));
    // The recorded number is the one compared, so that the range sees what the box showed.
    const double n = core::val(e);
    // Both bounds are inclusive: key "2=5" accepts 2, 3.5 and 5.
    const bool right = low <= n && n <= high;
    return verdict(std::move(e), right);
}

Verdict judgeDate(const std::string& k, const Entry& entry) {
    core::Date d;
    if (!core::parseDate(alltrim(entry.date), d)) {
        return refuse(kMsgNothingEntered, true);
    }
    // The parsed date is written back by formatDate, so the key must be stored in that same form
    // to match.
    std::string e = core::formatDate(d);
    const bool right = e == k;
    return verdict(std::move(e), right);
}

Verdict judgeVariant(const Entry& entry, const DrawnState& drawn) {
    const std::string answer = upper(alltrim(drawn.variantAnswer));
    std::string e;
    if (variantTakesNumber(answer)) {
        // A number of 0 counts as no entry and is refused.
        if (entry.number == 0) {
            return refuse(kMsgNothingEntered, true);
        }
        // The mask comes from the drawn answer rather than the key, because the drawn answer is
        // what the entry is compared with.
        e = std::string(alltrim(maskedNumberText(entry.number, numberMask(answer))));
    } else {
        e = upper(alltrim(entry.text));
        if (e.empty()) {
            return refuse(kMsgNothingEntered, true);
        }
    }
    // A variant drawn without its values showed the question unfilled: its answer cannot be meant.
    const bool right = drawn.variantUsable && !answer.empty() && e == answer;
    return verdict(std::move(e), right);
}

Verdict judgeLabels(const std::string& k, const Entry& entry) {
    std::string e = entry.labels.substr(0, std::min<std::size_t>(k.size(), kLabelCount));
    // An empty key sets no label; it is never met.
    const bool right = !k.empty() && e == k;
    return verdict(std::move(e), right);
}

Verdict judgeList(const Entry& entry, const DrawnState& drawn) {
    // The position is compared as decimal text, so position 3 matches a drawn "3"; the recorded
    // answer is the item's text, not its position.
    const bool right = !drawn.listPosition.empty() && std::to_string(entry.listPosition) == drawn.listPosition;
    return verdict(std::string(alltrim(entry.listItem)), right);
}

Verdict judgePlan(const std::string& k, const Entry& entry) {
    // Row 10 is the Entry default, which means no marker has been placed.
    if (entry.markerRow == 10) {
        return refuse(kMsgNoMarker, false);
    }
    std::string e = "PLAN: " + std::to_string(entry.markerColumn) + " " + std::to_string(entry.markerRow);
    // AZONAXYWH: the first four pieces of the key read as numbers; a piece that is missing or not a number
    // reads as 0.
    double zone[4] = {};
    for (int i = 0; i < 4; ++i) {
        zone[i] = core::val(core::tokenPick(k, i + 1, " "));
    }
    const double col = entry.markerColumn;
    const double row = entry.markerRow;
    // Bounds are inclusive: key "2 3 4 1" accepts columns 2 through 6 and rows 3 through 4.
    const bool right = zone[0] <= col && col <= zone[0] + zone[2] && zone[1] <= row && row <= zone[1] + zone[3];
    return verdict(std::move(e), right);
}

} // namespace

Verdict judge(std::string_view aType, std::string_view aTrue, const Entry& entry, const DrawnState& drawn) {
    // The key is uppercased and trimmed once here for every kind; the variant and list judges
    // ignore it and use the drawn state instead.
    const std::string k = upper(alltrim(aTrue));
    switch (answerKind(aType)) {
    case AnswerKind::Options:
        return judgeOptions(k, entry);
    case AnswerKind::Text:
        return judgeText(k, entry);
    case AnswerKind::Number:
        return judgeNumber(k, entry);
    case AnswerKind::Date:
        return judgeDate(k, entry);
    case AnswerKind::Variant:
        return judgeVariant(entry, drawn);
    case AnswerKind::Sequence:
    case AnswerKind::Correspondence:
        return judgeLabels(k, entry);
    case AnswerKind::List:
        return judgeList(entry, drawn);
    case AnswerKind::Plan:
        return judgePlan(k, entry);
    }
    // Reached only for an answer kind the switch does not name; such an entry counts as wrong.
    return verdict({}, false);
}

void recordAnswer(core::QuestionTable& test, std::size_t rec, const Verdict& verdict, std::string_view qTxt,
                  bool hintOpened) {
    const core::Question& q = test.record(rec);
    test.set(rec, &core::Question::TYPE_OTVET, verdict.right ? 2 : 1);
    test.set(rec, &core::Question::ATT_Q, q.ATT_Q + 1);
    const std::string_view before = core::rtrim(q.FACT_ANS);
    // Attempts accumulate: a stored "A" followed by answer "B" becomes "A-B", while a blank stored
    // value is simply replaced.
    const std::string factAns = alltrim(before).empty() ? verdict.answer : std::string(before) + "-" + verdict.answer;
    test.set(rec, &core::Question::FACT_ANS, factAns);
    // Unlike FACT_ANS, lastAnswer keeps only this attempt.
    test.set(rec, &core::Question::lastAnswer, verdict.answer);
    test.set(rec, &core::Question::Q_TXT, qTxt);
    if (hintOpened) {
        test.set(rec, &core::Question::HINT_, 1);
    }
}

Verdict answerQuestion(core::QuestionTable& test, std::size_t rec, const Entry& entry, const DrawnState& drawn,
                       std::string_view pageHtml, bool hintsAllowed, std::string_view hintButtonHeight) {
    const core::Question& q = test.record(rec);
    Verdict v = judge(q.A_TYPE, q.A_TRUE, entry, drawn);
    // A refused entry returns before the page is read, leaving the table untouched.
    if (v.refused()) {
        return v;
    }
    const QuestionText text = questionText(pageText(pageHtml));
    recordAnswer(test, rec, v, text.text, hintOpened(text.hintMark, hintsAllowed, hintButtonHeight));
    return v;
}

// ---- statistics ----

namespace {

// A count right-aligned in 4 characters, " (", its percentage of the questions right-aligned in 5 with one
// decimal, "%)".
std::string countAndPercent(int count, int questionCount) {
    // For example, 3 right out of 12 questions gives a percentage of 25, which is written with one
    // decimal in a five-character field.
    const double percent = core::divide(100.0 * count, questionCount);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%4d (%5s%%)", count, core::writeNumber(percent, 1).c_str());
    return buf;
}

} // namespace

Statistics statistics(const core::QuestionTable& test, int questionCount, int stripWidth) {
    Statistics s;
    test.forEach([&](std::size_t, const core::Question& q) {
        // Values other than 1 and 2 are counted as neither right nor wrong.
        if (q.TYPE_OTVET == 2) {
            ++s.right;
        } else if (q.TYPE_OTVET == 1) {
            ++s.wrong;
        }
    });
    // left is derived from questionCount rather than counted, so records with other TYPE_OTVET
    // values, and any gap between questionCount and the visible records, all end up here.
    s.left = questionCount - s.right - s.wrong;
    // Each bar is floored separately. For example, stripWidth 304 and 12 questions give 25 pixels
    // per question, so 5 right answers make a 125-pixel bar; the three bars together may fall a
    // few pixels short of 300.
    const double unit = core::divide(stripWidth - 4, questionCount);
    s.widthRight = static_cast<int>(std::floor(s.right * unit));
    s.widthWrong = static_cast<int>(std::floor(s.wrong * unit));
    s.widthLeft = static_cast<int>(std::floor(s.left * unit));
    s.captionRight = "Верно   "_w + countAndPercent(s.right, questionCount);
    s.captionWrong = "Неверно "_w + countAndPercent(s.wrong, questionCount);
    s.captionLeft = "Осталось"_w + countAndPercent(s.left, questionCount);
    return s;
}

AfterAnswer afterAnswer(const core::QuestionTable& test, const Statistics& stats, int qRep) {
    if (stats.left != 0) {
        return AfterAnswer::GoOn;
    }
    // Any answered visible question with ATT_Q below qRep allows another try: with qRep 2, a
    // question answered once still qualifies.
    const bool again =
        test.find([qRep](const core::Question& q) { return q.TYPE_OTVET != 0 && q.ATT_Q < qRep; }) < test.recordCount();
    return again ? AfterAnswer::AskAttemptsLeft : AfterAnswer::End;
}

bool goOnAfterAnswer(const core::QuestionTable& test, const Statistics& stats, int qRep) {
    const AfterAnswer next = afterAnswer(test, stats, qRep);
    if (next == AfterAnswer::GoOn) {
        return true;
    }
    // LALLQUE is set in both ending branches before the message, so it holds even when the
    // candidate chooses to go on.
    core::state().LALLQUE = true;
    if (next == AfterAnswer::AskAttemptsLeft) {
        const std::string text = std::string(kMsgAllAnswered) + "\r\n" + std::string(kMsgAttemptsLeft);
        // A result of 1 is the first button, answer entry, which keeps the test going; any other
        // result ends it.
        return core::MSGMY(text, {std::string(kButtonAnswerEntry), std::string(kButtonStopTest)}) == 1;
    }
    core::MSGMY(kMsgAllAnswered);
    return false;
}

std::optional<std::size_t> firstUnanswered(const core::QuestionTable& test) {
    // find returns recordCount() when nothing matches, and that case becomes an empty optional.
    const std::size_t rec = test.find([](const core::Question& q) { return q.TYPE_OTVET == 0; });
    if (rec >= test.recordCount()) {
        return std::nullopt;
    }
    return rec;
}

} // namespace kv::player
