/*
 * Text helpers over a test's converted HTML, in which markers such as "[QUE]" or "[HINT]" come in
 * pairs and the text between a pair is a field. EXTRTAGHTML and EXTRQUEHTML extract one field,
 * splitQuestions collects every question, TRANSHINT turns the hint into a clickable panel, and
 * DELTAGQUE cuts out the blocks of four markers. removeMarkup and cleanContent strip tags.
 */
#include "authoring/markup.h"

#include "core/cp1251.h"
#include "core/text.h"

namespace kv::authoring {

using kv::core::alltrim;
using kv::core::replaceAll;

// Matches are counted without overlap, so "aa" occurs twice in "aaaaa"; an empty pattern gives 0
// instead of looping.
std::size_t countOf(std::string_view text, std::string_view what) {
    if (what.empty()) {
        return 0;
    }
    std::size_t n = 0;
    for (auto pos = text.find(what); pos != std::string_view::npos; pos = text.find(what, pos + what.size())) {
        ++n;
    }
    return n;
}

std::string removeMarkup(std::string_view text) {
    // Removing the first tag with every identical copy, again and again, gives the same text as removing the
    // tags from left to right, because a "<" in this HTML always opens a tag (a literal one is written "&lt;").
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto open = text.find('<', pos);
        if (open == std::string_view::npos) {
            break;
        }
        // Text between tags is copied as it stands; for example, "a<b>c</b>" gives "ac".
        const auto close = text.find('>', open + 1);
        if (close == std::string_view::npos) {
            break; // an unclosed "<": keep the rest as it is
        }
        out.append(text.substr(pos, open - pos));
        pos = close + 1;
    }
    out.append(text.substr(pos));
    return out;
}

std::string cleanContent(std::string_view content) {
    // &nbsp; becomes a space before tags are stripped, and CRLF is deleted rather than spaced, so
    // "a\r\nb" gives "ab".
    std::string s = replaceAll(content, "&nbsp;", " ");
    s = replaceAll(s, "\r\n", "");
    s = removeMarkup(s);
    return std::string(alltrim(s));
}

std::string EXTRTAGHTML(std::string_view tag, std::string_view text, int mode) {
    if (tag.empty()) {
        return {};
    }
    // The field lies between the first marker and the next one. For example, "[HINT] Look
    // <b>up</b> [HINT]" gives "Look <b>up</b>" raw or "Look up" cleaned; with fewer than two
    // markers the result is empty.
    const auto first = text.find(tag);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto start = first + tag.size();
    const auto end = text.find(tag, start + 1);
    if (end == std::string_view::npos) {
        return {};
    }
    const auto content = alltrim(text.substr(start, end - start));
    return mode == kCleaned ? cleanContent(content) : std::string(content);
}

std::vector<std::string> splitQuestions(std::string_view doc) {
    static constexpr std::string_view kQue = "[QUE]";
    std::vector<std::string> out;
    // Markers pair off: after a close, the next open is sought beyond it, so text between pairs is
    // not a question, and a last unmatched "[QUE]" is dropped.
    auto open = doc.find(kQue);
    while (open != std::string_view::npos) {
        const auto start = open + kQue.size();
        const auto close = doc.find(kQue, start);
        if (close == std::string_view::npos) {
            break;
        }
        out.emplace_back(alltrim(doc.substr(start, close - start)));
        open = doc.find(kQue, close + kQue.size());
    }
    return out;
}

std::string EXTRQUEHTML(std::string_view doc, int n) {
    static constexpr std::string_view kQue = "[QUE]";
    if (n < 1) {
        return {};
    }
    std::size_t pos = 0;
    std::size_t start = 0;
    // The n-th question lies between markers 2n-1 and 2n, so n = 2 uses the third and fourth
    // "[QUE]"; too few markers give an empty string.
    for (int k = 1; k <= 2 * n; ++k) {
        const auto at = doc.find(kQue, pos);
        if (at == std::string_view::npos) {
            return {};
        }
        pos = at + kQue.size();
        if (k == 2 * n - 1) {
            start = pos;
        } else if (k == 2 * n) {
            return std::string(alltrim(doc.substr(start, at - start)));
        }
    }
    return {};
}

std::string TRANSHINT(std::string_view queHtml) {
    const std::string hint = EXTRTAGHTML("[HINT]", queHtml, kRaw);
    std::string out(queHtml);
    // The raw hint text is replaced by the panel wherever it occurs, then every "[HINT]" marker is
    // removed; without a hint, only the markers are removed.
    if (!hint.empty()) {
        std::string panel = "<div class=\"divh\" id=\"Obv\" "
                            "onclick=document.getElementById(\"Obv\").style.display=\"none\";>"
                            "<u><b><font color=\"red\" size=3>";
        panel += "Подсказка"_w;
        panel += "</font></b></u>";
        panel += hint;
        panel += "</div>";
        out = replaceAll(out, hint, panel);
    }
    return replaceAll(out, "[HINT]", "");
}

std::string DELTAGQUE(std::string_view queHtml) {
    std::string out(queHtml);
    for (const std::string_view tag : {"[DETAIL]", "[PLAN]", "[WAVE]", "[CLIP]"}) {
        const auto first = out.find(tag);
        if (first == std::string::npos) {
            continue;
        }
        const auto second = out.find(tag, first + tag.size());
        if (second == std::string::npos) {
            continue;
        }
        // The block runs from the first marker through the second, markers included, and is
        // removed wherever that exact text appears.
        const std::string block = out.substr(first, second + tag.size() - first);
        out = replaceAll(out, block, "");
    }
    return out;
}

} // namespace kv::authoring
