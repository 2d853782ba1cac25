/*
 * Turns a question's stored key into what the answer controls need and what judging reads back:
 * the answer kind, a number mask, the parsed variants with a drawn index and the substituted page,
 * a shuffled list with the shown position of its correct item, cycling label captions and tile
 * flags. Most functions trim the key through questionKey first. None keeps state: the caller holds
 * the captions, the tile string and the drawn variant and passes them back in. Random choices go
 * through core::Random::index, whose result the code uses as a 1-based position.
 */
#include "player/answerentry.h"

#include "core/cp1251.h"
#include "core/number.h"
#include "core/text.h"

#include <algorithm>

namespace kv::player {

using core::alltrim;
using core::listSplit;
using core::val;

AnswerKind answerKind(std::string_view aType) {
    // Only the first letter counts ("Sx" is Text); an empty type reads as a blank and so falls to
    // Options.
    const char c = aType.empty() ? ' ' : aType.front();
    switch (c) {
    case 'S':
        return AnswerKind::Text;
    case 'N':
        return AnswerKind::Number;
    case 'D':
        return AnswerKind::Date;
    case 'R':
        return AnswerKind::Sequence;
    case 'I':
        return AnswerKind::Correspondence;
    case 'V':
        return AnswerKind::List;
    case 'Z':
        return AnswerKind::Variant;
    case 'P':
        return AnswerKind::Plan;
    default:
        return AnswerKind::Options;
    }
}

std::string questionKey(std::string_view aTrue) {
    return std::string(alltrim(aTrue));
}

// ---- number and date entry ----

NumberMask numberMask(std::string_view numberText) {
    NumberMask m;
    const auto dot = numberText.find('.');
    if (dot == std::string_view::npos) {
        // No point: one place more than the text's length, sign included, so "125" gives "9999"
        // and "-5" gives "999".
        m.integerPlaces = static_cast<int>(numberText.size()) + 1;
        m.decimals = 0;
        m.picture.assign(static_cast<std::size_t>(m.integerPlaces), '9');
    } else {
        // "12.5": the point is at 2, so three integer places, one decimal, "999.9"; "0.25" gives
        // two places and two decimals, "99.99".
        m.integerPlaces = static_cast<int>(dot) + 1;
        m.decimals = static_cast<int>(numberText.size() - dot - 1);
        m.picture.assign(static_cast<std::size_t>(m.integerPlaces), '9');
        m.picture += '.';
        m.picture.append(static_cast<std::size_t>(m.decimals), '9');
    }
    return m;
}

NumberMask numberMaskOfKey(std::string_view key) {
    const std::string k = questionKey(key);
    return numberMask(core::before(k, "="));
}

std::string maskedNumberText(double value, const NumberMask& mask) {
    // Only the decimals of the mask are used; the picture and the integer places put no limit on
    // the text.
    return core::writeNumber(value, mask.decimals);
}

// ---- variant substitution ----

Variants parseVariants(std::string_view key) {
    const std::string k = questionKey(key);
    const auto parts = listSplit(k, "=");
    Variants v;
    v.answers = listSplit(alltrim(parts[0]), ",");
    // A second "=" gives a third part that is ignored.
    v.hasValues = parts.size() > 1;
    if (v.hasValues) {
        v.groups = listSplit(alltrim(parts[1]), "*");
    }
    return v;
}

int usableVariants(const Variants& v) {
    // With three answers and two groups only two are usable; variantAnswer still returns the third
    // answer, but variantUsable reports it false.
    return static_cast<int>(std::min(v.answers.size(), v.groups.size()));
}

int drawVariant(const Variants& v, core::Random& rng) {
    const int n = usableVariants(v);
    // With no usable variant 1 is returned, the same as RNDZ's start value, and variantUsable then
    // reports it false.
    return n < 1 ? 1 : rng.index(n);
}

std::string variantAnswer(const Variants& v, int n) {
    // n is 1-based, so answers[n - 1].
    if (n < 1 || static_cast<std::size_t>(n) > v.answers.size()) {
        return {};
    }
    return std::string(alltrim(v.answers[static_cast<std::size_t>(n - 1)]));
}

bool variantUsable(const Variants& v, int n) {
    return n >= 1 && n <= usableVariants(v);
}

std::vector<std::string> variantValues(const Variants& v, int n) {
    if (n < 1 || static_cast<std::size_t>(n) > v.groups.size()) {
        return {};
    }
    return listSplit(alltrim(v.groups[static_cast<std::size_t>(n - 1)]), ",");
}

// Without values the page is returned unchanged, placeholders included.
std::string substituteValues(std::string_view html, const std::vector<std::string>& values) {
    if (values.empty()) {
        return std::string(html);
    }
    std::string out;
    out.reserve(html.size());
    std::size_t pos = 0;
    while (pos < html.size()) {
        // Only an upper-case "Z" starts a placeholder.
        const auto z = html.find('Z', pos);
        if (z == std::string_view::npos) {
            break;
        }
        out.append(html.substr(pos, z - pos));
        // The longest number after "Z" that names a value; none when it starts with "0" or names none.
        std::size_t bestLen = 0;
        std::size_t best = 0;
        std::size_t number = 0;
        // Digits are read while the number still names a value, so it cannot overflow: with five
        // values "Z12" stops at 12 and keeps Z1; with twelve it takes Z12.
        for (std::size_t i = z + 1; i < html.size() && html[i] >= '0' && html[i] <= '9'; ++i) {
            if (i == z + 1 && html[i] == '0') {
                break;
            }
            number = number * 10 + static_cast<std::size_t>(html[i] - '0');
            if (number > values.size()) {
                break;
            }
            best = number;
            bestLen = i - z;
        }
        if (bestLen > 0) {
            // Placeholders are 1-based. The value goes to out, not html, so text inside it is
            // never searched.
            out += values[best - 1];
            pos = z + 1 + bestLen;
        } else {
            out += 'Z';
            // A "Z" with no usable number is copied and the search resumes just after it.
            pos = z + 1;
        }
    }
    // The tail after the last placeholder, or the whole page when it has no "Z".
    out.append(html.substr(pos));
    return out;
}

bool variantTakesNumber(std::string_view answer) {
    // "12.5" takes a number box; "0", "-3" or a text that reads as no number take a text box.
    return val(alltrim(answer)) > 0;
}

// ---- list choice ----

ShuffledList shuffleList(std::string_view key, core::Random& rng) {
    const std::string k = questionKey(key);
    const auto eq = k.find('=');
    // Without "=" the text before it is empty (no item is correct) and the whole key lists the items.
    // The position is compared as the number it reads as: "2.7" names no item (not item 2).
    const double correct = eq == std::string::npos ? 0 : val(std::string_view(k).substr(0, eq));
    const std::string_view rest = eq == std::string::npos ? std::string_view(k) : std::string_view(k).substr(eq + 1);
    const auto items = listSplit(alltrim(rest), ",");

    ShuffledList out;
    // The 1-based item positions not yet drawn; each draw removes one, so every item is shown
    // exactly once.
    std::vector<int> left(items.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<int>(i) + 1;
    }
    out.items.reserve(items.size());
    while (!left.empty()) {
        const int r = rng.index(static_cast<int>(left.size()));
        const int j = left[static_cast<std::size_t>(r - 1)];
        left.erase(left.begin() + (r - 1));
        out.items.emplace_back(alltrim(items[static_cast<std::size_t>(j - 1)]));
        // j is never 0, so a correct of 0 (no "=") matches nothing. Items a,b,c with correct 2: if
        // b is drawn first, correct becomes "1".
        if (j == correct) {
            out.correct = std::to_string(out.items.size());
        }
    }
    return out;
}

// ---- sequence and correspondence labels ----

namespace {
int keyPositions(std::string_view key) {
    // The trimmed key's length capped at nine: "31245" gives 5, a twelve-character key gives 9.
    return static_cast<int>(std::min<std::size_t>(questionKey(key).size(), kLabelCount));
}
} // namespace

std::vector<std::string> sequenceCaptions(std::string_view key) {
    const int n = keyPositions(key);
    // Always nine captions; those past the key's length stay empty.
    std::vector<std::string> captions(kLabelCount);
    for (int i = 1; i <= n; ++i) {
        captions[static_cast<std::size_t>(i - 1)] = std::to_string(i);
    }
    return captions;
}

std::string nextSequenceCaption(std::string_view caption, std::string_view key) {
    const int n = keyPositions(key);
    // A caption that reads as no number is 0 and restarts at "1"; with an empty key n is 0, so
    // every click gives "1".
    const int value = static_cast<int>(val(caption));
    // Numbers run 1..n; a caption at n (or, from a damaged state, past it) starts again at 1.
    return value >= n || value < 1 ? "1" : std::to_string(value + 1);
}

namespace {
// Windows-1251 letters, one char each, so a single char of a caption can be found in them.
constexpr std::string_view kLetters = "АБВГДЕЖЗИ"_w;
constexpr std::string_view kDigits = "123456789";
constexpr std::string_view kDash = "–"_w;

std::string_view alphabetOf(std::string_view key) {
    // A key reading as the number 0, such as a letter key "ВАБ", uses letters; one such as "312"
    // uses digits.
    return val(questionKey(key)) == 0 ? kLetters : kDigits;
}
} // namespace

std::string correspondenceSymbols(std::string_view key) {
    const std::string k = questionKey(key);
    const std::string_view alphabet = alphabetOf(k);
    std::size_t highest = 0;
    // Characters outside the alphabet are ignored; "ВАБ" reaches В, the third letter, and gives
    // "АБВ", "1312" gives "123".
    for (const char c : k) {
        const auto at = alphabet.find(c);
        if (at != std::string_view::npos) {
            highest = std::max(highest, at + 1);
        }
    }
    return std::string(alphabet.substr(0, highest));
}

std::vector<std::string> correspondenceCaptions(std::string_view key) {
    const int n = keyPositions(key);
    const std::string_view alphabet = alphabetOf(key);
    std::vector<std::string> captions(kLabelCount);
    for (int i = 1; i <= n; ++i) {
        // The dash is one char in Windows-1251, so the caption's last char is the symbol: "1–А",
        // "2–А", ...
        captions[static_cast<std::size_t>(i - 1)] = std::to_string(i) + std::string(kDash) + alphabet.front();
    }
    return captions;
}

std::string nextCorrespondenceCaption(std::string_view caption, std::string_view symbols) {
    if (symbols.empty() || caption.empty()) {
        return std::string(caption);
    }
    const char c = caption.back();
    const auto at = symbols.find(c);
    // With symbols "АБВ", "2–А" becomes "2–Б" and "2–В" wraps to "2–А".
    const char next = (at == std::string_view::npos || at + 1 >= symbols.size()) ? symbols.front() : symbols[at + 1];
    std::string out(caption);
    out.back() = next;
    return out;
}

std::string labelReading(const std::vector<std::string>& captions, std::size_t count) {
    std::string out;
    // Empty captions are skipped, so captions "1–Б", "2–А", "" read as "БА".
    for (std::size_t i = 0; i < count && i < captions.size(); ++i) {
        if (!captions[i].empty()) {
            out += captions[i].back();
        }
    }
    return out;
}

// ---- answer tiles ----

int tileNumber(std::string_view labelName) {
    // "LOt5" gives 5; "LOt0", "LOt12" or "lot5" give 0.
    if (labelName.size() != 4 || !core::startsWith(labelName, "LOt")) {
        return 0;
    }
    const char d = labelName.back();
    return d >= '1' && d <= '9' ? d - '0' : 0;
}

bool toggleTile(std::string& tiles, int n) {
    if (n < 1 || n > kLabelCount) {
        return false;
    }
    // A shorter tile string is padded with "0" to nine; a longer one keeps its extra characters.
    if (tiles.size() < kLabelCount) {
        tiles.resize(kLabelCount, '0');
    }
    char& t = tiles[static_cast<std::size_t>(n - 1)];
    // Any char other than "1" flips to "1".
    t = t == '1' ? '0' : '1';
    return true;
}

int numberedTiles(std::string_view key) {
    return keyPositions(key);
}

} // namespace kv::player
