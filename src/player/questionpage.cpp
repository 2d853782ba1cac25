/*
 * Builds the page of a question and reads a page back as plain text. prepareQuestion cuts the
 * question's HTML out of the test content, fills in a drawn variant for a variant answer, then
 * lets withHintButton put the markup of hintButtonMarkup in front. pageText walks the HTML with
 * readTag, idOf, readReference and skipElement, and feeds a TextSink that collapses white space.
 * questionText turns that text into the stored question text, and hintOpened reads the height that
 * the button's script left behind.
 */
#include "player/questionpage.h"

#include "core/text.h"
#include "player/loader.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kv::player {

using core::alltrim;

std::string hintButtonMarkup() {
    std::string b = "<table><tr>\n";
    // The cell's onclick does two things at once: it shows the element with id OBV, and it sets
    // the cell's height to 25px, the value hintOpened later looks for.
    b += "<td id=\"HBUT\" class=\"navhint\" onmouseout=\"this.style.backgroundColor='salmon'\" "
         "onmouseover=\"this.style.backgroundColor='IndianRed'\" "
         "onclick=\"this.style.height='25px';document.getElementById('OBV').style.display='block'\">\n";
    b += kHintWord;
    b += "\n</td></tr></table>\n";
    return b;
}

bool attemptsUsed(const core::Question& q, int qRep) {
    // False for any question whose TYPE_OTVET is 0, whatever its attempts. Otherwise it is true
    // once ATT_Q reaches qRep, for example ATT_Q 3 with qRep 3.
    return q.TYPE_OTVET != 0 && q.ATT_Q >= qRep;
}

std::string withHintButton(std::string_view html, std::string_view hintButton, bool hintsAllowed) {
    // When the HTML lacks the hint word the button would have nothing to open, so the HTML comes
    // back unchanged. The search is a plain byte match.
    if (!hintsAllowed || html.find(kHintWord) == std::string_view::npos) {
        return std::string(html);
    }
    std::string out;
    out.reserve(hintButton.size() + html.size());
    out.append(hintButton);
    out.append(html);
    return out;
}

PreparedQuestion prepareQuestion(const core::Question& q, std::string_view textTest, std::string_view hintButton,
                                 bool hintsAllowed, core::Random& rng) {
    PreparedQuestion p;
    std::string html = questionHtml(textTest, q.Q_NUM);
    // An empty result means the question's HTML could not be cut out. The returned value then
    // carries only the error and an empty page.
    if (html.empty()) {
        p.error = kMsgQuestionDamaged;
        return p;
    }
    // The variant is substituted into the question's HTML alone, before the button is added, so
    // the button markup never goes through substituteValues.
    if (answerKind(q.A_TYPE) == AnswerKind::Variant) {
        p.variants = parseVariants(q.A_TRUE);
        p.variant = drawVariant(p.variants, rng);
        html = substituteValues(html, variantValues(p.variants, p.variant));
    }
    p.page = withHintButton(html, hintButton, hintsAllowed);
    return p;
}

// ---- plain text of a page ----

