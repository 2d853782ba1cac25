/*
 * Parses and checks the blocks of a converted test document. Each read function cuts its block out
 * with EXTRTAGHTML in cleaned form and passes the content to the matching parse function, so the
 * parsers also work on bare block text. The section, grading and detail parsers stop at the first
 * problem and report it as one message. checkAnswer instead collects every problem of an answer,
 * after splitAnswer has split the type letter from the text. The range limits follow the field
 * widths the player keeps: section numbers from -9 to 99, points from -99 to 999.
 */
#include "authoring/blocks.h"

#include "authoring/markup.h"
#include "core/cp1251.h"
#include "core/datetime.h"
#include "core/number.h"
#include "core/text.h"

#include <algorithm>

namespace kv::authoring {

using kv::core::alltrim;
using kv::core::listSplit;
using kv::core::readNumber;
using kv::core::tokenPick;
using kv::core::val;

std::string readTestName(std::string_view doc) {
    return std::string(alltrim(EXTRTAGHTML("[HEADER]", doc, kCleaned)));
}

// ---- section list ----

SectionList parseSections(std::string_view content) {
    SectionList list;
    const auto text = alltrim(content);
    // Without any "*" the content is not a list, because listSplit would return the whole text as
    // a single piece.
    if (text.find('*') == std::string_view::npos) {
        list.error = std::string("Отсутствует разделитель \"*\" в секции [SECTION]"_w);
        return list;
    }
    // Each piece holds five ":"-separated fields: number, name, total, how many to select,
    // minutes; e.g. "1:Algebra:20:10:15*" gives section 1 with 20 questions, 10 chosen, 15
    // minutes.
    const auto pieces = listSplit(text, "*");
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto piece = alltrim(pieces[i]);
        if (piece.size() <= 5) {
            continue; // the empty piece after the last "*" and other scraps
        }
        // The piece number in the message counts from 1 and includes skipped scraps, so it matches
        // the piece's position in the block.
        if (std::count(piece.begin(), piece.end(), ':') != 4) {
            list.error = std::string("Ошибка числа параметров раздел "_w) + std::to_string(i + 1) +
                         std::string(" секции [SECTION]"_w);
            // Each error clears the sections, so a caller never gets a partial list together with
            // an error.
            list.sections.clear();
            return list;
        }
        Section s;
        s.number = readNumber(tokenPick(piece, 1, ":"));
        s.name = tokenPick(piece, 2, ":");
        s.count = readNumber(tokenPick(piece, 3, ":"));
        s.select = readNumber(tokenPick(piece, 4, ":"));
        s.minutes = readNumber(tokenPick(piece, 5, ":"));
        list.sections.push_back(std::move(s));
    }
    if (list.sections.empty()) {
        list.error = std::string("Отсутствует секция [SECTION]"_w);
        return list;
    }
    for (const auto& s : list.sections) {
        // The player keeps section numbers in a two-digit field and refuses a test whose numbers it cannot hold.
        if (!(s.number.value >= -9 && s.number.value <= 99)) {
            list.error = s.name + "\r\n" + std::string("Номер раздела вне пределов от -9 до 99"_w);
            list.sections.clear();
            return list;
        }
        // Select may equal the total, and a select of 0 passes.
        if (s.select.value > s.count.value) {
            list.error = s.name + "\r\n" + std::string("Число вопросов Выбрать > Всего"_w);
            list.sections.clear();
            return list;
        }
    }
    return list;
}

SectionList readSections(std::string_view doc) {
    return parseSections(EXTRTAGHTML("[SECTION]", doc, kCleaned));
}

// Linear search with exact equality; when two sections share a number, the earlier one is
// returned.
const Section* findSection(const std::vector<Section>& sections, double number) {
    for (const auto& s : sections) {
        if (s.number.value == number) {
            return &s;
        }
    }
    return nullptr;
}

Section* findSection(std::vector<Section>& sections, double number) {
    // The non-const overload reuses the const search; removing the const is well defined here
    // because the vector passed in is itself non-const.
    return const_cast<Section*>(findSection(static_cast<const std::vector<Section>&>(sections), number));
}

// ---- grading rule ----

std::string GradingRule::text() const {
    std::string out;
    // Items {"BALL","50=3","80=5"} give "BALL:50=3:80=5".
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            out += ':';
        }
        out += items[i];
    }
    return out;
}

