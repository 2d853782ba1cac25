/*
 * Checks a test for authoring mistakes that would make questions unanswerable or hide content from
 * the candidate, and words each finding as a Russian message with a hint. keyProblem follows the
 * judging rules for each answer kind. testNameProblem and sectionProblems look in the test's
 * comment and section string for separator characters inside names. mediaProblems compares media
 * files with their extensions and plan zones with their pictures. The checks only read;
 * questionWords and problemLine build the text that names a question in a report.
 */
#include "player/keycheck.h"

#include "core/cp1251.h"
#include "core/datetime.h"
#include "core/fileio.h"
#include "core/number.h"
#include "core/random.h"
#include "core/text.h"
#include "player/answerentry.h"
#include "player/loader.h"
#include "player/mediastore.h"
#include "player/questionpage.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>

namespace kv::player {

namespace {

std::string firstWords(std::string_view pageText, int count) {
    std::string out;
    int words = 0;
    bool inWord = false;
    for (const char c : pageText) {
        // Runs of blanks collapse into one space, and a blank after the count-th word returns at
        // once with "...": "a  b\nc" with count 2 gives "a b...".
        const bool blank = c == ' ' || c == '\r' || c == '\n' || c == '\t';
        if (blank) {
            if (inWord && ++words == count) {
                return out + "...";
            }
            inWord = false;
            if (!out.empty() && out.back() != ' ') {
                out += ' ';
            }
        } else {
            inWord = true;
            out += c;
        }
    }
    // Text that ends before reaching the count keeps all its words, with no "..." and no trailing
    // space.
    return std::string(core::alltrim(out));
}

KeyProblem problem(std::string text, std::string hint) {
    // Leaves qNum at 0 and words empty; problemLine prints both exactly as they are.
    return KeyProblem{0, {}, std::move(text), std::move(hint)};
}

} // namespace

std::string questionWords(std::string_view textTest, int qNum) {
    return firstWords(pageText(questionHtml(textTest, qNum)), 6);
}

std::string leftPlaceholder(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        // Finds the first "Z" followed directly by a digit and takes every digit after it: "x
        // Z12y" gives "Z12", and text with no such "Z" gives an empty string.
        if (text[i] == 'Z' && text[i + 1] >= '0' && text[i + 1] <= '9') {
            std::size_t j = i + 1;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
                ++j;
            }
            return std::string(text.substr(i, j - i));
        }
    }
    return {};
}

std::optional<KeyProblem> keyProblem(const core::Question& q) {
    const std::string key = questionKey(q.A_TRUE);
    switch (answerKind(q.A_TYPE)) {
    case AnswerKind::Options: {
        const std::string k = core::upper(key);
        // Uses the same cut to kLabelCount as judging. Because an option entry with no "1" is
        // refused, a key with no "1" in that part can never be matched; an empty key is caught
        // here too.
        if (k.substr(0, std::min<std::size_t>(k.size(), kLabelCount)).find('1') == std::string::npos) {
            return problem("в ключе «"_w + key + "» нет ни одной «1»: верный вариант выбрать нельзя"_w,
                           "Отметьте верные варианты ответа"_w);
        }
        break;
    }
    case AnswerKind::Text:
    case AnswerKind::Number:
    case AnswerKind::Sequence:
    case AnswerKind::Correspondence:
        if (key.empty()) {
            return problem("ключ пуст: ответ ввести нельзя"_w, "Впишите верный ответ"_w);
        }
        break;
    case AnswerKind::Date: {
        core::Date d;
        // Uses the same parser the candidate's date goes through, so a key it rejects could never
        // be entered.
        if (!core::parseDate(key, d)) {
            return problem("ключ «"_w + key + "» не дата: ввести его нельзя"_w, "Запишите дату как дд.мм.гггг"_w);
        }
        break;
    }
    case AnswerKind::List: {
        // A fixed seed keeps this check repeatable and leaves the run's generators alone; only
        // whether a correct element exists is used.
        core::Random rng(1);
        if (shuffleList(key, rng).correct.empty()) {
            return problem("номер верного элемента в ключе «"_w + key + "» не указывает ни на один элемент списка"_w,
                           "Ключ списка: k=элемент1,элемент2,..."_w);
        }
        break;
    }
    case AnswerKind::Variant:
        // Reports a problem only when not a single variant is usable.
        if (usableVariants(parseVariants(key)) == 0) {
            return problem("ни у одного варианта нет значений"_w,
                           "Ключ подстановки: ответ1,ответ2=значения1*значения2"_w);
        }
        break;
    case AnswerKind::Plan:
        for (int i = 1; i <= 4; ++i) {
            const std::string piece = core::tokenPick(key, i, " ");
            // Each of the first four pieces must start with a digit or "-", because judgePlan
            // reads them as numbers; a piece such as "+5" or ".5" is reported.
            if (piece.empty() || !(std::isdigit(static_cast<unsigned char>(piece[0])) || piece[0] == '-')) {
                return problem("ключ зоны «"_w + key + "» - не четыре числа"_w, "Ключ зоны: X Y ширина высота"_w);
            }
        }
        break;
    }
    return std::nullopt;
}

