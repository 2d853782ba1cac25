#include "player/keycheck.h"

#include "core/cp1251.h"
#include "core/datetime.h"
#include "core/fileio.h"
#include "core/number.h"
#include "core/random.h"
#include "core/text.h"
#include "player/answerentry.h"
#include "player/judging.h"
#include "player/loader.h"
#include "player/questionpage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace kv::player {

namespace {

// The text box takes this many characters.
constexpr std::size_t kTextBoxLength = 500;
// Shuffles of a list question tried, so that the correct item is met in many places of the list.
constexpr int kListShuffles = 16;

// What a number box holds after the text is typed into it: a character the mask refuses is lost.
std::string typeIntoMask(const NumberMask& mask, std::string_view text) {
    std::string typed;
    for (const char c : text) {
        if (fitsNumberMask(mask, typed + c)) {
            typed += c;
        }
    }
    return typed;
}

// The number a box shows after typing text, or nothing when the box cannot take the number the text means.
std::optional<double> enterNumber(const NumberMask& mask, std::string_view text) {
    const std::string want(core::alltrim(text));
    const std::string typed = typeIntoMask(mask, want);
    if (typed != want) {
        return std::nullopt;
    }
    return core::val(typed);
}

std::string firstWords(std::string_view pageText, int count) {
    std::string out;
    int words = 0;
    bool inWord = false;
    for (const char c : pageText) {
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
    return std::string(core::alltrim(out));
}

// A placeholder Z1, Z2, .. left in a filled-in page: its name, empty when none is left.
std::string leftPlaceholder(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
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

class Checker {
public:
    Checker(const core::Question& q, std::string_view textTest)
        : q_(q), key_(questionKey(q.A_TRUE)), html_(questionHtml(textTest, q.Q_NUM)) {}

    // The first problem of the question, or nothing.
    std::optional<KeyProblem> run() {
        switch (answerKind(q_.A_TYPE)) {
        case AnswerKind::Options:
            options();
            break;
        case AnswerKind::Text:
            text();
            break;
        case AnswerKind::Number:
            number();
            break;
        case AnswerKind::Date:
            date();
            break;
        case AnswerKind::Sequence:
        case AnswerKind::Correspondence:
            labels();
            break;
        case AnswerKind::List:
            list();
            break;
        case AnswerKind::Variant:
            variant();
            break;
        case AnswerKind::Plan:
            plan();
            break;
        }
        if (!problem_) {
            return std::nullopt;
        }
        problem_->qNum = q_.Q_NUM;
        problem_->words = firstWords(pageText(html_), 6);
        return problem_;
    }

private:
    void fail(std::string problem, std::string hint) {
        if (!problem_) {
            problem_ = KeyProblem{0, {}, std::move(problem), std::move(hint)};
        }
    }

    // Judges the right answer and the wrong one; wrong may be absent when no other answer can be entered.
    void judgeBoth(const std::string& what, const Entry& right, const std::optional<Entry>& wrong,
                   const DrawnState& drawn = {}) {
        const Verdict r = judge(q_.A_TYPE, q_.A_TRUE, right, drawn);
        if (r.refused()) {
            fail("верный ответ "_w + what + " не принимается: «"_w + r.refusal + "»"_w, "Проверьте ключ вопроса"_w);
            return;
        }
        if (!r.right) {
            fail("верный ответ "_w + what + " засчитывается как неверный (записан ответ «"_w + r.answer + "»)"_w,
                 "Проверьте ключ вопроса"_w);
            return;
        }
        if (wrong) {
            const Verdict w = judge(q_.A_TYPE, q_.A_TRUE, *wrong, drawn);
            if (!w.refused() && w.right) {
                fail("неверный ответ «"_w + w.answer + "» засчитывается как верный"_w, "Проверьте ключ вопроса"_w);
            }
        }
    }

    void options() {
        const std::string k = core::upper(key_);
        const std::size_t n = std::min<std::size_t>(k.size(), kLabelCount);
        if (k.find('1') == std::string::npos || k.substr(0, n).find('1') == std::string::npos) {
            fail("в ключе «"_w + key_ + "» нет ни одной «1»: верный вариант выбрать нельзя"_w,
                 "Отметьте верные варианты ответа"_w);
            return;
        }
        Entry right;
        right.tiles = std::string(kLabelCount, '0');
        for (std::size_t i = 0; i < n; ++i) {
            right.tiles[i] = k[i] == '1' ? '1' : '0';
        }
        std::optional<Entry> wrong = right;
        toggleTile(wrong->tiles, 1);
        if (wrong->tiles.substr(0, n).find('1') == std::string::npos) {
            wrong.reset(); // one option only: there is no other choice
        }
        judgeBoth("«"_w + key_ + "»"_w, right, wrong);
    }

    void text() {
        // The first alternative of the key, as the author wrote it.
        const std::string single = core::replaceAll(key_, "==", "=");
        std::string first = key_.find("==") == std::string::npos ? key_ : core::tokenPick(single, 1, "=");
        first = std::string(core::alltrim(first));
        if (first.empty()) {
            fail("ключ пуст: ответ ввести нельзя"_w, "Впишите верный ответ"_w);
            return;
        }
        if (first.size() > kTextBoxLength) {
            fail("ответ длиннее "_w + std::to_string(kTextBoxLength) + " символов не помещается в поле"_w,
                 "Сократите ответ"_w);
            return;
        }
        Entry right;
        right.text = first;
        Entry wrong;
        wrong.text = first + "#";
        judgeBoth("«"_w + first + "»"_w, right, wrong);
    }

    void number() {
        const NumberMask mask = numberMaskOfKey(key_);
        const bool range = key_.find('=') != std::string::npos;
        std::vector<std::string> targets;
        if (range) {
            targets = {core::tokenPick(key_, 1, "="), core::tokenPick(key_, 2, "=")};
        } else {
            targets = {key_};
        }
        std::optional<Entry> wrong;
        for (const double w : {core::val(targets.back()) + 1, core::val(targets.front()) - 1}) {
            const std::string t(core::alltrim(maskedNumberText(w, mask)));
            if (const auto v = enterNumber(mask, t)) {
                wrong = Entry{};
                wrong->number = *v;
                break;
            }
        }
        for (const std::string& target : targets) {
            const auto value = enterNumber(mask, target);
            if (!value) {
                const std::string written(core::alltrim(target));
                const std::string hint = written.find(',') != std::string::npos
                                             ? "Пишите десятичную точку, а не запятую"_w
                                         : range ? "Поле берёт число знаков из нижней границы: запишите её с ведущими "
                                                   "нулями (005=100)"_w
                                                 : "Запишите число цифрами"_w;
                fail("число «"_w + written + "» нельзя ввести в поле с маской "_w + mask.picture + " (вводится «"_w +
                         typeIntoMask(mask, written) + "»)"_w,
                     hint);
                return;
            }
            Entry right;
            right.number = *value;
            judgeBoth("«"_w + std::string(core::alltrim(target)) + "»"_w, right, wrong);
            if (problem_) {
                return;
            }
        }
    }

    void date() {
        core::Date d;
        if (!core::parseDate(key_, d)) {
            fail("ключ «"_w + key_ + "» не дата: ввести его нельзя"_w, "Запишите дату как дд.мм.гггг"_w);
            return;
        }
        Entry right;
        right.date = core::formatDate(d);
        Entry wrong;
        wrong.date = right.date == "01.01.2000" ? "02.01.2000" : "01.01.2000";
        judgeBoth("«"_w + right.date + "»"_w, right, wrong);
    }

    void labels() {
        const bool sequence = answerKind(q_.A_TYPE) == AnswerKind::Sequence;
        const std::string k = core::upper(key_);
        std::vector<std::string> captions = sequence ? sequenceCaptions(k) : correspondenceCaptions(k);
        const std::string symbols = sequence ? std::string() : correspondenceSymbols(k);
        const std::size_t n = std::min<std::size_t>(k.size(), kLabelCount);
        if (n == 0) {
            fail("ключ пуст: ответ ввести нельзя"_w, "Впишите верный ответ"_w);
            return;
        }
        const std::vector<std::string> start = captions;
        for (std::size_t i = 0; i < n; ++i) {
            int clicks = 0;
            while (captions[i].empty() || captions[i].back() != k[i]) {
                if (++clicks > 2 * kLabelCount + 2) {
                    fail("символ «"_w + std::string(1, k[i]) + "» ключа «"_w + key_ + "» не появляется на метке "_w +
                             std::to_string(i + 1),
                         sequence ? "Ключ последовательности - цифры от 1 до длины ключа"_w
                                  : "Ключ соответствия - буквы АБВГДЕЖЗИ или цифры 1-9"_w);
                    return;
                }
                captions[i] =
                    sequence ? nextSequenceCaption(captions[i], k) : nextCorrespondenceCaption(captions[i], symbols);
            }
        }
        Entry right;
        right.labels = labelReading(captions, n);
        std::optional<Entry> wrong;
        std::vector<std::string> other = captions;
        other[0] = sequence ? nextSequenceCaption(other[0], k) : nextCorrespondenceCaption(other[0], symbols);
        if (other[0] != captions[0]) {
            wrong = Entry{};
            wrong->labels = labelReading(other, n);
        }
        judgeBoth("«"_w + key_ + "»"_w, right, wrong);
    }

    void list() {
        for (int seed = 1; seed <= kListShuffles && !problem_; ++seed) {
            core::Random rng(static_cast<std::uint64_t>(seed));
            const ShuffledList shown = shuffleList(key_, rng);
            if (shown.correct.empty()) {
                fail("номер верного элемента в ключе «"_w + key_ + "» не указывает ни на один элемент списка"_w,
                     "Ключ списка: k=элемент1,элемент2,..."_w);
                return;
            }
            const int pos = std::atoi(shown.correct.c_str());
            DrawnState drawn;
            drawn.listPosition = shown.correct;
            Entry right;
            right.listPosition = pos;
            right.listItem = shown.items.at(static_cast<std::size_t>(pos - 1));
            std::optional<Entry> wrong;
            if (shown.items.size() > 1) {
                const int other = pos == 1 ? 2 : 1;
                wrong = Entry{};
                wrong->listPosition = other;
                wrong->listItem = shown.items.at(static_cast<std::size_t>(other - 1));
            }
            judgeBoth("«"_w + right.listItem + "»"_w, right, wrong, drawn);
        }
    }

    void variant() {
        const Variants v = parseVariants(key_);
        const int usable = usableVariants(v);
        if (usable == 0) {
            fail("ни у одного варианта нет значений"_w, "Ключ подстановки: ответ1,ответ2=значения1*значения2"_w);
            return;
        }
        for (int n = 1; n <= usable && !problem_; ++n) {
            const std::string answer = variantAnswer(v, n);
            const std::string page = pageText(substituteValues(html_, variantValues(v, n)));
            const std::string left = leftPlaceholder(page);
            if (!left.empty()) {
                fail("в варианте "_w + std::to_string(n) + " нет значения для "_w + left,
                     "Дайте каждому варианту значения для всех мест Z"_w);
                return;
            }
            DrawnState drawn;
            drawn.variantAnswer = answer;
            drawn.variantUsable = true;
            Entry right;
            Entry wrong;
            if (variantTakesNumber(answer)) {
                const NumberMask mask = numberMask(answer);
                const auto value = enterNumber(mask, answer);
                if (!value) {
                    fail("ответ варианта "_w + std::to_string(n) + " «"_w + answer +
                             "» нельзя ввести в поле с маской "_w + mask.picture,
                         "Пишите десятичную точку, а не запятую"_w);
                    return;
                }
                right.number = *value;
                wrong.number = *value + 1;
            } else {
                right.text = answer;
                wrong.text = answer + "#";
            }
            judgeBoth("варианта "_w + std::to_string(n) + " «"_w + answer + "»"_w, right, wrong, drawn);
        }
    }

    void plan() {
        double zone[4] = {};
        for (int i = 0; i < 4; ++i) {
            const std::string piece = core::tokenPick(key_, i + 1, " ");
            if (piece.empty() || !(std::isdigit(static_cast<unsigned char>(piece[0])) || piece[0] == '-')) {
                fail("ключ зоны «"_w + key_ + "» - не четыре числа"_w, "Ключ зоны: X Y ширина высота"_w);
                return;
            }
            zone[i] = core::val(piece);
        }
        Entry right;
        right.markerColumn = static_cast<int>(std::ceil(zone[0] + zone[2] / 2));
        right.markerRow = static_cast<int>(std::ceil(zone[1] + zone[3] / 2));
        if (right.markerRow == 10 && zone[1] + zone[3] >= 11) {
            right.markerRow = 11; // row 10 reads as no marker
        }
        Entry wrong;
        wrong.markerColumn = static_cast<int>(zone[0] + zone[2]) + 20;
        wrong.markerRow = static_cast<int>(zone[1] + zone[3]) + 20;
        judgeBoth("(маркер в точке "_w + std::to_string(right.markerColumn) + " " + std::to_string(right.markerRow) +
                      ")",
                  right, wrong);
    }

    const core::Question& q_;
    std::string key_;
    std::string html_;
    std::optional<KeyProblem> problem_;
};

} // namespace

std::vector<KeyProblem> checkKeys(const core::QuestionTable& test, std::string_view textTest) {
    std::vector<KeyProblem> out;
    for (std::size_t rec = 0; rec < test.recordCount(); ++rec) {
        if (auto p = Checker(test.record(rec), textTest).run()) {
            out.push_back(std::move(*p));
        }
    }
    std::sort(out.begin(), out.end(), [](const KeyProblem& a, const KeyProblem& b) { return a.qNum < b.qNum; });
    return out;
}

std::string problemLine(const KeyProblem& p) {
    return "Вопрос "_w + std::to_string(p.qNum) + " «"_w + p.words + "»: "_w + p.problem + ". "_w + p.hint;
}

std::string testNameProblem(std::string_view comment) {
    const std::string header = core::tokenPick(comment, 1, "!");
    const auto marker = header.find(":Kvarton-");
    const auto colon = header.find(':');
    if (marker == std::string::npos || colon >= marker) {
        return {};
    }
    return "Название теста «"_w + header.substr(0, marker) + "» содержит «:»: участник увидит только «"_w +
           header.substr(0, colon) + "». Уберите из названия двоеточие"_w;
}

std::vector<std::string> sectionProblems(std::string_view csection) {
    std::vector<std::string> out;
    const int entries = core::tokenCount(csection, "*");
    for (int i = 1; i <= entries; ++i) {
        const std::string entry = core::tokenPick(csection, i, "*");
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
        return starts("ID3") || (d.size() >= 2 && static_cast<unsigned char>(d[0]) == 0xFF &&
                                 (static_cast<unsigned char>(d[1]) & 0xE0) == 0xE0);
    }
    return true;
}

// Width and height of a PNG, GIF, BMP or JPEG picture; nothing for another content.
std::optional<std::pair<int, int>> pictureSize(std::string_view d) {
    if (d.starts_with("\x89PNG") && d.size() >= 24) {
        return std::pair<int, int>(bigEndian(d, 16, 4), bigEndian(d, 20, 4));
    }
    if (d.starts_with("GIF8") && d.size() >= 10) {
        return std::pair<int, int>(littleEndian(d, 6, 2), littleEndian(d, 8, 2));
    }
    if (d.starts_with("BM") && d.size() >= 26) {
        const auto h = static_cast<std::int32_t>(littleEndian(d, 22, 4));
        return std::pair<int, int>(static_cast<std::int32_t>(littleEndian(d, 18, 4)), h < 0 ? -h : h);
    }
    if (d.starts_with("\xFF\xD8")) {
        std::size_t at = 2;
        while (at + 9 < d.size() && static_cast<unsigned char>(d[at]) == 0xFF) {
            const auto marker = static_cast<unsigned char>(d[at + 1]);
            const std::uint32_t length = bigEndian(d, at + 2, 2);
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
    std::string ext(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1));
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return ext;
}

} // namespace

std::vector<std::string> mediaProblems(std::string_view folder, const std::vector<std::string>& media,
                                       const core::QuestionTable& test) {
    std::vector<std::string> out;
    for (const std::string& name : media) {
        const auto content = core::readFile(std::string(folder) + name);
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
        const auto content = core::readFile(std::string(folder) + plan);
        const auto size = content ? pictureSize(*content) : std::nullopt;
        if (!size) {
            continue;
        }
        const std::string key = questionKey(q.A_TRUE);
        const double x = core::val(core::tokenPick(key, 1, " ")), y = core::val(core::tokenPick(key, 2, " "));
        const double w = core::val(core::tokenPick(key, 3, " ")), h = core::val(core::tokenPick(key, 4, " "));
        if (x < 0 || y < 0 || x + w > size->first || y + h > size->second) {
            out.push_back("Вопрос "_w + std::to_string(q.Q_NUM) + ": зона «"_w + key + "» выходит за рисунок «"_w +
                          plan + "» размером "_w + std::to_string(size->first) + "x" + std::to_string(size->second) +
                          ". Проверьте координаты зоны"_w);
        }
    }
    return out;
}

} // namespace kv::player