GradingRule parseGradingRule(std::string_view content) {
    GradingRule rule;
    std::string text(content);
    if (text.empty()) {
        return rule;
    }
    // Line breaks are removed, not replaced, so an item split across lines joins back into one.
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }), text.end());
    rule.items = listSplit(text, ":");
    const std::string& mode = rule.items.front();
    if (!kv::core::textEq(mode, "BALL") && !kv::core::textEq(mode, "PROC")) {
        rule.error = std::string("Тип расчет оценки секция [RESULT] - \"BALL\" либо \"PROC\""_w);
        return rule;
    }
    // Every grade entry except the last needs a non-zero number before "="; e.g.
    // "PROC:50=Good:0=Bad" passes, while "PROC:0=Bad:50=Good" fails.
    for (std::size_t i = 1; i + 1 < rule.items.size(); ++i) {
        if (val(kv::core::before(rule.items[i], "=")) == 0) {
            rule.error = std::string("Отсутствует или неверная секция [RESULT]"_w);
            return rule;
        }
    }
    return rule;
}

GradingRule readGradingRule(std::string_view doc) {
    return parseGradingRule(EXTRTAGHTML("[RESULT]", doc, kCleaned));
}

GradeList parseGradeList(std::string_view gradingText) {
    GradeList list;
    if (gradingText.empty()) {
        return list;
    }
    // No checks here: each part after the mode becomes a grade in order, e.g. "BALL:50=3:80=5"
    // gives mode BALL with (50,"3") and (80,"5"); a part without "=" gets empty text.
    const auto parts = listSplit(gradingText, ":");
    list.mode = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const auto fields = listSplit(parts[i], "=");
        list.grades.push_back({val(fields[0]), fields.size() > 1 ? fields[1] : std::string()});
    }
    return list;
}

// ---- details ----

Details parseDetails(std::string_view content) {
    Details d;
    // A missing block is the only detail problem that asks for a line break of its own.
    if (content.empty()) {
        d.problem = {std::string(" Отсутствует секция [DETAIL]"_w), true};
        return d;
    }
    // Exactly two colons: answer, points, section; e.g. "S Paris:2:1" gives answer "S Paris", 2
    // points, section 1.
    if (std::count(content.begin(), content.end(), ':') != 2) {
        d.problem = {std::string("Неверное число параметров в секции [DETAIL]"_w), false};
        return d;
    }
    d.answer = std::string(alltrim(tokenPick(content, 1, ":")));
    d.points = readNumber(tokenPick(content, 2, ":"));
    d.section = readNumber(tokenPick(content, 3, ":"));
    // The points are checked only when the answer is present, so at most one problem is reported;
    // rounding half away from zero first means 999.4 passes and 999.5 fails.
    if (d.answer.size() < 2) {
        d.problem = {std::string("Отсутствует информация об ответе"_w), false};
    } else if (const double p = kv::core::roundHalfAway(d.points.value); !(p >= -99 && p <= 999)) {
        // The player keeps the points in a three-digit field and refuses a test whose points it cannot hold.
        d.problem = {std::string("Число баллов вне пределов от -99 до 999 в секции [DETAIL]"_w), false};
    }
    return d;
}

// ---- answers ----

namespace {

bool isLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0 || c == 0xA8 || c == 0xB8;
}

// The nine letters of a correspondence answer: "АБВГДЕЖЗИ", codes 192 to 200.
bool isAnswerLetter(unsigned char c) {
    return c >= 192 && c <= 200;
}

// Keeps the digits 1 to 9 in their order and drops everything else, e.g. "3, 1-2 0" gives "312".
std::string digitsOneToNine(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c >= '1' && c <= '9') {
            out += c;
        }
    }
    return out;
}

Problem msg(std::string_view text) {
    return {std::string(text), false};
}

} // namespace

Answer splitAnswer(std::string_view answerField) {
    Answer a;
    const auto field = alltrim(answerField);
    // Only a first character from kAnswerLetters counts as a type, e.g. "N 5=10" gives type N with
    // text "5=10"; "0101" stays whole as an option mask.
    if (!field.empty() && kAnswerLetters.find(field.front()) != std::string_view::npos) {
        a.type = field.front();
        a.text = std::string(alltrim(field.substr(1)));
    } else {
        a.text = std::string(field);
    }
    return a;
}

