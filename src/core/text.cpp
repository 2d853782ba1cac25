/*
 * Provides the Windows-1251 text primitives that the rest of the program builds on: case mapping
 * through a 256-entry table built at compile time, trimming, quote-aware list splitting, token
 * picking over sets of separator characters, prefix tests and replacement. The trimming, before
 * and after functions return views into the caller's text, so their results stay valid only while
 * that text lives. The other functions return new strings.
 */
#include "core/text.h"

#include <array>

namespace kv::core {

namespace {

// Starts from identity, so every byte not named below maps to itself. The Latin letters and the
// contiguous Cyrillic block move down by 32; for example, 'a' (0x61) becomes 'A' (0x41).
constexpr std::array<unsigned char, 256> buildUpper() {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) {
        t[i] = static_cast<unsigned char>(i);
    }
    for (int c = 'a'; c <= 'z'; ++c) {
        t[c] = static_cast<unsigned char>(c - 32);
    }
    for (int c = 0xE0; c <= 0xFF; ++c) { // а..я
        t[c] = static_cast<unsigned char>(c - 32);
    }
    // The other Cyrillic letters of the code page: lower -> upper.
    constexpr std::array<std::array<unsigned char, 2>, 15> pairs = {{{0x90, 0x80},
                                                                     {0x83, 0x81},
                                                                     {0x9A, 0x8A},
                                                                     {0x9C, 0x8C},
                                                                     {0x9D, 0x8D},
                                                                     {0x9E, 0x8E},
                                                                     {0x9F, 0x8F},
                                                                     {0xA2, 0xA1},
                                                                     {0xBC, 0xA3},
                                                                     {0xB4, 0xA5},
                                                                     {0xB8, 0xA8},
                                                                     {0xBA, 0xAA},
                                                                     {0xBF, 0xAF},
                                                                     {0xB3, 0xB2},
                                                                     {0xBE, 0xBD}}};
    // Written last, so each pair replaces the identity value set for its lower-case byte.
    for (const auto& p : pairs) {
        t[p[0]] = p[1];
    }
    return t;
}

constexpr auto kUpper = buildUpper();

bool isLeadingSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// Going through unsigned char keeps bytes from 0x80 upward from becoming negative indexes where
// char is signed.
char upperChar(char c) {
    return static_cast<char>(kUpper[static_cast<unsigned char>(c)]);
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = upperChar(c);
    }
    return out;
}

std::string_view ltrim(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isLeadingSpace(text[i])) {
        ++i;
    }
    return text.substr(i);
}

// Only blanks are removed here, while ltrim also removes tabs and line breaks, so alltrim(" a\t")
// gives "a\t".
std::string_view rtrim(std::string_view text) {
    std::size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') {
        --n;
    }
    return text.substr(0, n);
}

std::string_view alltrim(std::string_view text) {
    return rtrim(ltrim(text));
}

std::vector<std::string> listSplit(std::string_view text, std::string_view sep) {
    std::vector<std::string> out;
    // An empty separator would match at every position, so the whole text comes back as a single
    // piece instead.
    if (sep.empty()) {
        out.emplace_back(text);
        return out;
    }
    char quote = 0;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Inside a quote only the same quote character closes it, so a single quote within double
        // quotes opens nothing. For example, splitting a,"b,c",d at "," gives a, "b,c" and d.
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            }
            ++i;
        } else if (c == '"' || c == '\'') {
            quote = c;
            ++i;
        } else if (text.compare(i, sep.size(), sep) == 0) {
            out.emplace_back(text.substr(start, i - start));
            i += sep.size();
            start = i;
        } else {
            ++i;
        }
    }
    // The last piece is always added, so n separators give n+1 pieces and an empty text gives one
    // empty piece.
    out.emplace_back(text.substr(start));
    return out;
}

namespace {
// Calls fn(token) for each token; stops early when fn returns false.
template <typename Fn> void forEachToken(std::string_view text, std::string_view seps, Fn fn) {
    std::size_t i = 0;
    while (i < text.size()) {
        // Separator runs, leading ones included, are skipped before each token, so text made only
        // of separators yields no token at all.
        while (i < text.size() && seps.find(text[i]) != std::string_view::npos) {
            ++i;
        }
        if (i >= text.size()) {
            return;
        }
        std::size_t j = i;
        while (j < text.size() && seps.find(text[j]) == std::string_view::npos) {
            ++j;
        }
        if (!fn(text.substr(i, j - i))) {
            return;
        }
        i = j;
    }
}
} // namespace

// Since k is 1 at the first token, an n of 0 or below never matches and gives an empty result. For
// example, tokenPick(",a,,b", 2, ",") gives "b".
std::string tokenPick(std::string_view text, int n, std::string_view seps) {
    std::string result;
    int k = 0;
    forEachToken(text, seps, [&](std::string_view token) {
        if (++k == n) {
            result = token;
            return false;
        }
        return true;
    });
    return result;
}

int tokenCount(std::string_view text, std::string_view seps) {
    int k = 0;
    forEachToken(text, seps, [&](std::string_view) {
        ++k;
        return true;
    });
    return k;
}

// Compares only as much of left as right is long: textEq("ABC", "AB") is true, while textEq("AB",
// "ABC") is false.
bool textEq(std::string_view left, std::string_view right) {
    return left.substr(0, right.size()) == right;
}

bool exactEq(std::string_view left, std::string_view right) {
    return left == right;
}

// pos moves past each hit, so replacing "aa" in "aaa" makes one replacement and leaves the last
// "a". The reserve is only a size hint; the output can grow past it.
std::string replaceAll(std::string_view text, std::string_view what, std::string_view with) {
    if (what.empty()) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = text.find(what, pos);
        if (hit == std::string_view::npos) {
            out.append(text.substr(pos));
            return out;
        }
        out.append(text.substr(pos, hit - pos));
        out.append(with);
        pos = hit + what.size();
    }
}

// An empty sep is found at position 0, so before gives an empty view and after gives the whole
// text.
std::string_view before(std::string_view text, std::string_view sep) {
    const std::size_t hit = text.find(sep);
    return hit == std::string_view::npos ? text : text.substr(0, hit);
}

// Gives an empty view both when sep is absent and when it ends the text, so the two cases look the
// same to a caller.
std::string_view after(std::string_view text, std::string_view sep) {
    const std::size_t hit = text.find(sep);
    return hit == std::string_view::npos ? std::string_view() : text.substr(hit + sep.size());
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Each character of the input is handled once, so an existing reference is escaped again; for
// example, "&amp;" becomes "&amp;amp;".
std::string htmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace kv::core