std::string problemLine(const KeyProblem& p) {
    return "Вопрос "_w + std::to_string(p.qNum) + " «"_w + p.words + "»: "_w + p.problem + ". "_w + p.hint;
}

std::string testNameProblem(std::string_view comment) {
    // The comment's fields are cut at "!": one in the test name or a section name loses the sections after it.
    if (const auto marker = comment.find(":Kvarton-"); marker != std::string_view::npos) {
        const std::string_view name = comment.substr(0, marker);
        if (const auto bang = name.find('!'); bang != std::string_view::npos) {
            return "Название теста «"_w + std::string(name) + "» содержит «!»: участник увидит только «"_w +
                   std::string(name.substr(0, bang)) + "» и не увидит разделов. Уберите из названия «!»"_w;
        }
        const auto sections = comment.find("!!", marker);
        if (sections != std::string_view::npos && comment.find('!', sections + 2) != std::string_view::npos) {
            return "Название раздела содержит «!»: участник не увидит разделов после него. Уберите из названий "
                   "разделов «!»"_w;
        }
    }
    const std::string header = core::tokenPick(comment, 1, "!");
    const auto marker = header.find(":Kvarton-");
    const auto colon = header.find(':');
    // colon >= marker means the first colon is the marker's own, so the name contains none:
    // "A:B:Kvarton-x" reports "A", while "AB:Kvarton-x" reports nothing.
    if (marker == std::string::npos || colon >= marker) {
        return {};
    }
    return "Название теста «"_w + header.substr(0, marker) + "» содержит «:»: участник увидит только «"_w +
           header.substr(0, colon) + "». Уберите из названия двоеточие"_w;
}

std::vector<std::string> sectionProblems(std::string_view csection) {
    std::vector<std::string> out;
    // Each "*" entry must have exactly five ":" fields, with fields 1, 3, 4 and 5 made only of
    // digits. Field 2 is not checked, so an extra ":" shows up only as a wrong field count:
    // "1:N:10:5:0" passes, "1:N:x:10:5:0" does not.
    const int entries = core::tokenCount(csection, "*");
    for (int i = 1; i <= entries; ++i) {
        const std::string entry = core::tokenPick(csection, i, "*");
        // Blank entries, such as the one after a trailing "*", are skipped.
        if (core::alltrim(entry).empty()) {
            continue;
        }
        bool whole = core::tokenCount(entry, ":") == 5;
        for (const int field : {1, 3, 4, 5}) {
            const std::string number(core::alltrim(core::tokenPick(entry, field, ":")));
            whole = whole && !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
        }
        if (!whole) {
            out.push_back("Раздел «"_w + entry + "»: название раздела не должно содержать «:» и «*»"_w);
        }
    }
    return out;
}

namespace {

std::uint32_t bigEndian(std::string_view d, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        // There is no bounds check here, so callers must make sure the bytes exist. Bytes 01 02
        // read as 258 here and as 513 with littleEndian.
        v = (v << 8) | static_cast<unsigned char>(d[at + static_cast<std::size_t>(i)]);
    }
    return v;
}

std::uint32_t littleEndian(std::string_view d, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(d[at + static_cast<std::size_t>(i)]);
    }
    return v;
}

// Whether content is a file of the kind its extension (lower case, without the dot) names; true for kinds
// not known here.
bool contentMatches(std::string_view ext, std::string_view d) {
    // Compares the leading bytes with each format's signature; the RIFF kinds also need the form
    // type at offset 8, so they require at least 12 bytes.
    const auto starts = [&](std::string_view magic) { return d.starts_with(magic); };
    if (ext == "png") {
        return starts("\x89PNG\r\n\x1a\n");
    }
    if (ext == "jpg" || ext == "jpeg") {
        return starts("\xFF\xD8\xFF");
    }
    if (ext == "gif") {
        return starts("GIF87a") || starts("GIF89a");
    }
    if (ext == "bmp") {
        return starts("BM");
    }
    if (ext == "wav") {
        return starts("RIFF") && d.size() >= 12 && d.substr(8, 4) == "WAVE";
    }
    if (ext == "avi") {
        return starts("RIFF") && d.size() >= 12 && d.substr(8, 4) == "AVI ";
    }
    if (ext == "mid" || ext == "midi") {
        return starts("MThd");
    }
    if (ext == "mp3") {
        // Accepts either an ID3 tag or an MPEG frame sync: 0xFF followed by a byte with its top
        // three bits set.
        return starts("ID3") || (d.size() >= 2 && static_cast<unsigned char>(d[0]) == 0xFF &&
                                 (static_cast<unsigned char>(d[1]) & 0xE0) == 0xE0);
    }
    // A file with an unknown extension is never reported.
    return true;
}