std::vector<Problem> checkAnswer(const Answer& answer, std::string_view planContent) {
    std::vector<Problem> out;
    const std::string& t = answer.text;
    switch (answer.type) {
    case 'S':
        if (t.empty()) {
            out.push_back(msg(" Тип S - Не соответствует ответу"_w));
        }
        break;
    case 'N':
        // An answer that begins with "0" is not checked, so a zero answer is not rejected for
        // reading as 0; otherwise "=" marks a range whose low end must not exceed its high end,
        // e.g. "10=5" fails.
        if (!kv::core::startsWith(t, "0")) {
            if (val(t) == 0) {
                out.push_back(msg(" Тип N - Не соответствует ответу"_w));
            }
            const auto eq = t.find('=');
            if (eq != std::string::npos &&
                val(std::string_view(t).substr(0, eq)) > val(std::string_view(t).substr(eq + 1))) {
                out.push_back(msg(" Тип N - Неверно выбран диапазон "_w));
            }
        }
        break;
    case 'D': {
        kv::core::Date d;
        if (!kv::core::parseDate(t, d)) {
            out.push_back(msg(" Тип D - Не соответствует ответу"_w));
        }
        break;
    }
    case 'R': {
        // Without a digit there is no button to set, and the index would carry an empty answer.
        const std::size_t digits = digitsOneToNine(t).size();
        if (digits > 9) {
            out.push_back(msg(" Тип R - Неверный формат ответа >9 символов"_w));
        } else if (digits == 0) {
            out.push_back(msg(" Тип R - Не соответствует ответу"_w));
        }
        break;
    }
    case 'I': {
        // Nine characters at most; if any character is a letter, every character must be one of
        // the nine answer letters, otherwise no digit may be 0: "312" passes, "102" fails.
        if (t.size() > 9) {
            out.push_back(msg(" Тип I - Неверный формат ответа >9 символов"_w));
            break;
        }
        if (t.empty()) {
            out.push_back(msg(" Тип I - Не соответствует ответу"_w));
            break;
        }
        const bool hasLetter =
            std::any_of(t.begin(), t.end(), [](char c) { return isLetter(static_cast<unsigned char>(c)); });
        const bool bad = hasLetter ? std::any_of(t.begin(), t.end(),
                                                 [](char c) { return !isAnswerLetter(static_cast<unsigned char>(c)); })
                                   : t.find('0') != std::string::npos;
        if (bad) {
            out.push_back(msg(" Тип I - Не соответствует ответу"_w));
        }
        break;
    }
    case 'P':
        // Both problems can be reported together: the text must have four space-separated tokens,
        // and the question must have a [PLAN] block.
        if (kv::core::tokenCount(t, " ") != 4) {
            out.push_back(msg(" Тип P - Не соответствует ответу"_w));
        }
        if (planContent.empty()) {
            out.push_back(msg(" Тип P -  Отсутствует PLAN"_w));
        }
        break;
    case 'V': {
        // Without "=" the whole text is the list and the correct part is empty, so the missing "="
        // and the missing correct answer are both reported.
        const auto eq = t.find('=');
        const std::string_view list =
            eq == std::string::npos ? std::string_view(t) : std::string_view(t).substr(eq + 1);
        const std::string_view correct =
            eq == std::string::npos ? std::string_view() : std::string_view(t).substr(0, eq);
        if (eq == std::string::npos) {
            out.push_back(msg(" Тип V -  Отсутствует \" = \""_w));
        }
        if (alltrim(list).empty()) {
            out.push_back(msg(" Тип V -  Отсутствует список"_w));
        }
        if (val(correct) == 0) {
            out.push_back(msg(" Тип V -  Отсутствует правильный ответ"_w));
        }
        break;
    }
    case 'Z': {
        // Without "=" there are no value groups to draw from: the question cannot be shown, so it is rejected.
        const auto eq = t.find('=');
        // The ","-separated items before "=" must match the "*"-separated groups after it in
        // number, e.g. "a,b=1*2" passes and "a,b=1" fails.
        if (eq == std::string::npos || listSplit(std::string_view(t).substr(0, eq), ",").size() !=
                                           listSplit(std::string_view(t).substr(eq + 1), "*").size()) {
            out.push_back(msg(" Тип Z -  Отсутствует Значения ответы"_w));
        }
        break;
    }
    default: // option choice
        // A character other than 0 or 1 stops the checks; otherwise a mask needs at least one 1
        // and at most nine places, so "0000000000" gets two problems.
        if (t.find_first_not_of("01") != std::string::npos) {
            out.push_back(msg(" Неверный формат ответа"_w));
            break;
        }
        if (t.find('1') == std::string::npos) {
            out.push_back(msg(" Отсутствует правильный ответ"_w));
        }
        if (t.size() > 9) {
            out.push_back(msg(" Неверный формат ответа >9"_w));
        }
        break;
    }
    return out;
}

std::string indexAnswer(const Answer& answer) {
    // Only sequence answers change here, e.g. an R answer "3, 1, 2" is indexed as "312".
    return answer.type == 'R' ? digitsOneToNine(answer.text) : answer.text;
}

// ---- media ----

bool mediaFormatAllowed(std::string_view fileName, std::string_view formats) {
    // A name needs three characters or more; its last three, upper-cased, are searched for in the
    // list, so "song.mp3" matches kSoundFormats.
    if (fileName.size() < 3) {
        return false;
    }
    return formats.find(kv::core::upper(fileName.substr(fileName.size() - 3))) != std::string_view::npos;
}

} // namespace kv::authoring
