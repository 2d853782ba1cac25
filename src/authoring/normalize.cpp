#include "authoring/normalize.h"

#include "authoring/markup.h"
#include "core/cp1251.h"
#include "core/text.h"

namespace kv::authoring {

using kv::core::alltrim;
using kv::core::replaceAll;

namespace {

constexpr std::string_view kOpenMark = "/***";
constexpr std::string_view kCloseMark = "***\\";

// The position itself, or just after the markup tag that `pos` falls inside of.
std::size_t outsideTag(std::string_view body, std::size_t pos) {
    if (pos == 0 || pos >= body.size()) {
        return pos;
    }
    const auto lastOpen = body.rfind('<', pos - 1);
    const auto lastClose = body.rfind('>', pos - 1);
    if (lastOpen == std::string_view::npos || (lastClose != std::string_view::npos && lastClose > lastOpen)) {
        return pos;
    }
    const auto close = body.find('>', pos);
    return close == std::string_view::npos ? lastOpen : close + 1;
}

// A short plain-text excerpt of the HTML from `pos` on, for pointing the author to a place in the document. It
// shows no piece of a tag: it starts after a tag that `pos` would cut, and stops before a tag that the end of
// the window cuts (a literal "<" is written "&lt;", so any "<" left after the markup is removed opens one).
std::string excerptAt(std::string_view body, std::size_t pos) {
    std::string plain = removeMarkup(body.substr(outsideTag(body, pos), 400));
    plain = plain.substr(0, plain.find('<'));
    plain = replaceAll(plain, "\r\n", " ");
    plain = replaceAll(plain, "&nbsp;", " ");
    if (plain.size() > 60) {
        plain.resize(60);
    }
    return std::string(alltrim(plain));
}

} // namespace

std::string_view styleTail() {
    static const std::string tail =
        ".navhint  {cursor:pointer;  BACKGROUND-COLOR: salmon; color: White; font-size: 16px; text-align: center; "
        "height: 26px;  width: 120px; border: 2px solid lightpink}\r\n"
        ".divh  { display: none; position: absolute ; left: 10px; top: 0px; border: 2px solid lightpink ; "
        "background: MistyRose; padding: 10px; width: 600; } \r\n"
        "</style></head>\r\n";
    return tail;
}

std::string removeComments(std::string_view body) {
    // Removing the first comment with every identical copy, repeatedly, amounts to removing the comments from
    // left to right; one pass keeps it linear.
    static constexpr std::string_view kOpen = "<!--";
    static constexpr std::string_view kClose = "-->";
    std::string out;
    out.reserve(body.size());
    std::size_t pos = 0;
    while (pos < body.size()) {
        const auto open = body.find(kOpen, pos);
        if (open == std::string_view::npos) {
            break;
        }
        const auto close = body.find(kClose, open + kOpen.size());
        if (close == std::string_view::npos) {
            break; // an unclosed comment: keep the rest as it is
        }
        out.append(body.substr(pos, open - pos));
        pos = close + kClose.size();
    }
    out.append(body.substr(pos));
    return out;
}

namespace {

// The cleaning of normalizeBrackets, with the brackets of each pair written as openMark and closeMark.
std::string cleanPairs(std::string_view body, std::string& error, std::string_view openMark,
                       std::string_view closeMark) {
    // Each pair is cleaned where it stands. Replacing every identical copy of the first pair, pair after pair,
    // gives the same text as long as the pairs do not nest, which is checked on the way.
    std::string out;
    out.reserve(body.size());
    std::size_t pos = 0;
    while (true) {
        const auto open = body.find('[', pos);
        const auto close = body.find(']', pos);
        if (open == std::string_view::npos && close == std::string_view::npos) {
            break;
        }
        if (open == std::string_view::npos || close < open) {
            error = "Скобка ] стоит раньше своей [ в тексте: "_w;
            error += excerptAt(body, close == std::string_view::npos ? pos : (close > 30 ? close - 30 : 0));
            return {};
        }
        if (close == std::string_view::npos) {
            error = "Скобка [ не закрыта в тексте: "_w;
            error += excerptAt(body, open);
            return {};
        }
        const auto nested = body.find('[', open + 1);
        if (nested < close) {
            error = "Вложенные скобки [  ] в тексте: "_w;
            error += excerptAt(body, open);
            return {};
        }
        out.append(body.substr(pos, open - pos));
        std::string pair = removeMarkup(body.substr(open, close + 1 - open));
        std::string cleaned;
        cleaned.reserve(pair.size() + 8);
        for (std::size_t i = 0; i < pair.size(); ++i) {
            const char c = pair[i];
            if (c == '[') {
                cleaned += openMark;
            } else if (c == ']') {
                cleaned += closeMark;
            } else if (c == '\t') {
                // tabs go
            } else if (c == '\r' && i + 1 < pair.size() && pair[i + 1] == '\n') {
                ++i;
            } else {
                cleaned += c;
            }
        }
        out.append(alltrim(cleaned));
        pos = close + 1;
    }
    out.append(body.substr(pos));
    return out;
}

} // namespace

std::string normalizeBrackets(std::string_view body, std::string& error) {
    return cleanPairs(body, error, kOpenMark, kCloseMark);
}

NormalizedDocument normalizeDocument(std::string_view html) {
    NormalizedDocument doc;
    const auto styleStart = html.find("<style>");
    if (styleStart != std::string_view::npos) {
        const auto styleEnd = html.find("</style>", styleStart);
        doc.style = std::string(html.substr(styleStart, styleEnd == std::string_view::npos ? std::string_view::npos
                                                                                           : styleEnd - styleStart));
    }
    doc.style += styleTail();

    const auto headEnd = html.find("</head>");
    std::string body = headEnd == std::string_view::npos ? std::string() : std::string(html.substr(headEnd + 7));
    body = removeComments(body);
    body = replaceAll(body, "tw.files/", "");

    if (body.find('[') == std::string::npos || body.find(']') == std::string::npos) {
        doc.error = std::string("Это не формат теста."_w);
        return doc;
    }
    if (countOf(body, "[") != countOf(body, "]")) {
        doc.error = std::string("Несоответствие количества [  ]"_w);
        return doc;
    }
    // The pairs keep their brackets while they are cleaned; only escape markers typed in the text are turned
    // into brackets afterwards. Turning the pairs' own markers back would misread a pair whose content ends in
    // "/": "/***a/***\" would come back as "[a[\".
    std::string error;
    body = cleanPairs(body, error, "[", "]");
    if (!error.empty()) {
        doc.error = error;
        return doc;
    }
    body = replaceAll(body, kOpenMark, "[");
    doc.text = replaceAll(body, kCloseMark, "]");
    return doc;
}

} // namespace kv::authoring