// Width and height of a PNG, GIF, BMP or JPEG picture; nothing for another content.
std::optional<std::pair<int, int>> pictureSize(std::string_view d) {
    if (d.starts_with("\x89PNG") && d.size() >= 24) {
        // PNG's header chunk holds width and height big-endian at offsets 16 and 20; GIF's screen
        // size is little-endian at offsets 6 and 8.
        return std::pair<int, int>(bigEndian(d, 16, 4), bigEndian(d, 20, 4));
    }
    if (d.starts_with("GIF8") && d.size() >= 10) {
        return std::pair<int, int>(littleEndian(d, 6, 2), littleEndian(d, 8, 2));
    }
    if (d.starts_with("BM") && d.size() >= 26) {
        // BMP stores the height signed, negative for top-down rows, so its magnitude is taken.
        const auto h = static_cast<std::int32_t>(littleEndian(d, 22, 4));
        return std::pair<int, int>(static_cast<std::int32_t>(littleEndian(d, 18, 4)), h < 0 ? -h : h);
    }
    if (d.starts_with("\xFF\xD8")) {
        std::size_t at = 2;
        // Walks JPEG segments: each starts with 0xFF, and its two-byte length counts itself but
        // not the marker, hence at += 2 + length. The walk stops at any byte other than 0xFF or
        // within ten bytes of the end.
        while (at + 9 < d.size() && static_cast<unsigned char>(d[at]) == 0xFF) {
            const auto marker = static_cast<unsigned char>(d[at + 1]);
            const std::uint32_t length = bigEndian(d, at + 2, 2);
            // These are the standard's start-of-frame markers, C0 to CF except C4, C8 and CC; the
            // height is at +5 and the width at +7.
            const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frame) {
                return std::pair<int, int>(bigEndian(d, at + 7, 2), bigEndian(d, at + 5, 2));
            }
            at += 2 + length;
        }
    }
    return std::nullopt;
}

std::string lowerExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    // Takes the text after the last dot, lowercased in ASCII: "A.PNG" gives "png", and a name
    // without a dot gives an empty string.
    std::string ext(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1));
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return ext;
}

} // namespace

std::vector<std::string> mediaProblems(const std::vector<std::string>& media, const core::QuestionTable& test) {
    std::vector<std::string> out;
    for (const std::string& name : media) {
        const auto content = mediaContent(name);
        // A file whose content cannot be read is skipped rather than reported.
        if (content && !contentMatches(lowerExtension(name), *content)) {
            out.push_back("Файл «"_w + name + "» не является файлом «."_w + lowerExtension(name) +
                          "», как говорит его расширение. Сохраните его в формате, который назван расширением"_w);
        }
    }
    for (std::size_t rec = 0; rec < test.recordCount(); ++rec) {
        const core::Question& q = test.record(rec);
        const std::string plan(core::alltrim(q.F_PLAN));
        if (answerKind(q.A_TYPE) != AnswerKind::Plan || plan.empty()) {
            continue;
        }
        const auto content = mediaContent(plan);
        // Only PNG, GIF, BMP and JPEG plan pictures get a size; other pictures, or ones that
        // cannot be read, are skipped.
        const auto size = content ? pictureSize(*content) : std::nullopt;
        if (!size) {
            continue;
        }
        const std::string key = questionKey(q.A_TRUE);
        const double x = core::val(core::tokenPick(key, 1, " ")), y = core::val(core::tokenPick(key, 2, " "));
        const double w = core::val(core::tokenPick(key, 3, " ")), h = core::val(core::tokenPick(key, 4, " "));
        // The zone is read the way judgePlan reads it and must lie inside the picture: on a 100x80
        // picture, key "90 10 20 10" is reported because 90 + 20 > 100.
        if (x < 0 || y < 0 || x + w > size->first || y + h > size->second) {
            out.push_back("Вопрос "_w + std::to_string(q.Q_NUM) + ": зона «"_w + key + "» выходит за рисунок «"_w +
                          plan + "» размером "_w + std::to_string(size->first) + "x" + std::to_string(size->second) +
                          ". Проверьте координаты зоны"_w);
        }
    }
    return out;
}

} // namespace kv::player
