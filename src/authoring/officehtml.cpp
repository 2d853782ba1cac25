/*
 * Rewrites LibreOffice's UTF-8 HTML export for the converter. normalizeOfficeHtml splits the text
 * at "</head>", rewrites the head's style tag and charset, undoes LibreOffice's line wrapping in
 * the body through unwrapLines, points quoted picture names into "tw.files", then restores CR LF
 * breaks and converts to Windows-1251. unwrapLines judges each "\n" by the tag that ends just
 * before it or the tag that starts after its indentation, both read with tagNameAt and checked by
 * isLayoutTag.
 */
#include "authoring/officehtml.h"

#include "core/cp1251.h"
#include "core/text.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace kv::authoring {

namespace {

// Tags around which LibreOffice starts new lines of its own.
bool isLayoutTag(std::string_view name) {
    // Names are matched after tagNameAt lower-cases them, so every entry here must be lower case.
    static constexpr std::string_view kTags[] = {
        "p",   "div",    "table",      "thead",   "tbody", "tfoot",   "tr",      "td",     "th",    "col",  "colgroup",
        "ol",  "ul",     "li",         "dl",      "dt",    "dd",      "h1",      "h2",     "h3",    "h4",   "h5",
        "h6",  "br",     "hr",         "img",     "body",  "html",    "head",    "title",  "meta",  "link", "style",
        "pre", "center", "blockquote", "address", "form",  "caption", "section", "header", "footer"};
    return std::find(std::begin(kTags), std::end(kTags), name) != std::end(kTags);
}

// Lower-case name of the tag that starts at `lt` ("<name" or "</name").
std::string tagNameAt(std::string_view html, std::size_t lt) {
    std::string name;
    std::size_t i = lt + 1;
    if (i < html.size() && html[i] == '/') {
        ++i;
    }
    // The name ends at the first non-alphanumeric character: "<br/>" gives "br", while "<!--"
    // gives an empty name, which is never a layout tag.
    while (i < html.size() && std::isalnum(static_cast<unsigned char>(html[i]))) {
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[i])));
        ++i;
    }
    return name;
}

} // namespace

std::string unwrapLines(std::string_view html) {
    std::string out;
    out.reserve(html.size());
    // Updated at every "<", even one inside text; it is only read when the character before the
    // break is ">".
    std::size_t lastLt = std::string_view::npos; // start of the most recent tag
    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '<') {
            lastLt = i;
        }
        if (c != '\n') {
            out += c;
            ++i;
            continue;
        }
        // The tabs after a break are its indentation: they stay with a kept break and are dropped
        // when the break becomes a blank.
        std::size_t next = i + 1;
        while (next < html.size() && html[next] == '\t') {
            ++next;
        }
        bool layout = false;
        if (i > 0 && html[i - 1] == '>' && lastLt != std::string_view::npos) {
            layout = isLayoutTag(tagNameAt(html, lastLt));
        }
        if (!layout && next < html.size() && html[next] == '<') {
            layout = isLayoutTag(tagNameAt(html, next));
        }
        // A break at either end of the text, or next to another break (an empty line), is also
        // kept.
        if (layout || i == 0 || next >= html.size() || html[i - 1] == '\n' || html[next] == '\n') {
            out.append(html.substr(i, next - i)); // LibreOffice's own line break with its indentation
        } else {
            out += ' ';
        }
        i = next;
    }
    return out;
}

std::string normalizeOfficeHtml(std::string_view utf8Html, const std::vector<std::string>& pictures) {
    using kv::core::replaceAll;
    // With CR LF reduced to "\n", unwrapLines sees one kind of break, and the last step turns
    // every "\n" back into CR LF.
    std::string html = replaceAll(utf8Html, "\r\n", "\n");

    auto headEnd = html.find("</head>");
    if (headEnd == std::string::npos) {
        // Give the text the head the rest of the program expects.
        html = "<html>\n<head>\n</head>\n<body>\n" + html + "\n</body>\n</html>";
        headEnd = html.find("</head>");
    }
    std::string head = html.substr(0, headEnd);
    std::string body = html.substr(headEnd);

    head = replaceAll(head, "<style type=\"text/css\">", "<style>");
    head = replaceAll(head, "charset=utf-8", "charset=windows-1251");
    // The head always holds a style element, even an empty one.
    if (head.find("<style>") == std::string::npos) {
        head += "<style>\n</style>\n";
    }
    body = unwrapLines(body);
    for (const auto& name : pictures) {
        // Only quoted names match: src="a.png" becomes src="tw.files/a.png".
        body = replaceAll(body, "\"" + name + "\"", "\"tw.files/" + name + "\"");
    }
    html = replaceAll(head + body, "\n", "\r\n");
    return kv::core::fromUtf8(html, kv::core::Unmappable::HtmlReference);
}

} // namespace kv::authoring
