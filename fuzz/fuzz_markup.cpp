// The converted document's readers on any text.
// Questions: the split of the whole document agrees with the single-question cut, question by question, and
// there is no question after the last one. Markup removal leaves no tag and changes nothing a second time;
// cleaned block content is trimmed. Bracket normalisation succeeds exactly when the brackets alternate "[",
// "]" from a "[" to a "]", leaves no bracket (only the escape markers), and, for a text without "*" (of which
// the markers are made), a normalised text normalises to itself, alone and within the whole conversion (unless
// a stray CR and LF pair up only once the first pass has removed what lay between them). The other block
// readers run without a fault.

#include "authoring/blocks.h"
#include "authoring/markup.h"
#include "authoring/normalize.h"
#include "core/text.h"

#include "fuzzsupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool alternatingBrackets(std::string_view text) {
    bool open = false;
    for (char c : text) {
        if (c == '[' || c == ']') {
            if ((c == '[') == open) {
                return false;
            }
            open = !open;
        }
    }
    return !open;
}

// The brackets of normalised pairs back from their markers, for a text without "*": each open marker pairs
// with the next close marker (a pair's content ending in "/" must not read as another open marker).
std::string restoreBrackets(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        const auto open = text.find("/***", pos);
        const auto close = open == std::string_view::npos ? open : text.find("***\\", open + 4);
        if (close == std::string_view::npos) {
            break;
        }
        out.append(text.substr(pos, open - pos)).append("[").append(text.substr(open + 4, close - open - 4));
        out += ']';
        pos = close + 4;
    }
    out.append(text.substr(pos));
    return out;
}

// Whether a line break is left inside a normalised pair: CR LF pairs are removed in one pass, so "\r\r\n\n"
// or "\r\t\n" leaves one that a second normalisation removes.
bool lineBreakInPair(std::string_view normalized, std::string_view openMark = "/***",
                     std::string_view closeMark = "***\\") {
    std::size_t pos = 0;
    for (;;) {
        const auto open = normalized.find(openMark, pos);
        const auto close = open == std::string_view::npos ? open : normalized.find(closeMark, open + openMark.size());
        if (close == std::string_view::npos) {
            return false;
        }
        if (normalized.substr(open, close - open).find("\r\n") != std::string_view::npos) {
            return true;
        }
        pos = close + closeMark.size();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv::authoring;
    const std::string_view doc(reinterpret_cast<const char*>(data), size);

    const auto questions = splitQuestions(doc);
    for (std::size_t k = 0; k < questions.size(); ++k) {
        check(questions[k] == EXTRQUEHTML(doc, static_cast<int>(k + 1)));
    }
    check(EXTRQUEHTML(doc, static_cast<int>(questions.size() + 1)).empty());
    check(countOf(doc, "[QUE]") / 2 == questions.size());

    const std::string plain = removeMarkup(doc);
    check(removeMarkup(plain) == plain);
    const auto lt = plain.find('<');
    check(lt == std::string::npos || plain.find('>', lt) == std::string::npos);
    const std::string cleaned = cleanContent(doc);
    check(cleaned.empty() ||
          (std::string_view(" \t\r\n").find(cleaned.front()) == std::string_view::npos && cleaned.back() != ' '));

    std::string error;
    const std::string normalized = normalizeBrackets(doc, error);
    check(error.empty() == alternatingBrackets(doc));
    if (error.empty()) {
        check(normalized.find_first_of("[]") == std::string::npos);
        if (doc.find('*') == std::string_view::npos && !lineBreakInPair(normalized)) {
            std::string again_error;
            check(normalizeBrackets(restoreBrackets(normalized), again_error) == normalized && again_error.empty());
        }
    } else {
        check(normalized.empty());
    }
    const auto converted = normalizeDocument(doc);
    // Escape markers the author typed turn into brackets by design: only a text without "*" is a fixpoint.
    if (converted.ok() && doc.find('*') == std::string_view::npos) {
        std::string again_error;
        const std::string again = normalizeBrackets(converted.text, again_error);
        check(again_error.empty());
        check(lineBreakInPair(converted.text, "[", "]") || restoreBrackets(again) == converted.text);
    }

    // The block readers over the same text.
    readTestName(doc);
    readSections(doc);
    const auto rule = readGradingRule(doc);
    if (rule.ok()) {
        parseGradeList(rule.text());
    }
    const auto details = parseDetails(cleanContent(EXTRTAGHTML("[DETAIL]", doc, kCleaned)));
    const auto answer = splitAnswer(details.answer);
    checkAnswer(answer, EXTRTAGHTML("[PLAN]", doc, kCleaned));
    indexAnswer(answer);
    TRANSHINT(doc);
    DELTAGQUE(doc);
    return 0;
}