namespace {

char lowerAscii(char c) {
    // Only the ASCII letters A to Z are folded. Other bytes, such as Windows-1251 Cyrillic
    // letters, must match exactly.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

std::size_t findNoCase(std::string_view text, std::string_view what, std::size_t from) {
    // Every start from `from` onward is tried. When `from` plus the length passes the end of the
    // text the loop never runs and npos comes back.
    for (std::size_t i = from; i + what.size() <= text.size(); ++i) {
        if (equalsNoCase(text.substr(i, what.size()), what)) {
            return i;
        }
    }
    return std::string_view::npos;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// One tag: its lower-case name, whether it closes, and the text between "<" and ">".
struct Tag {
    std::string name;
    bool closing = false;
    std::string_view inner;
    std::size_t end = 0; // position after ">"
};

// Reads the tag that starts at `open` ("<"); quoted attribute values may hold ">". An unclosed tag ends the
// text.
Tag readTag(std::string_view html, std::size_t open) {
    Tag t;
    std::size_t i = open + 1;
    char quote = 0;
    // Inside a quote every ">" is passed over until the same quote character closes it, so <a
    // title='a>b'> ends after its last quote.
    while (i < html.size()) {
        const char c = html[i];
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        }
        ++i;
    }
    t.inner = html.substr(open + 1, i - open - 1);
    // With no ">" found, i has reached the end: inner runs to the end of the text and end is the
    // text's size.
    t.end = i < html.size() ? i + 1 : html.size();
    std::size_t k = 0;
    if (k < t.inner.size() && t.inner[k] == '/') {
        t.closing = true;
        ++k;
    }
    // Only letters and digits after an optional "/" form the name. "<!DOCTYPE ...>" and "< p>"
    // therefore get an empty name, and pageText passes over them.
    while (k < t.inner.size() && (std::isalnum(static_cast<unsigned char>(t.inner[k])) != 0)) {
        t.name += lowerAscii(t.inner[k]);
        ++k;
    }
    return t;
}

// The value of the tag's id attribute, "" when it has none.
std::string_view idOf(std::string_view inner) {
    // Skips the tag name, then reads each attribute as a name, an optional "=", and a value. A
    // value is either quoted, up to the same quote or the end, or unquoted, up to the next blank.
    // The first attribute named id, in any letter case, gives the result.
    std::size_t i = 0;
    while (i < inner.size() && !isSpace(inner[i])) {
        ++i; // the name
    }
    while (i < inner.size()) {
        while (i < inner.size() && (isSpace(inner[i]) || inner[i] == '/')) {
            ++i;
        }
        const std::size_t nameStart = i;
        while (i < inner.size() && !isSpace(inner[i]) && inner[i] != '=' && inner[i] != '/') {
            ++i;
        }
        const std::string_view name = inner.substr(nameStart, i - nameStart);
        while (i < inner.size() && isSpace(inner[i])) {
            ++i;
        }
        std::string_view value;
        if (i < inner.size() && inner[i] == '=') {
            ++i;
            while (i < inner.size() && isSpace(inner[i])) {
                ++i;
            }
            if (i < inner.size() && (inner[i] == '"' || inner[i] == '\'')) {
                const char q = inner[i];
                const auto close = inner.find(q, i + 1);
                const std::size_t stop = close == std::string_view::npos ? inner.size() : close;
                value = inner.substr(i + 1, stop - i - 1);
                i = stop == inner.size() ? stop : stop + 1;
            } else {
                const std::size_t valueStart = i;
                while (i < inner.size() && !isSpace(inner[i])) {
                    ++i;
                }
                value = inner.substr(valueStart, i - valueStart);
            }
        }
        if (equalsNoCase(name, "id")) {
            return value;
        }
        // When no name was read, one more character is passed over so that the scan keeps moving
        // forward.
        if (name.empty() && i < inner.size()) {
            ++i; // a stray character: step over it
        }
    }
    return {};
}

bool isVoid(std::string_view name) {
    // Elements that never have content. The hint branch of pageText uses this list so that an
    // <img> or <br> carrying the hint id does not make skipElement swallow the rest of the page.
    static constexpr std::array<std::string_view, 10> kVoid = {"br",   "img", "hr",    "input", "meta",
                                                               "link", "col", "embed", "area",  "wbr"};
    return std::find(kVoid.begin(), kVoid.end(), name) != kVoid.end();
}

bool breaksLine(std::string_view name) {
    // These tags end a line whether they open or close, so both <p> and </p> give a break. td and
    // th are handled apart, as a blank.
    static constexpr std::array<std::string_view, 20> kBlock = {
        "br", "p",  "div", "tr", "li",    "h1",  "h2",         "h3",     "h4", "h5",
        "h6", "ul", "ol",  "hr", "table", "pre", "blockquote", "center", "dl", "dt"};
    return std::find(kBlock.begin(), kBlock.end(), name) != kBlock.end();
}

// Named character references a Word page uses, as Windows-1251 bytes.
struct Entity {
    std::string_view name;
    char32_t cp;
};
// Names are matched case-sensitively against the text between "&" and ";". nbsp gives a plain
// blank, which pageText then keeps as a hard space.
constexpr Entity kEntities[] = {
    {"nbsp", 0x20},    {"lt", '<'},       {"gt", '>'},       {"amp", '&'},      {"quot", '"'},      {"apos", '\''},
    {"laquo", 0xAB},   {"raquo", 0xBB},   {"ndash", 0x2013}, {"mdash", 0x2014}, {"hellip", 0x2026}, {"bull", 0x2022},
    {"copy", 0xA9},    {"reg", 0xAE},     {"trade", 0x2122}, {"deg", 0xB0},     {"plusmn", 0xB1},   {"middot", 0xB7},
    {"sect", 0xA7},    {"para", 0xB6},    {"euro", 0x20AC},  {"lsquo", 0x2018}, {"rsquo", 0x2019},  {"ldquo", 0x201C},
    {"rdquo", 0x201D}, {"sbquo", 0x201A}, {"bdquo", 0x201E}, {"shy", 0xAD},     {"times", 'x'},     {"minus", '-'},
};

// Reads a character reference at `amp` ("&"); the text it stands for and its length, or length 0.
std::pair<std::string, std::size_t> readReference(std::string_view html, std::size_t amp) {
    const auto semi = html.find(';', amp + 1);
    // A ";" more than ten bytes after the "&" means there is no reference. This keeps a stray "&"
    // in running text from being read as one, and the caller copies it as text. "&hellip;" has its
    // ";" 7 bytes on, so it is read.
    if (semi == std::string_view::npos || semi - amp > 10) {
        return {{}, 0};
    }
    const std::string_view body = html.substr(amp + 1, semi - amp - 1);
    char32_t cp = 0;
    bool found = false;
    // Numeric form: "&#171;" is read as decimal and "&#xAB;" as hex. A body of "#" alone falls
    // through to the name table and is not found.
    if (body.size() >= 2 && body[0] == '#') {
        const bool hex = body[1] == 'x' || body[1] == 'X';
        const std::string_view digits = body.substr(hex ? 2 : 1);
        if (digits.empty()) {
            return {{}, 0};
        }
        for (const char c : digits) {
            const int d = (c >= '0' && c <= '9')          ? c - '0'
                          : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10
                          : (hex && c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                          : -1;
            // Any byte that is not a digit rejects the whole reference. A value already above
            // 0x10FFFF also stops the read.
            if (d < 0 || cp > 0x10FFFF) {
                return {{}, 0};
            }
            cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(d);
        }
        found = true;
    } else {
        for (const auto& e : kEntities) {
            if (e.name == body) {
                cp = e.cp;
                found = true;
                break;
            }
        }
    }
    if (!found) {
        return {{}, 0};
    }
    // A negative result means the code point has no byte, and '?' is written instead. Byte 0xA0
    // comes back as a plain blank, which the caller treats as a hard space. For the length,
    // "&amp;" has semi - amp of 4, so its length is 5.
    const int b = core::cp1251Byte(cp);
    std::string text(1, b < 0 ? '?' : static_cast<char>(b));
    if (b == 0xA0) {
        text = " ";
    }
    return {text, semi - amp + 1};
}

// Collects text with white space collapsed as a page shows it.
class TextSink {
public:
    explicit TextSink(std::size_t reserve) { out_.reserve(reserve); }
    void space() { pendingSpace_ = true; }
    void put(std::string_view text) {
        if (text.empty()) {
            return;
        }
        // A pending blank is written only between pieces of text on the same line, so blanks at a
        // line's start and runs of blanks collapse. For example, "a", space, space, "b" gives "a
        // b".
        if (pendingSpace_ && !atLineStart()) {
            out_ += ' ';
        }
        pendingSpace_ = false;
        out_.append(text);
    }
    // A hard blank (a no-break space): kept, not collapsed.
    void hardSpace() { put(" "); }
    void lineBreak() {
        pendingSpace_ = false;
        // Blanks before a break are dropped, hard ones included. A break is added only when the
        // current line holds text, so several block tags in a row give one break and never an
        // empty line.
        while (!out_.empty() && out_.back() == ' ') {
            out_.pop_back();
        }
        if (!out_.empty() && !atLineStart()) {
            out_ += "\r\n";
        }
    }
    // The text without the line break or blanks that end it.
    std::string take() {
        // Leaves out_ moved from, so take is meant as the last call on the sink.
        while (!out_.empty() && (out_.back() == ' ' || out_.back() == '\r' || out_.back() == '\n')) {
            out_.pop_back();
        }
        return std::move(out_);
    }

private:
    bool atLineStart() const { return out_.empty() || out_.back() == '\n'; }
    std::string out_;
    bool pendingSpace_ = false;
};

// The position after the element that a tag named `name` opened, its nested copies counted; the end of the
// text when it is never closed.
std::size_t skipElement(std::string_view html, std::size_t from, std::string_view name) {
    // The count starts at 1 for the tag already read. Each opening tag of the same name adds 1, a
    // self-closing one such as "<div/>" adds nothing, and each closing tag takes 1 away. After
    // <div id=Obv>, "<div>x</div></div>" reaches 0 after the second </div>. Comments are passed
    // over, so tags inside them do not count.
    int depth = 1;
    std::size_t pos = from;
    while (pos < html.size()) {
        const auto open = html.find('<', pos);
        if (open == std::string_view::npos) {
            break;
        }
        if (html.compare(open, 4, "<!--") == 0) {
            const auto close = html.find("-->", open + 4);
            pos = close == std::string_view::npos ? html.size() : close + 3;
            continue;
        }
        const Tag t = readTag(html, open);
        pos = t.end;
        if (t.name == name) {
            depth += t.closing ? -1 : (t.inner.ends_with('/') ? 0 : 1);
            if (depth == 0) {
                return pos;
            }
        }
    }
    return html.size();
}

} // namespace

std::string pageText(std::string_view html) {
    // Half the HTML's size is only a first guess at the text's length.
    TextSink sink(html.size() / 2);
    std::size_t pos = 0;
    // For example, "<p>Hello&nbsp;<b>world</b></p><p>Bye</p>" gives "Hello world\r\nBye". The
    // reference gives the hard blank, <b> adds nothing, and the two </p> give one break, whose
    // copy at the end take removes.
    while (pos < html.size()) {
        const char c = html[pos];
        if (c == '<') {
            if (html.compare(pos, 4, "<!--") == 0) {
                const auto close = html.find("-->", pos + 4);
                pos = close == std::string_view::npos ? html.size() : close + 3;
                continue;
            }
            const Tag t = readTag(html, pos);
            pos = t.end;
            if (t.name.empty()) {
                continue;
            }
            // The content of these elements is never shown. The scan jumps past the ">" of the
            // first matching closing tag, found in any letter case, or to the end when there is
            // none. Nesting is not counted here.
            if (!t.closing && (t.name == "script" || t.name == "style" || t.name == "head" || t.name == "title")) {
                const auto close = findNoCase(html, "</" + t.name, pos);
                pos = close == std::string_view::npos ? html.size() : readTag(html, close).end;
                continue;
            }
            if (!t.closing && equalsNoCase(idOf(t.inner), "obv")) {
                // The hint block: its heading marks the place; the hint itself is never part of the text.
                sink.lineBreak();
                sink.put(kHintWord);
                sink.lineBreak();
                if (!isVoid(t.name) && !t.inner.ends_with('/')) {
                    pos = skipElement(html, pos, t.name);
                }
                continue;
            }
            // td and th give a blank so that the cells of a row do not run together.
            if (breaksLine(t.name)) {
                sink.lineBreak();
            } else if (t.name == "td" || t.name == "th") {
                sink.space();
            }
            continue;
        }
        if (c == '&') {
            // An "&" that readReference does not accept falls through to the branches below and is
            // copied as ordinary text.
            const auto [text, length] = readReference(html, pos);
            if (length > 0) {
                if (text == " ") {
                    sink.hardSpace();
                } else {
                    sink.put(text);
                }
                pos += length;
                continue;
            }
        }
        if (isSpace(c)) {
            sink.space();
            ++pos;
            continue;
        }
        // A raw 0xA0 byte is kept as a hard blank, like a reference whose byte is 0xA0.
        if (static_cast<unsigned char>(c) == 0xA0) {
            sink.hardSpace();
            ++pos;
            continue;
        }
        // A run of ordinary text at once.
        std::size_t end = pos + 1;
        // The run stops at every byte the branches above handle, so each "<", "&", blank and 0xA0
        // byte is looked at on its own.
        while (end < html.size() && html[end] != '<' && html[end] != '&' && !isSpace(html[end]) &&
               static_cast<unsigned char>(html[end]) != 0xA0) {
            ++end;
        }
        sink.put(html.substr(pos, end - pos));
        pos = end;
    }
    return sink.take();
}

QuestionText questionText(std::string_view pageText) {
    QuestionText q;
    std::string t(pageText);
    // With H for the hint word, "H\r\nWhat is 2+2?\r\nH" is cut before its last H, giving
    // "H\r\nWhat is 2+2?\r\n". Removing H and trimming then gives "What is 2+2?".
    const auto h = t.rfind(kHintWord);
    if (h != std::string::npos) {
        q.hintMark = true;
        t = core::replaceAll(std::string_view(t).substr(0, h), kHintWord, "");
        t = std::string(alltrim(t));
    }
    // Runs whether or not the hint word was found. Every byte up to 32 counts, control characters
    // included.
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= 32) {
        t.pop_back();
    }
    const auto width = core::QuestionTable::widthOf(&core::Question::Q_TXT);
    // The cut is by bytes, which for single-byte Windows-1251 text is also by characters.
    if (t.size() > width) {
        t.resize(width);
    }
    q.text = std::move(t);
    return q;
}

bool hintOpened(bool hintMark, bool hintsAllowed, std::string_view buttonHeight) {
    // "25" is searched for anywhere in the height text, so "25px" counts. hintMark alone is not
    // enough unless hints are allowed.
    return hintMark && hintsAllowed && buttonHeight.find("25") != std::string_view::npos;
}

} // namespace kv::player
